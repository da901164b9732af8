// The greetings scene: load order and its failure, the slot table and its
// bounds, the card shown in each slot and how it is placed.
#include "scenes/greetings/greetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/gl_recorder.h"
#include "scenes/greetings/greetings_internal.h"
#include "tests/scenes/scene_fixture.h"

using scenetest::Draw;

namespace {

std::vector<std::string> greetsPaths() {
  return std::vector<std::string>(greets::kImagePaths, greets::kImagePaths + kGreetsImageCount);
}

scenetest::ImageSize greetsSize(const std::string&) { return {128, 64}; }

class GreetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One load and start serves the whole suite, so every test shares the decoded images, their
    // texture names and the recorded start calls. Anything a test changes in global scene state
    // carries over to the tests after it.
    scene = new scenetest::LoadedScene(greetsPaths(), greetsSize, greetsLoad, greetsStart);
  }
  static void TearDownTestSuite() { delete scene; }

  // Sets the scene clock to exactly t and runs the frame callback with zero delta under a fresh
  // recorder. startState receives the bound texture and blend function that the draw decoding must
  // start from.
  std::vector<GlCall> frameAt(float t) { return scenetest::recordFrame(greetsTime, t, greetsFrame, &startState); }
  std::vector<Draw> draws(const std::vector<GlCall>& calls) {
    return scenetest::drawsOf(calls, startState, scenetest::pathsOf(greets::imageIds, kGreetsImageCount));
  }
  std::vector<Draw> drawsAt(float t) { return draws(frameAt(t)); }
  // Maps a load index (a position in kImagePaths) to the texture name its image received during
  // start.
  GLuint textureOf(int loadIndex) { return imageTable[greets::imageIds[loadIndex]]->textureName; }

  static scenetest::LoadedScene* scene;
  scenetest::StartState startState{};
};

scenetest::LoadedScene* GreetsTest::scene = nullptr;

TEST_F(GreetsTest, LoadsTwentySixImagesInOrderWithTheirOwnIds) {
  const int first = greets::imageIds[0];
  for (int i = 0; i < kGreetsImageCount; ++i) {
    // Ids are consecutive from the first one, so table order equals load order, and each sprite
    // points at the image loaded at its own index.
    EXPECT_EQ(greets::imageIds[i], first + i);
    EXPECT_STREQ(imageTable[greets::imageIds[i]]->name, greets::kImagePaths[i]);
    EXPECT_EQ(greets::sprites[i].image, greets::imageIds[i]);
  }
  // Indices 8 and 18 name the same file, yet each load gets an id of its own. The archive stores
  // that file once.
  EXPECT_STREQ(greets::kImagePaths[8], "textures/greets/greet09.pcx");
  EXPECT_STREQ(greets::kImagePaths[18], "textures/greets/greet09.pcx");
  EXPECT_STREQ(greets::kImagePaths[23], "textures/greets/special/friend.pcx");
  ASSERT_NE(greetsCamera, nullptr);
  // The float nearest 4/3, matching the 800 by 600 viewport that start sets.
  EXPECT_EQ(greetsCamera->aspect, 1.3333334f);
  EXPECT_EQ(greetsCamera->position[2], 10.0f);
  EXPECT_EQ(greetsCamera->target[2], 0.0f);
}

