// The title scene: load order and its failure, start-up state, the cue
// windows and their bounds, the compositions' order, alphas and geometry.
#include "scenes/title/title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/gl_recorder.h"
#include "scenes/title/title_internal.h"
#include "tests/scenes/scene_fixture.h"

using scenetest::Draw;

namespace {

std::vector<std::string> titlePaths() {
  return std::vector<std::string>(title::kImagePaths, title::kImagePaths + kTitleImageCount);
}

// The title's halves are 256 wide, as the +-128 layout expects; the other
// pictures get sizes of their own so that a wrong sprite shows.
scenetest::ImageSize titleSize(const std::string& path) {
  // baseName strips folder and extension. rfind(prefix, 0) == 0 is a prefix test.
  std::string b = scenetest::baseName(path);
  if (b.rfind("vel", 0) == 0 || b.rfind("sub", 0) == 0) return {256, 64};
  if (b == "background") return {128, 128};
  if (b == "presents") return {200, 40};
  if (b.rfind("Kelvra", 0) == 0) return {160, 60};
  return {120, 100};
}

class TitleTest : public ::testing::Test {
 protected:
  // As in the greetings test, one load and start serves every TitleTest case.
  static void SetUpTestSuite() { scene = new scenetest::LoadedScene(titlePaths(), titleSize, titleLoad, titleStart); }
  static void TearDownTestSuite() { delete scene; }

  std::vector<GlCall> frameAt(float t) { return scenetest::recordFrame(titleTime, t, titleFrame, &startState); }
  std::vector<Draw> draws(const std::vector<GlCall>& calls) {
    return scenetest::drawsOf(calls, startState, scenetest::pathsOf(title::imageIds, kTitleImageCount));
  }
  std::vector<Draw> drawsAt(float t) { return draws(frameAt(t)); }

