// The flare scene: load, start and release; the formation builders; the
// twenty windows, their random draws and the geometry of their compositions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/gl_recorder.h"
#include "scenes/flare/flare.h"
#include "scenes/flare/flare_internal.h"
#include "platform/rand.h"
#include "tests/scenes/scene_fixture.h"

using scenetest::Draw;

namespace {

// Tests for the flare scene, in two parts. The first part calls the formation builders (placeRing,
// placeSphere, placeSingle) directly on a scratch pool and checks which items they write and which
// they leave alone. The second part is a fixture that builds an archive of fixture pictures, loads
// and starts the scene once for the whole suite, and then runs single frames at an exact clock
// value and random seed. Each frame's recorded GL calls are turned into draws, and the tests check
// the window chosen from flareCues, how many random values each window takes and the world
// geometry of every quad. Failed loads run in death tests, because the loader ends the process.
// kDeg turns degrees into radians for the expected trigonometry.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The scene's image paths in kImagePaths order with the star path appended, so index
// kFlareImageCount is always the star picture; writeFlareArchive and the load tests index images
// by this order.
std::vector<std::string> flarePaths() {
  std::vector<std::string> paths(flare::kImagePaths, flare::kImagePaths + kFlareImageCount);
  paths.push_back(flare::kStarPath);
  return paths;
}

// Every picture has a size of its own, so a quad's extent tells which
// sprite it is and at what scale it was drawn.
scenetest::ImageSize flareSize(const std::string& path) {
  // Names not listed, such as MicroFlare, HazeHorizQuad and mano1, fall through to 16 by 16. A
  // sprite's right and top come out as half of these sizes: orangeflare's 64 by 32 gives 32 and
  // 16.
  const std::string b = scenetest::baseName(path);
  if (b == "hombre") return {32, 32};
  if (b == "mano2") return {24, 24};
  if (b == "circleflare") return {8, 8};
  if (b == "orangeflare") return {64, 32};
  if (b == "halo") return {128, 64};
  if (b == "trovik") return {40, 8};
  if (b == "maelo") return {48, 8};
  if (b == "foldarez") return {56, 8};
  if (b == "quennet") return {72, 8};
  if (b == "brusk") return {80, 8};
  if (b == "ziraduzedud") return {88, 8};
  if (b == "stars") return {32, 32};
  return {16, 16};
}

using scenetest::drawsBetween;
using scenetest::valuesAfter;

// Whether item f of a sparse sphere whose draws start at `first` is shown.
bool sparseActive(const std::vector<int>& values, int first, int f) {
  // Item f reads four consecutive values starting at first + 4 * f. For example, f = 2 with first
  // = 4 reads values 12 to 15. One odd value hides the item, so about one item in sixteen is
  // shown.
  for (int k = 0; k < 4; ++k)
    if (values[static_cast<size_t>(first + 4 * f + k)] % 2) return false;
  return true;
}

// A pool outside the scene's, kept reachable for the process's life.
BillboardSet* scratchSet() {
  // Created on the first call and never freed. 1600 items hold the largest sphere tested, n = 40,
  // which writes 40 * 38 = 1520 items.
  static BillboardSet* set = createBillboardSet(1600, 1.0f);
  return set;
}

// Sentinel values that no builder writes: active 7, every coordinate 99 and image slot 5. marked()
// can then tell which items a builder left untouched.
void markAll(BillboardSet* set) {
  for (int i = 0; i < set->itemCount; ++i) {
    Billboard& b = set->items[i];
    b.active = 7;
    b.position[0] = b.position[1] = b.position[2] = 99.0f;
    b.imageSlot = 5;
  }
}

// True only while every sentinel set by markAll is still in place.
bool marked(const Billboard& b) {
  return b.active == 7 && b.position[0] == 99.0f && b.position[1] == 99.0f && b.position[2] == 99.0f &&
         b.imageSlot == 5;
}

// The average of the four world corners; for a billboard quad this is the billboard's position.
float centreX(const Draw& d) { return (d.world[0][0] + d.world[1][0] + d.world[2][0] + d.world[3][0]) / 4; }
float centreY(const Draw& d) { return (d.world[0][1] + d.world[1][1] + d.world[2][1] + d.world[3][1]) / 4; }
float centreZ(const Draw& d) { return (d.world[0][2] + d.world[1][2] + d.world[2][2] + d.world[3][2]) / 4; }
// Distance between two corners; edge(d, 0, 1) is the quad's first side, which the tests use as its
// width.
float edge(const Draw& d, int from, int to) {
  const float dx = d.world[to][0] - d.world[from][0];
  const float dy = d.world[to][1] - d.world[from][1];
  const float dz = d.world[to][2] - d.world[from][2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Keeps the draws whose picture has this base name, in their original draw order.
std::vector<Draw> withImage(const std::vector<Draw>& draws, const std::string& name) {
  std::vector<Draw> out;
  for (const auto& d : draws)
    if (scenetest::baseName(d.image) == name) out.push_back(d);
  return out;
}

// ---------------------------------------------------------------------------
// Formation builders

TEST(FlareFormations, RingOfFourStartsStraightAboveAndTurnsTowardPlusX) {
  BillboardSet* set = scratchSet();
  markAll(set);
  // Radius 10, four items, colour (0.25, 0.5, 0.75, 0.5). The expected table shows item 0 at +y
  // and each next item 90 degrees on toward +x, every item lying in z = 0.
  flare::placeRing(set, 10.0f, 4, 0.25f, 0.5f, 0.75f, 0.5f);
  const float expected[4][2] = {{0, 10}, {10, 0}, {0, -10}, {-10, 0}};
  for (int i = 0; i < 4; ++i) {
    const Billboard& b = set->items[i];
    EXPECT_NEAR(b.position[0], expected[i][0], 1e-5) << i;
    EXPECT_NEAR(b.position[1], expected[i][1], 1e-5) << i;
    EXPECT_EQ(b.position[2], 0.0f);
    EXPECT_EQ(b.active, 1);
    EXPECT_EQ(b.imageSlot, 0);
    EXPECT_EQ(b.spareScalar, 100.0f);
    EXPECT_EQ(b.colour[0], 0.25f);
    EXPECT_EQ(b.colour[3], 0.5f);
    EXPECT_EQ(b.spare1[0], 0.0f);
    EXPECT_EQ(b.spare2[2], 0.0f);
  }
  // Item 4 is still marked, so only the first count items are written.
  EXPECT_TRUE(marked(set->items[4]));

  // A count of zero or below writes nothing at all.
  markAll(set);
  flare::placeRing(set, 10.0f, 0, 1, 1, 1, 1);
  flare::placeRing(set, 10.0f, -3, 1, 1, 1, 1);
  EXPECT_TRUE(marked(set->items[0]));
}

TEST(FlareFormations, SphereWritesNTimesNMinusTwoItemsAndLeavesTheRest) {
  struct Case {
    int n;
    int written;
  };
  // Written counts follow n * (n - 2), with anything not positive giving none: 5 gives 15, 4 gives
  // 8, 3 gives 3 and 40 gives 1520, while 2, 1, 0 and -4 give 0.
  const Case cases[] = {{5, 15}, {2, 0}, {3, 3}, {1, 0}, {0, 0}, {-4, 0}, {4, 8}, {40, 1520}};
  BillboardSet* set = scratchSet();
  for (const Case& c : cases) {
    markAll(set);
    const uint32_t before = kelvra::randState;
    // The last argument 0 asks for a dense sphere; an unchanged randState shows it takes no random
    // values.
    flare::placeSphere(set, 2.0f, c.n, 1, 1, 1, 1, 0);
    EXPECT_EQ(kelvra::randState, before) << "a dense sphere draws nothing";
    for (int i = 0; i < set->itemCount; ++i) {
      if (i < c.written) {
        EXPECT_EQ(set->items[i].active, 1) << "n " << c.n << " item " << i;
        const float* p = set->items[i].position;
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 2.0f, 1e-5) << "n " << c.n;
      } else {
        ASSERT_TRUE(marked(set->items[i])) << "n " << c.n << " item " << i;
      }
    }
  }
}

TEST(FlareFormations, SphereOfFiveSkipsThePolesAndTurnsEachCircleByThirtySixDegrees) {
  BillboardSet* set = scratchSet();
  // Radius 1, colour (1, 1, 0, 0.5), dense. Items come circle by circle, three per circle: azimuth
  // 36 * i about y, and polar angle measured from +y.
  flare::placeSphere(set, 1.0f, 5, 1, 1, 0, 0.5f, 0);
  const int polar[3] = {72, 216, 288};  // j = 1, 3, 4; j = 2 is skipped
  int f = 0;
  for (int i = 0; i < 5; ++i)
    for (int a : polar) {
      const double b = 36.0 * i * kDeg, ar = a * kDeg;
      const float* p = set->items[f].position;
      EXPECT_NEAR(p[0], std::sin(ar) * std::cos(b), 1e-5) << f;
      EXPECT_NEAR(p[1], std::cos(ar), 1e-5) << f;
      EXPECT_NEAR(p[2], std::sin(ar) * std::sin(b), 1e-5) << f;
      EXPECT_EQ(set->items[f].colour[2], 0.0f);
      EXPECT_EQ(set->items[f].colour[3], 0.5f);
      ++f;
    }
}

TEST(FlareFormations, SparseItemIsShownExactlyWhenItsFourDrawsAreEven) {
  BillboardSet* set = scratchSet();
  // A fixed seed keeps the run repeatable. The sparse sphere (last argument 1) takes four values
  // for each of its 1520 items, 6080 in all, and valuesAfter replays them from the same seed.
  kelvra::randState = 12345;
  const uint32_t seed = kelvra::randState;
  flare::placeSphere(set, 1.0f, 40, 1, 1, 1, 1, 1);
  EXPECT_EQ(drawsBetween(seed, kelvra::randState), 4 * 1520);
  int shown = 0;
  const auto values = valuesAfter(seed, 4 * 1520);
  for (int f = 0; f < 1520; ++f) {
    ASSERT_EQ(set->items[f].active, sparseActive(values, 0, f) ? 1 : 0) << f;
    shown += set->items[f].active;
  }
  // About one in sixteen; far from none and far from all.
  EXPECT_GT(shown, 40);
  EXPECT_LT(shown, 200);
}

// Index 1 writes only item 1, taking image slot 1, the given position and an all-ones colour;
// items 0 and 2 keep their sentinels.
TEST(FlareFormations, SingleShowsTheImageOfItsOwnIndex) {
  BillboardSet* set = scratchSet();
  markAll(set);
  flare::placeSingle(set, 1, 16.0f, 5.0f, -25.0f);
  const Billboard& b = set->items[1];
  EXPECT_EQ(b.imageSlot, 1);
  EXPECT_EQ(b.active, 1);
  EXPECT_EQ(b.position[0], 16.0f);
  EXPECT_EQ(b.position[2], -25.0f);
  for (float c : b.colour) EXPECT_EQ(c, 1.0f);
  EXPECT_TRUE(marked(set->items[0]));
  EXPECT_TRUE(marked(set->items[2]));
}

// ---------------------------------------------------------------------------
// The loaded scene

class FlareTest : public ::testing::Test {
 protected:
  // The steps run in a fixed order: write the archive, point archiveFileName at it, open it,
  // install the fake platform, load, then start. archiveFileName holds path's c_str, so the static
  // path has to stay unchanged until teardown. firstId is imageCount before the load, so
  // imageTable[firstId + i] is the scene's image i.
  static void SetUpTestSuite() {
    dir = new TempDir;
    path = dir->file("data.dat");
    scenetest::writeSceneArchive(path, flarePaths(), flareSize);
    archiveFileName = path.c_str();
    ASSERT_EQ(openArchive(), 0);
    setPlatform(&fake);
    // Images loaded before the scene sit below firstId, so counting starts from here.
    firstId = imageCount;
    flareLoad();
    GlRecorder rec;
    flareStart();
    // The start calls are copied out while the recorder is alive, so the start test can inspect
    // them later.
    startCalls = new std::vector<GlCall>(rec.calls());
    lastBoundTexture = -1;  // the dummy GL's names restart with every recorder
  }
  // Puts back the default archive name and removes the platform that SetUpTestSuite installed.
  static void TearDownTestSuite() {
    setPlatform(nullptr);
    archiveFileName = "data.dat";
    delete startCalls;
    delete dir;
  }

  // The fourteen ids and the star image's.
  static std::function<std::string(GLuint)> paths() {
    // The array is static, so its storage outlives this call whatever pathsOf keeps. It is
    // refreshed on every call from imageIds, with the star box's face 0 image in the last slot.
    static int ids[kFlareImageCount + 1];
    std::copy(flare::imageIds, flare::imageIds + kFlareImageCount, ids);
    ids[kFlareImageCount] = flare::starBox->faces[0].image;
    return scenetest::pathsOf(ids, kFlareImageCount + 1);
  }

  // One frame with the clock at exactly t, from the given random state.
  void frameAt(float t, uint32_t seed = 1) {
    GlRecorder rec;
    // The clock is set directly and the frame then runs with a delta of 0, so it renders at
    // exactly t. Seeding randState makes every random value predictable with valuesAfter.
    flareTime = t;
    kelvra::randState = seed;
    // The GL state before the frame is taken so drawsOf can replay the recorded calls from it.
    const auto state = scenetest::currentState();
    flareFrame(0.0f);
    calls = rec.calls();
    draws = scenetest::drawsOf(calls, state, paths());
    // The star field is 24 quads: four passes of six cube faces. std::min keeps the slice in range
    // when a frame draws fewer.
    const size_t skyQuads = 24;
    composition.assign(draws.begin() + static_cast<long>(std::min(skyQuads, draws.size())), draws.end());
  }

  static TempDir* dir;
  static std::string path;
  static FakePlatform fake;
  static std::vector<GlCall>* startCalls;
  static int firstId;
  // Per-test results of the latest frameAt; the static members above are shared by every test in
  // the suite.
  std::vector<GlCall> calls;
  std::vector<Draw> draws;
  std::vector<Draw> composition;  // everything after the star field
};

TempDir* FlareTest::dir = nullptr;
std::string FlareTest::path;
FakePlatform FlareTest::fake;
std::vector<GlCall>* FlareTest::startCalls = nullptr;
int FlareTest::firstId = 0;

TEST_F(FlareTest, LoadsFourteenImagesThenTheStarsWithTheirTextureFlags) {
  struct Flags {
    GLenum filter, wrap, envMode;
  };
  const Flags f0{GL_LINEAR_MIPMAP_NEAREST, GL_REPEAT, GL_REPLACE};
  const Flags f1{GL_LINEAR, GL_REPEAT, GL_REPLACE};
  const Flags f5{GL_LINEAR, GL_REPEAT, GL_MODULATE};
  // Parallel to flarePaths(): entry i holds the filter, wrap and environment mode expected for
  // image i, with the star image last.
  const Flags expected[kFlareImageCount + 1] = {f1, f1, f1, f5, f1, f5, f0, f5, f0, f0, f0, f0, f0, f0, f1};
  const auto all = flarePaths();
  for (int i = 0; i <= kFlareImageCount; ++i) {
    const ImageRecord* r = imageTable[firstId + i];
    EXPECT_EQ(r->name, all[i]);
    EXPECT_EQ(r->filter, expected[i].filter) << all[i];
    EXPECT_EQ(r->wrap, expected[i].wrap) << all[i];
    EXPECT_EQ(r->envMode, expected[i].envMode) << all[i];
  }
  ASSERT_NE(flare::starBox, nullptr);
  // The star box uses one picture on every face, the star image just after the fourteen.
  EXPECT_EQ(flare::starBox->separateFaces, 0);
  for (const SkyboxFace& face : flare::starBox->faces) EXPECT_EQ(face.image, firstId + kFlareImageCount);
  EXPECT_EQ(flareTime, 0.0f);
}

// The sprite rights and tops are half of flareSize's picture sizes: halo 128 by 64 gives 64 and
// 32, trovik 40 by 8 gives 20 and 4.
TEST_F(FlareTest, SetsSpritesAndCameraAreBuiltAsTheSceneNeedsThem) {
  struct SetCase {
    const BillboardSet* set;
    int items;
    float size;
    std::vector<std::string> images;
  };
  const SetCase sets[] = {{flare::microFlareSet, 50, 3.0f, {"MicroFlare"}},
                          {flare::hazeSet, 50, 8.0f, {"HazeHorizQuad"}},
                          {flare::sparkSet, 1600, 1.0f, {"circleflare"}},
                          {flare::manSet, 1, 60.0f, {"hombre"}},
                          {flare::handSet, 2, 20.0f, {"mano1", "mano2"}}};
  for (const SetCase& c : sets) {
    ASSERT_NE(c.set, nullptr);
    EXPECT_EQ(c.set->itemCount, c.items);
    EXPECT_EQ(c.set->size, c.size);
    std::vector<std::string> names;
    for (int i = 0; i < c.set->imageCount; ++i) names.push_back(scenetest::baseName(imageTable[c.set->images[i]]->name));
    EXPECT_EQ(names, c.images);
  }
  struct SpriteCase {
    const Sprite* sprite;
    const char* name;
    float right, top;
  };
  const SpriteCase sprites[] = {{&flare::orangeflare, "orangeflare", 32, 16}, {&flare::halo, "halo", 64, 32},
                                {&flare::trovik, "trovik", 20, 4},           {&flare::maelo, "maelo", 24, 4},
                                {&flare::foldarez, "foldarez", 28, 4},       {&flare::quennet, "quennet", 36, 4},
                                {&flare::brusk, "brusk", 40, 4},             {&flare::ziraduzedud, "ziraduzedud", 44, 4}};
  for (const SpriteCase& c : sprites) {
    EXPECT_EQ(scenetest::baseName(imageTable[c.sprite->image]->name), c.name);
    EXPECT_EQ(c.sprite->right, c.right) << c.name;
    EXPECT_EQ(c.sprite->top, c.top) << c.name;
  }
  ASSERT_NE(flareCamera, nullptr);
  EXPECT_EQ(flareCamera->lookAt, 1);
  EXPECT_EQ(flareCamera->fovY, 90.0f);
  // 1.3333334 is the float nearest 4/3, the aspect of the 800 by 600 viewport checked in the start
  // test.
  EXPECT_EQ(flareCamera->aspect, 1.3333334f);
  EXPECT_EQ(flareCamera->roll, 0.0f);
  EXPECT_EQ(flareCamera->position[2], 10.0f);
  EXPECT_EQ(flareCamera->target[2], 0.0f);
  EXPECT_EQ(flareCamera->nearPlane, 4.0f);
  EXPECT_EQ(flareCamera->farPlane, 4096.0f);
}

TEST_F(FlareTest, StartSetsViewportBlendAndProjectionThenUploadsSetsSpritesAndStars) {
  const auto& calls = *startCalls;
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(calls[0].text, "glViewport(0, 0, 800, 600)");
  EXPECT_EQ(calls[1].text, "glBlendFunc(GL_SRC_ALPHA, GL_ONE)");
  EXPECT_EQ(calls[2].text, "glMatrixMode(GL_PROJECTION)");
  EXPECT_EQ(calls[4].text, "gluPerspective(90, 1.33333337, 4, 4096)");
  // Start ends by clearing to opaque black and disabling the alpha test; call 3, between the
  // matrix mode and the perspective, is not checked.
  EXPECT_EQ(calls[calls.size() - 2].text, "glClearColor(0, 0, 0, 1)");
  EXPECT_EQ(calls.back().text, "glDisable(GL_ALPHA_TEST)");
  // Texture names are handed out in upload order.
  const char* order[] = {"MicroFlare", "HazeHorizQuad", "circleflare", "hombre",   "mano1",
                         "mano2",      "orangeflare",   "halo",        "foldarez", "trovik",
                         "maelo",      "quennet",       "brusk",       "ziraduzedud", "stars"};
  // Each texture name from 1 to 15 picks a slot, so a name out of range would index past the
  // vector; the bounds are asserted first. The expected upload order puts foldarez before trovik,
  // unlike the load order.
  std::vector<std::string> uploaded(15);
  for (int i = 0; i <= kFlareImageCount; ++i) {
    const ImageRecord* r = imageTable[firstId + i];
    ASSERT_GE(r->textureName, 1u);
    ASSERT_LE(r->textureName, 15u);
    uploaded[r->textureName - 1] = scenetest::baseName(r->name);
  }
  EXPECT_EQ(uploaded, std::vector<std::string>(order, order + 15));
}

TEST_F(FlareTest, FirstFrameRunsWithTheClockAtItsDeltaInWindowZero) {
  GlRecorder rec;
  const int swaps = fake.swaps;
  // The delta is added to the clock before the window is picked, so flareTime reads 0.016 only
  // when it starts at 0, as load leaves it.
  flareFrame(0.016f);
  EXPECT_EQ(flareTime, 0.016f);
  EXPECT_EQ(flare::windowAt(flareTime), 0);
  EXPECT_EQ(rec.calls().back().name, "glFlush");
  EXPECT_EQ(fake.swaps, swaps + 1);
  const std::vector<std::string> head = {rec.calls()[0].text, rec.calls()[1].text};
  EXPECT_EQ(head, (std::vector<std::string>{"glMatrixMode(GL_MODELVIEW)", "glLoadIdentity()"}));
}

TEST_F(FlareTest, WindowsIncludeTheirUpperCueOnlyWhereTheTimelineSaysSo) {
  struct Case {
    float t;
    int window;
  };
  const float* C = flareCues;
  // For positive v this is the largest float below v, the last instant before a cue.
  auto below = [](float v) { return std::nextafter(v, -1.0f); };
  // At cues 9, 12, 13, 15, 18, 19 and 20 the time still belongs to the window below. At every
  // other cue the new window begins. Negative times give -1, and anything past cue 20 stays in
  // window 19.
  const Case cases[] = {
      {-0.001f, -1},     {0.0f, 0},   {below(C[1]), 0}, {C[1], 1},   {C[2], 2},   {C[3], 3},
      {C[4], 4},         {C[5], 5},   {C[6], 6},        {C[7], 7},   {C[8], 8},   {below(C[9]), 8},
      {C[9], 8},         {C[10], 10}, {C[11], 11},      {C[12], 11}, {C[13], 12}, {C[14], 14},
      {C[15], 14},       {C[16], 16}, {C[17], 17},      {C[18], 17}, {C[19], 18}, {below(C[20]), 19},
      {C[20], 19},       {100.0f, 19},
  };
  for (const Case& c : cases) EXPECT_EQ(flare::windowAt(c.t), c.window) << "t = " << c.t;
}

// What follows the star field in each window, repeated images counted once.
TEST_F(FlareTest, EachWindowDrawsItsCompositionAfterTheStarField) {
  struct Case {
    float t;
    std::vector<std::string> images;
  };
  const float* C = flareCues;
  const std::vector<std::string> micro = {"stars", "MicroFlare"};  // the green square comes first
  const std::vector<std::string> figure = {"hombre", "orangeflare", "mano1", "mano2"};
  // Half a second into each window, plus exact cue instants where the window edge matters. Windows
  // 12, 13 and 17 draw nothing after the stars.
  const Case cases[] = {
      {0.5f, micro},
      {C[1] + 0.5f, micro},
      {C[2] + 0.5f, micro},
      {C[3] + 0.5f, micro},
      {C[4] + 0.5f, {"HazeHorizQuad", "orangeflare", "circleflare"}},
      {C[5] + 0.5f, {"orangeflare", "circleflare"}},
      {C[6] + 0.5f, {"orangeflare"}},
      {C[7] + 0.5f, {"orangeflare"}},
      {C[8] + 0.5f, {"circleflare", "orangeflare", "halo"}},
      {C[9], {"circleflare", "orangeflare", "halo"}},
      {C[9] + 0.5f, {"orangeflare", "halo"}},
      {C[10], {"stars", "orangeflare", "halo"}},
      {C[11] + 0.5f, {"orangeflare"}},
      {C[12] + 0.5f, {}},
      {C[13] + 0.5f, {}},
      {C[14] + 0.5f, {"maelo", "brusk"}},
      {C[15] + 0.5f, {"maelo", "brusk", "quennet", "trovik"}},
      {C[16] + 0.5f, {"maelo", "brusk", "quennet", "trovik", "foldarez", "ziraduzedud"}},
      {C[17] + 0.5f, {}},
      {C[18] + 0.5f, figure},
      {C[19] + 0.5f, figure},
      {30.0f, figure},
  };
  for (const Case& c : cases) {
    frameAt(c.t, 777);
    ASSERT_GE(draws.size(), 24u) << "t = " << c.t;
    // The first 24 draws of every window are the star field, so composition always begins right
    // after it.
    for (size_t i = 0; i < 24; ++i) ASSERT_EQ(scenetest::baseName(draws[i].image), "stars") << "t = " << c.t;
    std::vector<std::string> names = scenetest::imagesOf(composition);
    // std::unique removes only adjacent repeats, so the list keeps draw order with each run of one
    // picture counted once.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(names, c.images) << "t = " << c.t;
  }
  // Both halos on the shockwave's last instant, one from cue 10 on.
  frameAt(C[9]);
  // At C[9] the frame is still in window 8 and shows two halos; from C[10] on there is one.
  EXPECT_EQ(withImage(composition, "halo").size(), 2u);
  frameAt(C[10]);
  EXPECT_EQ(withImage(composition, "halo").size(), 1u);
}

TEST_F(FlareTest, StarFieldIsFourRotatedPassesWithRandomAlphas) {
  const float t = 3.0f;
  const uint32_t seed = 4242;
  frameAt(t, seed);
  std::vector<float> alphas, angles, axes;
  size_t skyDraws = 0;
  for (const GlCall& c : calls) {
    // The first four glColor4f calls are the four star passes' alphas.
    if (c.name == "glColor4f" && alphas.size() < 4) alphas.push_back(static_cast<float>(c.args[3]));
    // The skybox adds its own 270 about x; the passes turn about z.
    if (c.name == "glRotatef" && c.args[1] == 0 && c.args[2] == 0 && angles.size() < 4) {
      angles.push_back(static_cast<float>(c.args[0]));
      axes.push_back(static_cast<float>(c.args[3]));
    }
    // One enabling glDepthMask per skybox draw; four of them means four passes.
    if (c.name == "glDepthMask" && c.args[0] != 0) ++skyDraws;
  }
  ASSERT_EQ(alphas.size(), 4u);
  const auto values = valuesAfter(seed, 4);
  // Each pass takes one value, and its parity picks an alpha of 0.5 or 0.6.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(alphas[i], (values[i] % 2) * 0.1f + 0.5f) << "pass " << i;
  EXPECT_EQ(angles, (std::vector<float>{t * 0.1f + 10, t * 0.1f + 30, t * 0.1f + 95, t * 0.1f + 135}));
  // Only x = y = 0 rotations are collected here. glRotatef normalises its axis, so 3 and -4 act as
  // +z and -z just like 1 and -1.
  EXPECT_EQ(axes, (std::vector<float>{1, -1, 3, -4}));
  EXPECT_EQ(skyDraws, 4u);
  // Layers 2 and 4 cancel the drift of the one before them.
  const float expectedTurn[4] = {t * 0.1f + 10, -20, t * 0.1f + 75, -60};
  for (int pass = 0; pass < 4; ++pass) {
    // Face 0 of the cube ends on the +z side; its first corner is cube
    // vertex 2, (-10, -10, -10), which goes to (-10, -10, 10) around the eye.
    const Draw& face0 = draws[static_cast<size_t>(pass) * 6];
    const double a = expectedTurn[pass] * kDeg;
    EXPECT_NEAR(face0.world[0][0], -10 * std::cos(a) + 10 * std::sin(a), 1e-3) << pass;
    EXPECT_NEAR(face0.world[0][1], -10 * std::sin(a) - 10 * std::cos(a), 1e-3) << pass;
    // The eye sits at z = 10, so a corner 10 beyond it on the +z side lands at z = 20.
    EXPECT_NEAR(face0.world[0][2], 20.0f, 1e-3) << pass;
    EXPECT_EQ(face0.alpha, alphas[static_cast<size_t>(pass)]);
  }
}

// The random values each window takes, and where in the frame it takes them.
TEST_F(FlareTest, RandomDrawsPerFrameFollowTheTimelineOrder) {
  // Every frame takes four values for the stars first. A sparse sphere adds 6080, and windows 18
  // and 19 add twelve for a three-item sparse cluster at positions 4 to 15, then one for the flare
  // at 16, making 17.
  constexpr int kSphere = 4 * 1520;
  struct Case {
    int window;
    int draws;
    int flareDraw;  // position of the flare step's value, or -1
    float flareK;   // 0 for the dim flare step
    float z0;
    int sphereDraw;  // first value of the three spark spheres, or -1
  };
  const Case cases[] = {
      {0, 4, -1, 0, 0, -1},
      {1, 4, -1, 0, 0, -1},
      {2, 4, -1, 0, 0, -1},
      {3, 4, -1, 0, 0, -1},
      {4, 4 + 3 * kSphere, -1, 0, 0, 4},
      {5, 5 + 3 * kSphere, 4, 0.025f, -100, 5},
      {6, 5, 4, 0.025f, -125, -1},
      {7, 5, 4, 0.025f, -150, -1},
      {8, 5 + 3 * kSphere, 4 + 3 * kSphere, 0.05f, -75, 4},
      {9, 5, 4, 0.075f, -100, -1},
      {10, 5, 4, 0.095f, -125, -1},
      {11, 5, 4, 0, -150, -1},
      {12, 4, -1, 0, 0, -1},
      {13, 4, -1, 0, 0, -1},
      {14, 4, -1, 0, 0, -1},
      {15, 4, -1, 0, 0, -1},
      {16, 4, -1, 0, 0, -1},
      {17, 4, -1, 0, 0, -1},
      {18, 17, 16, 0, -150, -1},
      {19, 17, 16, 0, -150, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("window " + std::to_string(c.window));
    // A seed whose flare value is not a multiple of 5 and differs, modulo 5,
    // from the value a misordered frame would take instead.
    uint32_t seed = 1000;
    std::vector<int> values = valuesAfter(seed, c.draws);
    if (c.flareDraw >= 0) {
      // When the flare value comes right after the stars, a misordered frame would take the last
      // value instead; otherwise it would take value 4. When both positions coincide, only the
      // nonzero rule applies.
      const int other = c.flareDraw == 4 ? c.draws - 1 : 4;
      auto good = [&] {
        const int v = values[static_cast<size_t>(c.flareDraw)] % 5;
        return v != 0 && (other == c.flareDraw || v != values[static_cast<size_t>(other)] % 5);
      };
      while (!good()) values = valuesAfter(++seed, c.draws);
    }
    // Half a second into the window: w is the time elapsed in it and len is its length.
    const float t = flareCues[c.window] + 0.5f;
    const float w = t - flareCues[c.window];
    const float len = flareCues[c.window + 1] - flareCues[c.window];
    frameAt(t, seed);
    // The count must be exact, so later scenes start from the same random state every run.
    EXPECT_EQ(drawsBetween(seed, kelvra::randState), c.draws);

    const auto flares = withImage(composition, "orangeflare");
    if (c.flareDraw >= 0) {
      ASSERT_EQ(flares.size(), 1u);
      const float v = static_cast<float>(values[static_cast<size_t>(c.flareDraw)] % 5);
      // The bright steps fade as 1 - v * w * k / len, while the dim step (flareK 0) rises as v * w
      // * 0.1 / len. For example, v = 3, w = 0.5 and k = 0.025 give 1 - 0.0375 / len.
      const float alpha = c.flareK > 0 ? 1.0f - v * w * c.flareK / len : v * w * 0.1f / len;
      EXPECT_FLOAT_EQ(flares[0].alpha, alpha);
      // The flare moves 25 units further away over the window, starting from z0.
      EXPECT_NEAR(centreZ(flares[0]), c.z0 - w * 25.0f / len, 1e-3);
    }
    if (c.sphereDraw >= 0) {
      // The last three billboard draws are the spheres, in order.
      std::vector<size_t> starts;
      // Every billboard draw begins with a glGetFloatv. The last three mark the spheres, and
      // calls.size() is appended as the end of the last one.
      for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == "glGetFloatv") starts.push_back(i);
      ASSERT_GE(starts.size(), 3u);
      starts.erase(starts.begin(), starts.end() - 3);
      starts.push_back(calls.size());
      const auto sparks = withImage(composition, "circleflare");
      for (int s = 0; s < 3; ++s) {
        int expected = 0;
        // Predicts how many sparks sphere s shows from its own block of 6080 values.
        for (int f = 0; f < 1520; ++f) expected += sparseActive(values, c.sphereDraw + s * kSphere, f);
        const auto drawn = std::count_if(sparks.begin(), sparks.end(), [&](const Draw& d) {
          return d.callIndex > starts[static_cast<size_t>(s)] && d.callIndex < starts[static_cast<size_t>(s) + 1];
        });
        EXPECT_EQ(drawn, expected) << "sphere " << s;
      }
      // The spark set holds the flags of the third sphere, the last one built into it.
      for (int f = 0; f < 1520; ++f)
        ASSERT_EQ(flare::sparkSet->items[f].active, sparseActive(values, c.sphereDraw + 2 * kSphere, f) ? 1 : 0)
            << f;
    }
    if (c.window >= 18) {
      // The cluster's three items use the 12 values right after the star alphas.
      for (int f = 0; f < 3; ++f)
        EXPECT_EQ(flare::microFlareSet->items[f].active, sparseActive(values, 4, f) ? 1 : 0);
      // n = 3 leaves one point per circle, 240 degrees from the top.
      EXPECT_NEAR(flare::microFlareSet->items[0].position[1], -10.0f, 1e-4);
    }
  }
}

TEST_F(FlareTest, DimFlareVanishesWhenItsValueIsAMultipleOfFive) {
  struct Case {
    float t;
    int flareDraw;
  };
  // The dim flare steps of windows 11, 18 and 19, with the index of the flare's value in each.
  const Case cases[] = {{flareCues[11] + 0.7f, 4}, {flareCues[18] + 0.7f, 16}, {flareCues[19] + 0.7f, 16}};
  for (const Case& c : cases) {
    uint32_t seed = 1;
    while (valuesAfter(seed, c.flareDraw + 1).back() % 5 != 0) ++seed;
    // The chosen seed makes the flare value a multiple of 5. The dim formula then gives alpha 0,
    // yet the flare is still drawn.
    frameAt(c.t, seed);
    const auto flares = withImage(composition, "orangeflare");
    ASSERT_EQ(flares.size(), 1u) << c.t;
    EXPECT_EQ(flares[0].alpha, 0.0f) << c.t;
  }
}

TEST_F(FlareTest, HalfASecondInTheGreenSquareAndTheClusterTurnedFiftyDegrees) {
  frameAt(0.5f);
  // The square sends no texture coordinate and binds nothing after the
  // stars: it is drawn with the star texture and the skybox's last (1, 0).
  size_t squareBegin = 0;
  // The last pure green glColor4f marks the square; the six calls after it are its whole quad.
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].name == "glColor4f" && calls[i].text == "glColor4f(0, 1, 0, 1)") squareBegin = i + 1;
  ASSERT_GT(squareBegin, 0u);
  std::vector<std::string> square;
  for (size_t i = squareBegin; i < squareBegin + 6; ++i) square.push_back(calls[i].text);
  EXPECT_EQ(square, (std::vector<std::string>{"glBegin(GL_QUADS)", "glVertex3f(0, 0, -40)", "glVertex3f(20, 0, -40)",
                                              "glVertex3f(20, 20, -40)", "glVertex3f(0, 20, -40)", "glEnd()"}));
  ASSERT_GE(composition.size(), 16u);
  // The square is the first draw after the stars; its texture coordinates are the skybox's last
  // ones repeated on all four corners.
  const Draw& sq = composition[0];
  EXPECT_EQ(scenetest::baseName(sq.image), "stars");
  for (const auto& tc : sq.tex) EXPECT_EQ(tc, (std::array<float, 2>{1.0f, 0.0f}));
  EXPECT_NEAR(sq.world[2][0], 20.0f, 1e-4);
  EXPECT_NEAR(sq.world[2][2], -40.0f, 1e-4);

