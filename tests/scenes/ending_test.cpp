// The ending scene: load order and its failure, the phase windows, each
// phase's layers and card with their alphas, angles and blend functions.
#include "scenes/ending/ending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/gl_recorder.h"
#include "scenes/ending/ending_internal.h"
#include "tests/scenes/scene_fixture.h"

using scenetest::Draw;

namespace {

std::vector<std::string> endingPaths() {
  return std::vector<std::string>(ending::kImagePaths, ending::kImagePaths + kEndingImageCount);
}

scenetest::ImageSize endingSize(const std::string& path) {
  std::string b = scenetest::baseName(path);
  if (b == "qor" || b == "kelvraweb") return {128, 64};
  return {256, 128};
}

// Formats one float into the text the recorder is expected to print; "%.9g" gives enough digits
// for a float to round-trip, so an angle or alpha compares exactly rather than after rounding.
// Output longer than the 96-byte buffer is cut short by snprintf.
std::string fmt(const char* format, float a) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, a);
  return buf;
}

class EndingTest : public ::testing::Test {
 protected:
  // The scene is loaded and started once for the whole suite, so every test reads the same images,
  // sprites, camera and start calls and only records new frames.
  static void SetUpTestSuite() {
    scene = new scenetest::LoadedScene(endingPaths(), endingSize, endingLoad, endingStart);
  }
  static void TearDownTestSuite() { delete scene; }

  // Records one frame at scene time t, passing the same base blend pair that start sets, as
  // StartSetsTheBaseBlendFunctionBeforeTheUploads checks.
  std::vector<GlCall> frameAt(float t) {
    return scenetest::recordFrame(endingTime, t, endingFrame, &startState, GL_ONE_MINUS_SRC_ALPHA, GL_ONE);
  }
  // Names each draw's texture by its ending image path, so imagesOf yields base names such as
  // "qor" or "1".
  std::vector<Draw> draws(const std::vector<GlCall>& calls) {
    return scenetest::drawsOf(calls, startState, scenetest::pathsOf(ending::imageIds, kEndingImageCount));
  }
  std::vector<Draw> drawsAt(float t) { return draws(frameAt(t)); }

  static scenetest::LoadedScene* scene;
  scenetest::StartState startState{};
};

scenetest::LoadedScene* EndingTest::scene = nullptr;

// The ids must run without gaps from the first one, and each sprite must point at the image of the
// same index.
TEST_F(EndingTest, LoadsEightImagesInOrderAndBuildsTheCamera) {
  const int first = ending::imageIds[0];
  for (int i = 0; i < kEndingImageCount; ++i) {
    EXPECT_EQ(ending::imageIds[i], first + i);
    EXPECT_STREQ(imageTable[ending::imageIds[i]]->name, ending::kImagePaths[i]);
    EXPECT_EQ(ending::sprites[i].image, ending::imageIds[i]);
  }
  ASSERT_NE(endingCamera, nullptr);
  EXPECT_EQ(endingCamera->fovY, 90.0f);
  EXPECT_EQ(endingCamera->position[2], 10.0f);
}