  static scenetest::LoadedScene* scene;
  scenetest::StartState startState{};
};

scenetest::LoadedScene* TitleTest::scene = nullptr;

TEST_F(TitleTest, LoadsEighteenImagesInOrderAndBuildsTheCamera) {
  const int first = title::imageIds[0];
  for (int i = 0; i < kTitleImageCount; ++i) {
    // Ids run consecutively in kImagePaths order.
    EXPECT_EQ(title::imageIds[i], first + i);
    EXPECT_STREQ(imageTable[title::imageIds[i]]->name, title::kImagePaths[i]);
  }
  EXPECT_EQ(title::velfront1.image, title::imageIds[8]);
  // 128 is half of the 256-pixel width that titleSize gives the vel and sub pictures.
  EXPECT_FLOAT_EQ(title::velfront1.right, 128.0f);
  EXPECT_EQ(title::subblur2.image, title::imageIds[17]);
  ASSERT_NE(titleCamera, nullptr);
  EXPECT_EQ(titleCamera->lookAt, 1);
  EXPECT_EQ(titleCamera->fovY, 90.0f);
  EXPECT_EQ(titleCamera->aspect, 1.3333334f);
  EXPECT_EQ(titleCamera->roll, 0.0f);
  EXPECT_EQ(titleCamera->target[2], 250.0f);
  EXPECT_EQ(titleCamera->nearPlane, 4.0f);
  EXPECT_EQ(titleCamera->farPlane, 4096.0f);
}

TEST_F(TitleTest, StartUploadsAfterTheViewportThenSetsBlendingAndProjection) {
  const auto& calls = scene->startCalls;
  ASSERT_GE(calls.size(), 2u);
  // Texturing is enabled even before the viewport is set.
  EXPECT_EQ(calls[0].text, "glEnable(GL_TEXTURE_2D)");
  EXPECT_EQ(calls[1].text, "glViewport(0, 0, 800, 600)");
  EXPECT_EQ(scenetest::linesNamed(calls, "glGenTextures").size(), 18u);
  // Textures are created in load order.
  for (int i = 0; i < kTitleImageCount; ++i) EXPECT_EQ(imageTable[title::imageIds[i]]->textureName, GLuint(i + 1));
  // Index of the last texture upload of either kind. Only the calls after it are compared.
  size_t lastUpload = 0;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].name == "glTexImage2D" || calls[i].name == "gluBuild2DMipmaps") lastUpload = i;
  // Asking for everything to the end means start issues exactly these five calls after the
  // uploads.
  EXPECT_EQ(scenetest::linesFrom(calls, lastUpload + 1, calls.size()),
            (std::vector<std::string>{"glClearColor(0, 0, 0, 0)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE)",
                                      "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                                      "gluPerspective(90, 1.33333337, 4, 4096)"}));
}

TEST_F(TitleTest, ClockStartsAtMinusFourPointSevenFiveSoTheFirstSecondsAreBlack) {
  // A value far from the start value proves that titleStart overwrites the clock.
  titleTime = 99.0f;
  {
    GlRecorder rec;
    // Runs start again on the shared scene, under its own recorder so its calls stay out of later
    // recordings.
    titleStart();
  }
  EXPECT_EQ(titleTime, -4.75f);
  // Resets the cached binding after that extra start, as LoadedScene does.
  lastBoundTexture = -1;
  // Real steps from the start: every frame up to t = 0 is the clear alone.
  for (float delta : {0.0166f, 1.0f, 2.0f, 1.5f}) {
    GlRecorder rec;
    int swapsBefore = scene->fake.swaps;
    titleFrame(delta);
    EXPECT_LE(titleTime, 0.0f);
    // No quad is drawn before t = 0.
    EXPECT_EQ(rec.count("glBegin"), 0u) << "t = " << titleTime;
    EXPECT_EQ(scenetest::linesFrom(rec.calls(), 0, 4),
              (std::vector<std::string>{"glEnable(GL_TEXTURE_2D)", "glEnable(GL_BLEND)", "glShadeModel(GL_SMOOTH)",
                                        "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)"}));
    EXPECT_EQ(rec.calls().back().name, "glFlush");
    // Each frame presents exactly once.
    EXPECT_EQ(scene->fake.swaps, swapsBefore + 1);
  }
  for (float t : {0.0f, -0.001f}) EXPECT_TRUE(drawsAt(t).empty()) << t;
}

// The images drawn at a clock value, in draw order, with their alphas.
struct FrameCase {
  float t;
  std::vector<std::string> images;
  std::vector<float> alphas;
};

TEST_F(TitleTest, WindowsOpenOnlyAfterTheirCuesAndOverlapInTheSecondHalf) {
  const float* C = titleCues;
  // Falls from 1 at cue 1 to 0 at cue 2. It is the logo cross-fade fraction at t = 3.
  const float a3 = (C[2] - 3.0f) / (C[2] - C[1]);
  // Rises from 0 at cue 3 to 1 at cue 4. Each 8 s alpha falls by a multiple of it.
  const float u8 = (8.0f - C[3]) / (C[4] - C[3]);
  // Falls from 1 at cue 5 to 0 at cue 6. It is the motion-blur alpha at t = 12.
  const float k12 = 1.0f - (12.0f - C[5]) / (C[6] - C[5]);
  const float p13 = (13.2f - C[7]) / (C[8] - C[7]);
  const float q13 = 1.0f - (13.75f - C[8]) / (C[9] - C[8]);
  // Rises from 0 at cue 4 to 1 at cue 5. It fades the layers in at t = 10.
  const float f10 = (10.0f - C[4]) / (C[5] - C[4]);
  // The layers once settled, in draw order: each back layer with its front layer. At t = 10 both
  // back layers come first instead.
  const std::vector<std::string> settled = {"background", "velback1", "velfront1", "velback2", "velfront2"};
  auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The 1.25 case shows the first picture's alpha growing in proportion to the clock.
  const FrameCase cases[] = {
      {1.25f, {"rozud"}, {1.25f * 0.3846154f}},
      {2.5f, {}, {}},
      {3.0f, {"rozud", "marcobrillo", "KelvraDesenfoque", "KelvraEnfoque", "presents", "s"}, {1, a3, a3, 1 - a3, 1, 1}},
      {4.75f, {"rozud", "s"}, {1, 1}},
      {5.0f, {"rozud", "s", "KelvraEnfoque", "presents"}, {1, 1, 1, 1}},
      {7.0f, {}, {}},
      {8.0f, {"KelvraEnfoque", "presents", "s", "rozud"}, {1 - 2 * u8, 1 - 3 * u8, 1 - 10 * u8, 1 - u8}},
      {9.55f, {}, {}},
      {10.0f, {"background", "velback1", "velback2", "velfront1", "velfront2"}, {1, f10, f10, 0.5f * f10, 0.5f * f10}},
      {11.75f, {"background", "velback1", "velback2", "velfront1", "velfront2"}, {1, 1, 1, 0.5f, 0.5f}},
      {12.0f,
       {"background", "velback1", "velfront1", "velmoblur1", "velmoblur1", "velmoblur1", "velback2", "velfront2",
        "velmoblur2", "velmoblur2", "velmoblur2"},
       {1, 1, 1, k12, k12, k12, 1, 1, k12, k12, k12}},
      {12.75f, {"background"}, {1}},
      {13.0f, settled, {1, 1, 1, 1, 1}},
      {13.2f, plus(settled, {"subnormal1", "subblur1", "subnormal2", "subblur2"}), {1, 1, 1, 1, 1, p13, p13, p13, p13}},
      {13.5f, settled, {1, 1, 1, 1, 1}},
      {13.75f, plus(settled, {"subnormal1", "subblur1", "subnormal2", "subblur2"}), {1, 1, 1, 1, 1, 1, q13, 1, q13}},
      {14.0f, settled, {1, 1, 1, 1, 1}},
      {15.0f, plus(settled, {"subnormal1", "subnormal2"}), {1, 1, 1, 1, 1, 1, 1}},
      {19.0f, {"background"}, {1}},
      {20.0f, {}, {}},
  };
  for (const auto& c : cases) {
    auto draws = drawsAt(c.t);
    EXPECT_EQ(scenetest::imagesOf(draws), c.images) << "t = " << c.t;
    // When the counts differ, the image check has already failed, and comparing alphas by index
    // would mislead.
    if (draws.size() != c.alphas.size()) continue;
    // Exact comparison: the expected alphas use the same float arithmetic as the scene.
    for (size_t i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].alpha, c.alphas[i]) << "t = " << c.t << " #" << i;
  }
}

TEST_F(TitleTest, FramedPictureSwingsInAboutTheVerticalAxis) {
  for (float t : {0.5f, 1.25f, 2.0f}) {
    auto calls = frameAt(t);
    auto rotations = scenetest::linesNamed(calls, "glRotatef");
    ASSERT_EQ(rotations.size(), 1u);
    // Linear from -90 to 0 degrees over 2.5 s, e.g. t = 1.25 gives -45.
    float angle = -90.0f + (0.0f - -90.0f) / 2.5f * t;
    char expected[80];
    // %.9g prints enough digits to round-trip a float, the same form as the recorder's trace text
    // (e.g. 1.33333337).
    std::snprintf(expected, sizeof expected, "glRotatef(%.9g, 0, 1, 0)", angle);
    EXPECT_EQ(rotations[0], expected);
    auto draws = drawsAt(t);
    // Corner 0 lies half the 120-wide picture, 60, off the axis. The turn about y moves it by 60
    // sin(angle) in depth from 200.
    EXPECT_FLOAT_EQ(draws[0].world[0][2], 200.0f + 60.0f * std::sin(angle * 3.14159265f / 180.0f)) << t;
  }
  // Settled: the angle is exactly 0 and the picture faces the camera.
  auto draws = drawsAt(5.0f);
  // At rest the angle is exactly 0, so both corners sit at z = 200 with no rounding.
  EXPECT_EQ(draws[0].world[0][2], 200.0f);
  EXPECT_EQ(draws[0].world[2][2], 200.0f);
}

TEST_F(TitleTest, LogoCrossFadeMovesForwardAndPresentsIsSqueezed) {
  const float t = 3.0f;
  // Same cross-fade fraction as a3 in the window test: 1 at cue 1, 0 at cue 2.
  const float a = (titleCues[2] - t) / (titleCues[2] - titleCues[1]);
  auto draws = drawsAt(t);
  ASSERT_EQ(draws.size(), 6u);
  const Draw& blurred = draws[2];
  // The blurred logo moves from 165 toward 175 as a falls.
  EXPECT_EQ(blurred.world[0][2], 175.0f - 10.0f * a);
  // The blurred logo's bottom edge lies 30 below -75, at -105.
  EXPECT_FLOAT_EQ(blurred.minY(), -75.0f - 30.0f);
  const Draw& presents = draws[4];
  // The presents picture is 200 by 40; its width is scaled by 0.75 + 0.05a and its height by 0.4.
  EXPECT_FLOAT_EQ(presents.maxX() - presents.minX(), 200.0f * (0.75f + 0.05f * a));
  EXPECT_FLOAT_EQ(presents.maxY() - presents.minY(), 40.0f * 0.4f);
  // Top edge at -122.
  EXPECT_FLOAT_EQ(presents.maxY(), -130.0f + 8.0f);
  // The sharp logo (marcobrillo) does not move in depth.
  EXPECT_EQ(draws[1].world[0][2], 175.0f);  // marcobrillo stays at 175
}

TEST_F(TitleTest, FrontLayerFliesInAtPointThreeFiveTimesGSquaredWhileTurning) {
  const float* C = titleCues;
  for (float t : {9.56f, 10.0f, 11.0f, 11.75f}) {
    // f rises from 0 at cue 4 to 1 at cue 5, and g is its reciprocal, so g is 1 at cue 5 and large
    // just after cue 4.
    const float f = (t - C[4]) / (C[5] - C[4]);
    const float g = (C[5] - C[4]) / (t - C[4]);
    auto calls = frameAt(t);
    auto scales = scenetest::linesNamed(calls, "glScalef");
    // background, back layer, then the two scalings of the front layer
    ASSERT_EQ(scales.size(), 4u) << t;
    char s1[96], s2[96], rot[96];
    std::snprintf(s1, sizeof s1, "glScalef(%.9g, %.9g, 1)", g, g);
    std::snprintf(s2, sizeof s2, "glScalef(%.9g, %.9g, 1)", 0.35f * g, 0.35f * g);
    // The front layer turns from 180 degrees at cue 4 to 0 at cue 5.
    std::snprintf(rot, sizeof rot, "glRotatef(%.9g, 0, 0, 1)", (1.0f - f) * 180.0f);
    // 0.35f printed with nine digits.
    EXPECT_EQ(scales[1], "glScalef(0.349999994, 0.349999994, 1)");
    EXPECT_EQ(scales[2], s1) << t;
    EXPECT_EQ(scales[3], s2) << t;
    auto rotations = scenetest::linesNamed(calls, "glRotatef");
    EXPECT_NE(std::find(rotations.begin(), rotations.end(), rot), rotations.end()) << t;

    auto draws = drawsAt(t);
    ASSERT_EQ(draws.size(), 5u);
    const Draw& front1 = draws[3];
    const Draw& front2 = draws[4];
    // The two scalings multiply: g times 0.35g gives 0.35g squared.
    float side = 0.35f * g * g;  // world units per pixel
    // Length of the edge from corner 0 to corner 1, which holds whatever rotation is applied.
    float w = std::hypot(front1.world[1][0] - front1.world[0][0], front1.world[1][1] - front1.world[0][1]);
    EXPECT_NEAR(w / 256.0f, side, side * 1e-5f) << t;
    // The two halves share an edge, wherever the turn puts it.
    EXPECT_NEAR(front1.world[0][0], front2.world[1][0], side * 1e-3f) << t;
    EXPECT_NEAR(front1.world[3][1], front2.world[2][1], side * 1e-3f) << t;
    // The back layer stays at its resting size.
    EXPECT_FLOAT_EQ(draws[1].maxX() - draws[1].minX(), 256.0f * 0.35f);
  }
}

TEST_F(TitleTest, HalvesMeetAtTheCentreAndReadLeftToRight) {
  auto draws = drawsAt(15.0f);
  ASSERT_EQ(draws.size(), 7u);
  // 256 pixels at scale 0.35, i.e. 89.6 world units per half.
  const float half = 256.0f * 0.35f;
  struct Pair {
    size_t left, right;  // on screen: world +x is on the left
    float y;
  } pairs[] = {{1, 3, 0.0f}, {2, 4, 0.0f}, {5, 6, -100.0f * 0.35f}};
  for (const auto& p : pairs) {
    const Draw& l = draws[p.left];
    const Draw& r = draws[p.right];
    EXPECT_NEAR(l.minX(), 0.0f, 1e-4);
    EXPECT_NEAR(l.maxX(), half, 1e-4);
    EXPECT_NEAR(r.minX(), -half, 1e-4);
    EXPECT_NEAR(r.maxX(), 0.0f, 1e-4);
    EXPECT_NEAR((l.minY() + l.maxY()) / 2, p.y, 1e-4);
    EXPECT_NEAR((r.minY() + r.maxY()) / 2, p.y, 1e-4);
    // The picture's left edge (s = 0) is the outer, screen-left edge.
    EXPECT_NEAR(l.xAtS(0.0f), half, 1e-4);
    EXPECT_NEAR(r.xAtS(1.0f), -half, 1e-4);
  }
  // Depths: the sub line at 90, the back layer at 95.
  EXPECT_EQ(draws[5].world[0][2], 90.0f);
  EXPECT_EQ(draws[1].world[0][2], 95.0f);
}

TEST_F(TitleTest, BackgroundGrowsAndTurnsByTheClockItself) {
  for (float t : {9.6f, 14.3f, 19.0f}) {
    auto calls = frameAt(t);
    // The scale grows linearly with the clock (0.5 at t = 0, 1.5 at cue 4), and the angle in
    // degrees equals t.
    float k = t / titleCues[4] + 0.5f;
    char scale[96], rot[96];
    std::snprintf(scale, sizeof scale, "glScalef(%.9g, %.9g, 1)", k, k);
    std::snprintf(rot, sizeof rot, "glRotatef(%.9g, 0, 0, 1)", t);
    auto scales = scenetest::linesNamed(calls, "glScalef");
    auto rotations = scenetest::linesNamed(calls, "glRotatef");
    ASSERT_FALSE(scales.empty());
    EXPECT_EQ(scales[0], scale) << t;
    EXPECT_EQ(rotations[0], rot) << t;
    // Decodes the same recording rather than recording a second frame.
    auto d = draws(calls);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(scenetest::baseName(d[0].image), "background");
    // The background sits at z = 100, behind every layer checked above.
    EXPECT_EQ(d[0].world[0][2], 100.0f);
  }
}

TEST_F(TitleTest, EveryDrawIsBalancedOnTheMatrixStack) {
  // Times from each phase of the scene, including the cross-fades and overlaps.
  for (float t : {1.0f, 3.0f, 5.0f, 8.0f, 10.0f, 12.0f, 13.2f, 13.75f, 15.0f}) {
    auto calls = frameAt(t);
    EXPECT_EQ(scenetest::linesNamed(calls, "glPushMatrix").size(), scenetest::linesNamed(calls, "glPopMatrix").size())
        << t;
    EXPECT_EQ(calls.back().name, "glFlush");
  }
}

TEST(TitleReleaseTest, FreesEveryImageAndSwitchesTexturingAndBlendingOff) {
  auto calls = scenetest::recordRelease(titlePaths(), titleSize, titleLoad, titleRelease);
  // Three lines are asked for but two are expected, so release must record exactly these two calls
  // and nothing more.
  EXPECT_EQ(scenetest::linesFrom(calls, 0, 3),
            (std::vector<std::string>{"glDisable(GL_TEXTURE_2D)", "glDisable(GL_BLEND)"}));
}

}  // namespace