  // 15 squares of side 6 around (0, 0, -40), the sphere of radius 1 turned
  // by 50 degrees about (0.25, 0.5, 0.75).
  const auto cluster = withImage(composition, "MicroFlare");
  ASSERT_EQ(cluster.size(), 15u);
  // The rotation axis (0.25, 0.5, 0.75), normalised for the Rodrigues formula.
  const double n = std::sqrt(0.25 * 0.25 + 0.5 * 0.5 + 0.75 * 0.75);
  const double ax = 0.25 / n, ay = 0.5 / n, az = 0.75 / n, a = 50 * kDeg;
  const int polar[3] = {72, 216, 288};
  for (int f = 0; f < 15; ++f) {
    // The same order as the dense sphere test: polar angle f % 3 within circle f / 3.
    const double ar = polar[f % 3] * kDeg, b = 36.0 * (f / 3) * kDeg;
    const double p[3] = {std::sin(ar) * std::cos(b), std::cos(ar), std::sin(ar) * std::sin(b)};
    // Rodrigues: p cos a + (k x p) sin a + k (k . p)(1 - cos a)
    const double kp = ax * p[0] + ay * p[1] + az * p[2];
    const double cross[3] = {ay * p[2] - az * p[1], az * p[0] - ax * p[2], ax * p[1] - ay * p[0]};
    const double k[3] = {ax, ay, az};
    const double expected[3] = {p[0] * std::cos(a) + cross[0] * std::sin(a) + k[0] * kp * (1 - std::cos(a)),
                                p[1] * std::cos(a) + cross[1] * std::sin(a) + k[1] * kp * (1 - std::cos(a)),
                                p[2] * std::cos(a) + cross[2] * std::sin(a) + k[2] * kp * (1 - std::cos(a)) - 40};
    EXPECT_NEAR(centreX(cluster[f]), expected[0], 1e-4) << f;
    EXPECT_NEAR(centreY(cluster[f]), expected[1], 1e-4) << f;
    EXPECT_NEAR(centreZ(cluster[f]), expected[2], 1e-4) << f;
    // A side of 6 is twice the micro flare set's size of 3; the man set's 60 gives 120 in the
    // figure test in the same way.
    EXPECT_NEAR(edge(cluster[f], 0, 1), 6.0f, 1e-4) << f;
  }
}