TEST_F(GreetsTest, StartSetsAdditiveBlendingOnBlackAroundTheUploads) {
  const auto& calls = scene->startCalls;
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(scenetest::linesFrom(calls, 0, 5),
            (std::vector<std::string>{"glViewport(0, 0, 800, 600)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE)",
                                      "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                                      "gluPerspective(90, 1.33333337, 4, 4096)"}));
  // One texture per load, 26 in all, although only 25 distinct files exist: the repeated greet09
  // gets two textures.
  EXPECT_EQ(scenetest::linesNamed(calls, "glGenTextures").size(), 26u);
  // The last four start calls, after every upload, leave a black clear colour and texturing plus
  // blending on.
  EXPECT_EQ(scenetest::linesFrom(calls, calls.size() - 4, 4),
            (std::vector<std::string>{"glClearColor(0, 0, 0, 1)", "glEnable(GL_TEXTURE_2D)", "glDisable(GL_ALPHA_TEST)",
                                      "glEnable(GL_BLEND)"}));
}

TEST_F(GreetsTest, EachSlotShowsItsCard) {
  // Slot, file name and load index (greet09 is loaded twice).
  struct Slot {
    const char* image;
    int loadIndex;
  };
  const Slot slots[kGreetsSlotCount] = {
      {"coke", 19},    {"coffee", 20},  {"pizza", 21},   {"glue", 22},    {"greetings", 25},
      {"greet02", 1},  {"greet03", 2},  {"greet04", 3},  {"greet05", 4},  {"greet06", 5},
      {"greet07", 6},  {"greet08", 7},  {"greet09", 8},  {"greet10", 9},  {"greet11", 10},
      {"greet12", 11}, {"greet13", 12}, {"greet14", 13}, {"greet15", 14}, {"greet16", 15},
      {"greet17", 16}, {"greet18", 17}, {"greet09", 18}, {"greet01", 0},  {"pelu", 24},
  };
  for (int i = 0; i < kGreetsSlotCount; ++i) {
    // Samples each slot 0.6 s after its start time, where exactly one card must be drawn.
    auto draws = drawsAt(greetsSlotTimes[i] + 0.6f);
    ASSERT_EQ(draws.size(), 1u) << "slot " << i;
    EXPECT_EQ(scenetest::baseName(draws[0].image), slots[i].image) << "slot " << i;
    // Comparing texture names, not only file names, tells the two greet09 loads apart: slot 12
    // must use load 8 and slot 22 load 18.
    EXPECT_EQ(draws[0].texture, textureOf(slots[i].loadIndex)) << "slot " << i;
  }
}

TEST_F(GreetsTest, SomeSlotsKeepTheirCardAtTheNextSlotsStart) {
  const float* G = greetsSlotTimes;
  struct Case {
    float t;
    int slot;  // -1: nothing drawn
  } cases[] = {
      {-0.001f, -1},
      {-1000.0f, -1},
      {0.0f, 0},
      {G[1], 1},
      {G[9], 8},
      {G[10], 10},
      {G[12], 11},
      {G[13], 12},
      {G[14], 14},
      {G[21], 20},
      {G[24], 23},
      {G[25], 24},
      {24.399999f, 20},
      {1000.0f, 24},
      {std::nextafter(G[9], 0.0f), 8},
      {std::nextafter(G[9], 100.0f), 9},
  };
  for (const auto& c : cases) {
    // Negative times give -1 and no draw. Times far past the end stay in slot 24 rather than
    // falling back to nothing.
    EXPECT_EQ(greets::slotAt(c.t), c.slot) << "t = " << c.t;
    auto draws = drawsAt(c.t);
    if (c.slot < 0) {
      EXPECT_TRUE(draws.empty()) << "t = " << c.t;
    } else {
      ASSERT_EQ(draws.size(), 1u) << "t = " << c.t;
      // kSlotImage maps a slot to a load index, e.g. slot 4 to 25 and slot 23 to 0, as in the
      // table above.
      EXPECT_EQ(draws[0].texture, textureOf(greets::kSlotImage[c.slot])) << "t = " << c.t;
    }
  }
  // Only slots 8, 11, 12, 20 and 23 reach over their upper bound.
  for (int i = 0; i < kGreetsSlotCount - 1; ++i) {
    // For these slots the next slot's start time still belongs to the earlier slot. The nextafter
    // cases show slot 8 ends exactly at G[9].
    bool inclusive = i == 8 || i == 11 || i == 12 || i == 20 || i == 23;
    // Every other slot hands over at the next start time itself.
    EXPECT_EQ(greets::slotAt(G[i + 1]), inclusive ? i : i + 1) << i;
  }
}

TEST_F(GreetsTest, CardIsCentredQuarterSizeTurnedToReadUnmirrored) {
  auto calls = frameAt(0.5f);
  auto lines = scenetest::linesFrom(calls, 0, calls.size());
  // Index of the first matching line, or lines.size() when there is none.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  // The card's own frame comes before the sprite's colour, push and depth shift.
  auto push = at("glPushMatrix()");
  // Keeps push + 1 to push + 4 in range, and fails if no glPushMatrix was found.
  ASSERT_LT(push + 4, static_cast<long>(lines.size()));
  EXPECT_EQ(lines[push + 1], "glTranslatef(0, 0, -40)");
  // A quarter of the 128 by 64 fixture picture gives the 32 by 16 card checked below, i.e. x in
  // [-16, 16] and y in [-8, 8].
  EXPECT_EQ(lines[push + 2], "glScalef(0.25, 0.25, 1)");
  // The half turn about y flips x, so the card is not drawn mirrored from the camera at z = 10.
  EXPECT_EQ(lines[push + 3], "glRotatef(180, 0, 1, 0)");
  EXPECT_EQ(lines[push + 4], "glColor4f(1, 1, 1, 1)");
  EXPECT_EQ(lines.back(), "glFlush()");
  EXPECT_LT(at("glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)"), push);
  // The camera is placed before the clear, and the clear comes before the card's push.
  EXPECT_LT(at("gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0)"), at("glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)"));

  auto draws = scenetest::drawsOf(calls, startState, scenetest::pathsOf(greets::imageIds, kGreetsImageCount));
  ASSERT_EQ(draws.size(), 1u);
  const Draw& d = draws[0];
  EXPECT_NEAR(d.minX(), -16.0f, 1e-4);
  EXPECT_NEAR(d.maxX(), 16.0f, 1e-4);
  EXPECT_NEAR(d.minY(), -8.0f, 1e-4);
  EXPECT_NEAR(d.maxY(), 8.0f, 1e-4);
  // Every corner keeps z = -40 from the translate; corner 0 is sampled.
  EXPECT_NEAR(d.world[0][2], -40.0f, 1e-4);
  EXPECT_EQ(d.alpha, 1.0f);
  EXPECT_EQ(d.blendSrc, GLenum(GL_SRC_ALPHA));
  // The camera looks toward -z, so world -x is on the left of the screen:
  // the picture's left edge (s = 0) must be there.
  EXPECT_NEAR(d.xAtS(0.0f), -16.0f, 1e-4);
  EXPECT_NEAR(d.xAtS(1.0f), 16.0f, 1e-4);
}

TEST(GreetsReleaseTest, FreesTheCameraOnlyAndLeavesGlStateAlone) {
  // Runs outside the shared suite scene: recordRelease loads from a fresh archive and records only
  // the release callback.
  auto calls = scenetest::recordRelease(greetsPaths(), greetsSize, greetsLoad, greetsRelease);
  // Release issues no GL call at all, while the camera is set to null.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(greetsCamera, nullptr);
  // The images stay decoded.
  EXPECT_STREQ(imageTable[greets::imageIds[0]]->name, greets::kImagePaths[0]);
}

}  // namespace