// The base blend pair is set right after the viewport and before the projection and the eight
// texture uploads; the last four start calls set the clear colour and the texturing and blending
// state.
TEST_F(EndingTest, StartSetsTheBaseBlendFunctionBeforeTheUploads) {
  const auto& calls = scene->startCalls;
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(scenetest::linesFrom(calls, 0, 5),
            (std::vector<std::string>{"glViewport(0, 0, 800, 600)", "glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_ONE)",
                                      "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                                      "gluPerspective(90, 1.33333337, 4, 4096)"}));
  EXPECT_EQ(scenetest::linesNamed(calls, "glGenTextures").size(), 8u);
  EXPECT_EQ(scenetest::linesFrom(calls, calls.size() - 4, 4),
            (std::vector<std::string>{"glClearColor(0, 0, 0, 1)", "glEnable(GL_TEXTURE_2D)", "glEnable(GL_BLEND)",
                                      "glDisable(GL_ALPHA_TEST)"}));
}

// With the ending's times at multiples of 2.4, phaseAt gives 0 before zero, phase i+1 on [E[i],
// E[i+1]) and 5 from E[4] = 9.6 with no upper end, so 14.99 and 1000 both give 5 while the value
// just below 9.6 still gives 4.
TEST_F(EndingTest, PhaseWindowsAreClosedBelowAndOpenAbove) {
  const float* E = endingPhaseTimes;
  struct Case {
    float t;
    int phase;
  } cases[] = {
      {-0.001f, 0}, {0.0f, 1}, {std::nextafter(E[1], 0.0f), 1}, {E[1], 2},   {E[2], 3},
      {E[3], 4},    {E[4], 5}, {std::nextafter(E[4], 0.0f), 4}, {14.99f, 5}, {1000.0f, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(ending::phaseAt(c.t), c.phase) << "t = " << c.t;
}

// What one phase draws: the layers' angle and alpha (if any) and the card
// and its alpha (if any).
struct PhaseCase {
  float t;
  bool layers;
  float angle, layerAlpha;
  const char* card;  // nullptr: none
  float cardAlpha;
};

TEST_F(EndingTest, EachPhaseDrawsItsLayersAndCardWithTheirAlphasAndAngles) {
  const float* E = endingPhaseTimes;
  auto lt = [&](float t, int i) { return t - E[i]; };
  auto len = [&](int i) { return E[i + 1] - E[i]; };
  const PhaseCase cases[] = {
      {0.0f, true, 0.0f, 0.0f, nullptr, 0},
      {1.2f, true, lt(1.2f, 0), lt(1.2f, 0) / len(0), nullptr, 0},
      {2.3f, true, lt(2.3f, 0), lt(2.3f, 0) / len(0), nullptr, 0},
      // Phase 2 turns the layers by the scene clock itself.
      {E[1], true, E[1], 1.0f, "qor", 0.0f},
      {3.6f, true, 3.6f, 1.0f, "qor", lt(3.6f, 1) / len(1)},
      {E[2], true, 0.0f, 0.0f, "qor", 1.0f},
      {6.0f, true, lt(6.0f, 2), lt(6.0f, 2) / len(2), "qor", 1.0f},
      {E[3], false, 0, 0, "qor", 1.0f},
      {8.4f, false, 0, 0, "qor", 1.0f - lt(8.4f, 3) / len(3)},
      {E[4], false, 0, 0, "kelvraweb", 1.0f},
      {14.99f, false, 0, 0, "kelvraweb", 1.0f},
      {-0.5f, false, 0, 0, nullptr, 0},
  };
  for (const auto& c : cases) {
    auto calls = frameAt(c.t);
    auto d = draws(calls);
    std::vector<std::string> expectedImages, expectedRotations;
    // The three layers are drawn in the order 1, 2, 3 and turn about the view axis by angle,
    // -angle and twice the angle.
    if (c.layers) {
      expectedImages = {"1", "2", "3"};
      expectedRotations = {fmt("glRotatef(%.9g, 0, 0, 1)", c.angle), fmt("glRotatef(%.9g, 0, 0, 1)", -c.angle),
                           fmt("glRotatef(%.9g, 0, 0, 1)", 2.0f * c.angle)};
    }
    // When there is a card it is drawn last, flipped half a turn about y.
    if (c.card) {
      expectedImages.push_back(c.card);
      expectedRotations.push_back("glRotatef(180, 0, 1, 0)");
    }
    EXPECT_EQ(scenetest::imagesOf(d), expectedImages) << "t = " << c.t;
    std::vector<std::string> rotations;
    for (const auto& line : scenetest::linesNamed(calls, "glRotatef"))
      if (line != "glRotatef(0, 0, 1, 0)") rotations.push_back(line);  // the sprites' own zero turn
    EXPECT_EQ(rotations, expectedRotations) << "t = " << c.t;
    // The per-draw checks take the last draw as the card, so they only run when the count already
    // matches; a wrong count has already failed above.
    if (d.size() != expectedImages.size()) continue;
    for (size_t i = 0; i < d.size(); ++i) {
      bool card = c.card && i + 1 == d.size();
      EXPECT_EQ(d[i].alpha, card ? c.cardAlpha : c.layerAlpha) << "t = " << c.t << " #" << i;
      // Layers add (1 - alpha) of their colour, cards alpha of theirs.
      EXPECT_EQ(d[i].blendSrc, card ? GLenum(GL_SRC_ALPHA) : GLenum(GL_ONE_MINUS_SRC_ALPHA)) << "t = " << c.t;
      EXPECT_EQ(d[i].blendDst, GLenum(GL_ONE));
    }
  }
}

TEST_F(EndingTest, BaseBlendFunctionIsBackAfterEveryCard) {
  // These times fall in phases 2, 3, 4 and 5, each of which ends with a card.
  for (float t : {3.0f, 6.0f, 8.0f, 12.0f}) {
    auto calls = frameAt(t);
    auto d = draws(calls);
    ASSERT_FALSE(d.empty());
    const Draw& card = d.back();
    // The card switches to additive just before its frame and back right
    // after its pop, before anything else is drawn or the frame ends.
    std::vector<std::string> after;
    // The copy starts at the card's own draw, so the first glEnd found is the card's.
    for (size_t i = card.callIndex; i < calls.size(); ++i) after.push_back(calls[i].text);
    auto end = std::find(after.begin(), after.end(), "glEnd()");
    ASSERT_NE(end, after.end());
    // glEnd and the three lines after it must exist before end + 3 is read.
    ASSERT_GE(after.end() - end, 4);
    EXPECT_EQ(*(end + 1), "glPopMatrix()");
    EXPECT_EQ(*(end + 2), "glPopMatrix()");
    EXPECT_EQ(*(end + 3), "glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_ONE)");
    auto lines = scenetest::linesFrom(calls, 0, calls.size());
    auto additive = std::find(lines.begin(), lines.end(), "glBlendFunc(GL_SRC_ALPHA, GL_ONE)");
    // Six lines are needed so that additive + 1 to additive + 5 can be read.
    ASSERT_GE(lines.end() - additive, 6);
    EXPECT_EQ(std::vector<std::string>(additive + 1, additive + 6),
              (std::vector<std::string>{"glPushMatrix()", "glTranslatef(0, 0, -30)", "glRotatef(180, 0, 1, 0)",
                                        "glScalef(0.25, 0.25, 1)", fmt("glColor4f(1, 1, 1, %.9g)", card.alpha)}));
    // Each frame must hold exactly two blend switches, one into the card's additive mode and one
    // back to the base.
    auto blends = scenetest::linesNamed(calls, "glBlendFunc");
    EXPECT_EQ(blends, (std::vector<std::string>{"glBlendFunc(GL_SRC_ALPHA, GL_ONE)",
                                                "glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_ONE)"}))
        << "t = " << t;
    EXPECT_EQ(calls.back().name, "glFlush");
  }
}

TEST_F(EndingTest, EachLayerIsPlacedTurnedThenHalved) {
  // At 1.2 s the first layer should be turned 1.2 degrees and have alpha 1.2 / 2.4 = 0.5.
  auto calls = frameAt(1.2f);
  auto lines = scenetest::linesFrom(calls, 0, calls.size());
  auto push = std::find(lines.begin(), lines.end(), "glPushMatrix()");
  ASSERT_GE(lines.end() - push, 5);
  EXPECT_EQ(std::vector<std::string>(push + 1, push + 5),
            (std::vector<std::string>{"glTranslatef(0, 0, -30)", fmt("glRotatef(%.9g, 0, 0, 1)", 1.2f),
                                      "glScalef(0.5, 0.5, 1)", fmt("glColor4f(1, 1, 1, %.9g)", 1.2f / 2.4f)}));
  // Equal push and pop counts keep the matrix stack level from one frame to the next.
  EXPECT_EQ(scenetest::linesNamed(calls, "glPushMatrix").size(), scenetest::linesNamed(calls, "glPopMatrix").size());
}

TEST_F(EndingTest, CardsReadUnmirroredAndLayersAreNotTurned) {
  auto d = draws(frameAt(6.0f));
  // At 6.0 s, in phase 3, three layers are followed by the card; the card's 128 by 64 image from
  // endingSize, scaled by 0.25, gives the 32 by 16 span checked here.
  ASSERT_EQ(d.size(), 4u);
  const Draw& card = d[3];
  // Camera toward -z: world -x shows on the left, where the picture's left
  // edge (s = 0) must be.
  EXPECT_NEAR(card.xAtS(0.0f), -16.0f, 1e-4);
  EXPECT_NEAR(card.xAtS(1.0f), 16.0f, 1e-4);
  EXPECT_NEAR(card.world[0][2], -30.0f, 1e-4);
  EXPECT_NEAR(card.maxY() - card.minY(), 16.0f, 1e-4);
  // Layers lie at -30, half size, s = 1 on the side sprites put it (+x before
  // their turn about the view axis).
  auto layer = draws(frameAt(0.0f))[0];
  // A layer's 256 by 128 image at half size is 128 wide and 64 high, so at angle 0 its s = 1 edge
  // lands at x = -64.
  EXPECT_NEAR(layer.xAtS(1.0f), -64.0f, 1e-4);
  EXPECT_NEAR(layer.world[0][2], -30.0f, 1e-4);
  EXPECT_NEAR(layer.maxY() - layer.minY(), 64.0f, 1e-4);
}

TEST(EndingReleaseTest, FreesTheCameraAndImagesWithoutGlCalls) {
  // The scene is loaded and then released while the recorder is running; no GL call may be made,
  // and the camera pointer must be left null.
  auto calls = scenetest::recordRelease(endingPaths(), endingSize, endingLoad, endingRelease);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(endingCamera, nullptr);
}

}  // namespace