TEST_F(FlareTest, IgnitionAtFivePointFourHasItsRingFlareAndThreeSpheres) {
  frameAt(5.4f, 99);
  // Haze: radius 45, alpha 0.5, 50 items shown in four tilted planes.
  const Billboard& top = flare::hazeSet->items[0];
  EXPECT_NEAR(top.position[0], 0.0f, 1e-5);
  EXPECT_NEAR(top.position[1], 45.0f, 1e-3);
  EXPECT_NEAR(top.colour[3], 0.5f, 1e-5);
  const auto haze = withImage(composition, "HazeHorizQuad");
  // 50 items drawn in each of four planes makes 200 quads, all at distance 45 from (0, 0, -40).
  ASSERT_EQ(haze.size(), 200u);
  for (const Draw& d : haze) {
    const float dx = centreX(d), dy = centreY(d), dz = centreZ(d) + 40.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 45.0f, 1e-2);
  }
  // The flare at full strength, 100 units ahead.
  const auto flares = withImage(composition, "orangeflare");
  ASSERT_EQ(flares.size(), 1u);
  EXPECT_EQ(flares[0].alpha, 1.0f);
  EXPECT_NEAR(centreZ(flares[0]), -100.0f, 1e-4);
  // Three spheres about (0, 0, -40), radii 12, 18 and 24.
  std::vector<size_t> starts;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].name == "glGetFloatv") starts.push_back(i);
  // The three sphere draws are starts 4, 5 and 6, each bounded by the next start or by the end
  // appended below.
  ASSERT_EQ(starts.size(), 7u);  // four haze planes, three spheres
  starts.push_back(calls.size());
  const float radii[3] = {12, 18, 24};
  for (int s = 0; s < 3; ++s) {
    int n = 0;
    for (const Draw& d : withImage(composition, "circleflare")) {
      if (d.callIndex < starts[static_cast<size_t>(s) + 4] || d.callIndex > starts[static_cast<size_t>(s) + 5])
        continue;
      const float dx = centreX(d), dy = centreY(d), dz = centreZ(d) + 40.0f;
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), radii[s], 1e-3) << "sphere " << s;
      ++n;
    }
    // Each sphere drew at least one spark with seed 99, so the radius checks above ran for every
    // sphere.
    EXPECT_GT(n, 0) << "sphere " << s;
  }
}

TEST_F(FlareTest, HaloWidensFromCueEightAcrossThreeWindowsNearlyEdgeOn) {
  struct Case {
    int window;
    std::vector<float> spins;  // the sign of each halo's turn about z
    bool secondFades;          // the last halo's alpha is 1 - w / L
  };
  // Window 8 draws a second halo that fades. Window 9 has one halo at full alpha, and window 10
  // has one that fades.
  const Case cases[] = {{8, {1, -1}, true}, {9, {1}, false}, {10, {1}, true}};
  const float* C = flareCues;
  for (const Case& c : cases) {
    const float t = C[c.window] + 0.6f;
    const float fade = 1.0f - (t - C[c.window]) / (C[c.window + 1] - C[c.window]);
    frameAt(t, 5);
    const auto halos = withImage(composition, "halo");
    ASSERT_EQ(halos.size(), c.spins.size()) << t;
    // The halo scale grows by 5 per second from cue 8 onward, through all three windows.
    const float s = (t - C[8]) * 5.0f;
    for (size_t i = 0; i < halos.size(); ++i) {
      const Draw& h = halos[i];
      EXPECT_NEAR(centreX(h), 0.0f, 1e-3);
      EXPECT_NEAR(centreZ(h), -100.0f, 1e-3);
      EXPECT_FLOAT_EQ(h.alpha, c.secondFades && i + 1 == halos.size() ? fade : 1.0f);
      // The width edge stays in the screen plane, 128 * s long, turned by
      // +-2t about the view axis.
      const float dx = h.world[1][0] - h.world[0][0], dy = h.world[1][1] - h.world[0][1];
      // The width edge is the 128-pixel picture width times the scale.
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 128.0f * s, 1e-3 * s) << t;
      EXPECT_NEAR(h.world[1][2], h.world[0][2], 1e-3);
      const double turn = std::atan2(dy, dx) / kDeg;
      // std::remainder folds the angle difference into -180 to 180, so full turns do not count.
      const double diff = std::remainder(turn - c.spins[i] * 2.0 * t, 360.0);
      EXPECT_NEAR(diff, 0.0, 0.05) << t;
      // The height edge runs almost along the view axis: a thin ring.
      const float hx = h.world[2][0] - h.world[1][0], hy = h.world[2][1] - h.world[1][1];
      const float hz = h.world[2][2] - h.world[1][2];
      // Seen in the screen plane, the height edge shrinks by cos 88 degrees; this is the tilt that
      // makes the thin ring.
      EXPECT_NEAR(std::sqrt(hx * hx + hy * hy), 64.0 * s * std::cos(88 * kDeg), 1e-3 * s);
      EXPECT_NEAR(std::fabs(hz), 64.0 * std::sin(88 * kDeg), 1e-3);
    }
  }
}

TEST_F(FlareTest, CreditsBuildADownwardColumnThatReadsUnmirrored) {
  struct Caption {
    const char* name;
    float y;
    float width;
  };
  // Captions sit at z -40, ten units apart going down from y = 20. Widths are half the picture
  // width: maelo's 48 gives 24 and quennet's 72 gives 36.
  const std::vector<Caption> first = {{"maelo", 20, 24}, {"brusk", 10, 20}};
  std::vector<Caption> second = first;
  second.insert(second.end(), {{"quennet", 0, 36}, {"trovik", -10, 20}});
  std::vector<Caption> third = second;
  third.insert(third.end(), {{"foldarez", -20, 28}, {"ziraduzedud", -30, 44}});
  struct Case {
    int window;
    std::vector<Caption> captions;
  };
  // Each window keeps the captions before it and adds two below them.
  const Case cases[] = {{14, first}, {15, second}, {16, third}};
  for (const Case& c : cases) {
    frameAt(flareCues[c.window] + 0.5f);
    ASSERT_EQ(composition.size(), c.captions.size()) << c.window;
    for (size_t i = 0; i < composition.size(); ++i) {
      const Draw& d = composition[i];
      const Caption& e = c.captions[i];
      EXPECT_EQ(scenetest::baseName(d.image), e.name);
      EXPECT_NEAR(centreX(d), 0.0f, 1e-4) << e.name;
      EXPECT_NEAR(centreY(d), e.y, 1e-4) << e.name;
      EXPECT_NEAR(centreZ(d), -40.0f, 1e-4) << e.name;
      EXPECT_NEAR(d.maxX() - d.minX(), e.width, 1e-4) << e.name;
      EXPECT_EQ(d.alpha, 1.0f);
      // Column 0 of the picture (s = 0) on the left of this camera, which
      // shows +x on the right; row 0 (t = 0) on top.
      EXPECT_LT(d.xAtS(0.0f), d.xAtS(1.0f)) << e.name;
      EXPECT_GT(d.world[2][1], d.world[1][1]) << e.name;
    }
  }
}

TEST_F(FlareTest, FigureFloatsWithTwoHandsInFrontAndTheDimFlareBetween) {
  frameAt(flareCues[18] + 0.3f);
  ASSERT_EQ(composition.size(), 4u);
  struct Expect {
    const char* name;
    float x, y, z, side;
  };
  // The flare's z follows the z0 - 25 w / len rule with w = 0.3 and a window length of 1.2. Sides
  // are twice the set sizes: 60 gives 120 for the man and 20 gives 40 for the hands. The flare's
  // 64 is its picture width.
  const Expect expected[] = {
      {"hombre", -8, 0, -50, 120}, {"orangeflare", 0, 0, -150 - 0.3f * 25 / 1.2f, 64},
      {"mano1", -19, -13, -25, 40}, {"mano2", 16, 5, -25, 40}};
  for (size_t i = 0; i < 4; ++i) {
    const Draw& d = composition[i];
    const Expect& e = expected[i];
    EXPECT_EQ(scenetest::baseName(d.image), e.name);
    EXPECT_NEAR(centreX(d), e.x, 1e-3) << e.name;
    EXPECT_NEAR(centreY(d), e.y, 1e-3) << e.name;
    EXPECT_NEAR(centreZ(d), e.z, 1e-2) << e.name;
    EXPECT_NEAR(edge(d, 0, 1), e.side, 1e-3) << e.name;
  }
}

// Exit code 0 only when both the camera and the star box are null after release; otherwise the
// child exits with 2.
TEST_F(FlareTest, ReleaseLetsGoOfTheCameraAndTheStars) {
  // In a child: the scene's images are gone afterwards.
  EXPECT_EXIT(
      {
        flareRelease();
        std::exit(flareCamera == nullptr && flare::starBox == nullptr ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// Failed loads

// Writes the scene's archive without image `missing`, or with image
// `broken` stored as bytes that are no picture (-1: none).
void writeFlareArchive(const std::string& path, int missing, int broken) {
  // Images are indexed in flarePaths() order. Every stored picture gets its flareSize dimensions
  // and its own index; the broken one gets seven bytes of text instead.
  const auto paths = flarePaths();
  std::vector<PackFile> files;
  for (size_t i = 0; i < paths.size(); ++i) {
    const int index = static_cast<int>(i);
    if (index == missing) continue;
    files.push_back({paths[i], index == broken ? std::vector<uint8_t>{'n', 'o', 't', ' ', 'p', 'c', 'x'}
                                               : scenetest::fixtureImage(paths[i], flareSize(paths[i]), index)});
  }
  std::string error;
  ASSERT_TRUE(writePack(files, path, &error)) << error;
}

TEST(FlareLoad, AnyMissingOrBrokenImageEndsWithErrorLoadingTextureAfterAllLoads) {
  struct Case {
    int missing, broken;
    const char* decoded;  // ids handed out before the error, as a pattern
  };
  // Missing or broken images at the start, the middle or the end of the fourteen all stop the
  // load. The count of decoded images before the error is 13, or 13 to 14 for the broken picture.
  const Case cases[] = {{7, -1, "13"}, {-1, 7, "1[34]"}, {0, -1, "13"}, {13, -1, "13"}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.file("data.dat");
    writeFlareArchive(path, c.missing, c.broken);
    archiveFileName = path.c_str();
    ASSERT_EQ(openArchive(), 0);
    scenetest::LoadReportingPlatform p;
    // imageCount before the load is given to the reporting platform.
    p.imagesBefore = imageCount;
    setPlatform(&p);
    // The load runs in a child process, because it ends with exit code 1. The pattern needs the
    // error line, a line naming a .pcx file, and the platform's report of the box with the decoded
    // count.
    EXPECT_EXIT(flareLoad(), ::testing::ExitedWithCode(1),
                std::string("^Error: Error loading texture\n[^\n]*\\.pcx: [^\n]*\n\\[box \"Error loading texture\" after ") + c.decoded +
                    " decoded images\\]")
        << "missing " << c.missing << ", broken " << c.broken;
    setPlatform(nullptr);
  }
  archiveFileName = "data.dat";
}

TEST(FlareLoad, WithoutTheStarImageTheSceneStillPlaysOnABlackSky) {
  TempDir dir;
  const std::string path = dir.file("data.dat");
  // Index kFlareImageCount is the star picture, the only one left out here.
  writeFlareArchive(path, kFlareImageCount, -1);
  archiveFileName = path.c_str();
  ASSERT_EQ(openArchive(), 0);
  FakePlatform fake;
  setPlatform(&fake);
  flareLoad();
  ASSERT_NE(flare::starBox, nullptr);
  // The star box is still built, but with a negative image id in place of a picture.
  EXPECT_LT(flare::starBox->faces[0].image, 0);
  {
    GlRecorder rec;
    flareStart();
    // Fourteen textures instead of fifteen: nothing is uploaded for the stars.
    EXPECT_EQ(rec.count("glGenTextures"), 14u);
  }
  lastBoundTexture = -1;
  struct Case {
    float t;
    int draws;
    size_t quads;
    size_t billboardVertices;  // the cube's faces would add 4 * 6 * 4 more
  };
  // The cases are: the green square plus 15 cluster quads at 0.5 seconds, an empty window 12, and
  // window 6, whose single flare quad sends no glVertex3fv.
  const Case cases[] = {
      {0.5f, 4, 1 + 15, 15 * 4}, {flareCues[12] + 0.5f, 4, 0, 0}, {flareCues[6] + 0.5f, 5, 1, 0}};
  for (const Case& c : cases) {
    GlRecorder rec;
    flareTime = c.t;
    const uint32_t seed = kelvra::randState;
    flareFrame(0.0f);
    // The twinkle still takes its values, so later scenes see the same
    // sequence as with stars.
    EXPECT_EQ(drawsBetween(seed, kelvra::randState), c.draws) << c.t;
    // Without stars the sky adds no quads, so the counts include only the composition.
    EXPECT_EQ(rec.count("glBegin"), c.quads) << c.t;
    EXPECT_EQ(rec.count("glVertex3fv"), c.billboardVertices) << c.t;
    EXPECT_EQ(rec.calls().back().name, "glFlush");
  }
  flareRelease();
  EXPECT_EQ(flare::starBox, nullptr);
  setPlatform(nullptr);
  archiveFileName = "data.dat";
}

}  // namespace
