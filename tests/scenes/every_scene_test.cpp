// What every scene does alike, as one table over the six rows of the scene
// table: a frame advances the scene's clock by its delta, views through the
// scene's own camera and presents; any missing image stops the load with
// the scene's message once every load was tried; a release gives back the
// images it owns. The archive holds every image the table lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/fake_platform.h"
#include "platform/gl_recorder.h"
#include "render/sprite.h"
#include "scenes/comic/comic_internal.h"
#include "scenes/ending/ending_internal.h"
#include "scenes/flare/flare_internal.h"
#include "scenes/garden/garden_internal.h"
#include "scenes/greetings/greetings_internal.h"
#include "scenes/scene_table.h"
#include "scenes/title/title_internal.h"
#include "tests/scenes/scene_fixture.h"
#include "tests/support/test_support.h"

namespace {

struct SceneCase {
  const char* name;
  float* clock;
  const char* lookAt;     // the view every frame loads
  const char* loadError;  // the message of a missing image
  bool freesImages;       // its release gives its images back
};

const SceneCase kScenes[kSceneCount] = {
    {"title", &titleTime, "gluLookAt(0, 0, 0, 0, 0, 250, 0, 1, 0)", "Error loading texture", true},
    {"garden", &gardenTime, "gluLookAt(0, 0, -10, 0, 0, 0, 0, 1, 0)", "Error loading texture (Plova)", true},
    {"comic", &comicTime, "gluLookAt(0, 0, -10, 0, 0, 0, 0, 1, 0)", "Error loading texture in Tembrik module", false},
    {"flare", &flareTime, "gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0)", "Error loading texture", true},
    {"greetings", &greetsTime, "gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0)", "Error loading texture in greets", false},
    {"ending", &endingTime, "gluLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0)", "Error loading texture in ending", true},
};

scenetest::ImageSize anySize(const std::string&) { return {64, 64}; }

std::vector<std::string> pathsOf(const SceneEntry& row) {
  std::vector<std::string> paths(row.imagePaths, row.imagePaths + row.imageCount);
  if (row.optionalImage) paths.push_back(row.optionalImage);
  return paths;
}

std::vector<std::string> allPaths(const SceneEntry* table) {
  std::vector<std::string> all;
  for (int s = 0; s < kSceneCount; ++s)
    for (const auto& p : pathsOf(table[s])) all.push_back(p);
  return all;
}

// One archive with every image of the table. Each case loads its scene in
// a child process: the scenes' own suites keep their sprites and clocks.
class EveryScene : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    writeSceneTable(table);
    dir = new TempDir;
    path = dir->file("data.dat");
    scenetest::writeSceneArchive(path, allPaths(table), anySize);
  }
  static void TearDownTestSuite() {
    archiveFileName = "data.dat";
    delete dir;
    dir = nullptr;
  }

  // In the child: loads and starts row s; its image ids are [*first, *end).
  static void loadAndStart(int s, FakePlatform* fake, int* first, int* end) {
    archiveFileName = path.c_str();
    if (openArchive() != 0) std::exit(3);
    setPlatform(fake);
    GlRecorder rec;
    *first = imageCount;
    table[s].load();
    *end = imageCount;
    table[s].start();
    lastBoundTexture = -1;
  }

  static SceneEntry table[kSceneCount];
  static TempDir* dir;
  static std::string path;
};

SceneEntry EveryScene::table[kSceneCount];
TempDir* EveryScene::dir = nullptr;
std::string EveryScene::path;

// Prints each difference; the child's status says whether there was one.
struct Report {
  int failures = 0;
  template <typename T>
  void expect(const char* what, const T& actual, const T& expected) {
    if (actual == expected) return;
    ++failures;
    std::fprintf(stderr, "%s differs\n", what);
  }
  [[noreturn]] void finish() { std::exit(failures ? 1 : 0); }
};

// In the child: one frame of row s after its start.
[[noreturn]] void frameChild(int s) {
  const SceneCase& c = kScenes[s];
  FakePlatform fake;
  int first = 0, end = 0;
  EveryScene::loadAndStart(s, &fake, &first, &end);
  *c.clock = 1.0f;
  GlRecorder rec;
  EveryScene::table[s].frame(0.25f);
  Report r;
  r.expect("the clock", *c.clock, 1.25f);
  r.expect("the swaps", fake.swaps, 1);
  const auto looks = scenetest::linesNamed(rec.calls(), "gluLookAt");
  for (const auto& line : looks) std::fprintf(stderr, "%s\n", line.c_str());
  r.expect("the view", looks, std::vector<std::string>{c.lookAt});
  const auto clears = scenetest::linesNamed(rec.calls(), "glClear");
  r.expect("the clear", clears.empty() ? std::string() : clears[0],
           std::string("glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)"));
  r.expect("the last call", rec.calls().empty() ? std::string() : rec.calls().back().name, std::string("glFlush"));
  r.finish();
}

// In the child: row s released after its load and start.
[[noreturn]] void releaseChild(int s) {
  FakePlatform fake;
  int first = 0, end = 0;
  EveryScene::loadAndStart(s, &fake, &first, &end);
  GlRecorder rec;
  EveryScene::table[s].release();
  int freed = 0;
  for (int id = first; id < end; ++id) freed += imageTable[id] == nullptr;
  std::fprintf(stderr, "freed %d of %d\n", freed, end - first);
  Report r;
  r.expect("some images", end > first, true);
  r.expect("the images freed", freed, kScenes[s].freesImages ? end - first : 0);
  r.finish();
}

// Each scene's time table as its load leaves it, in single precision:
// multiples of 2.4 or 1.2 computed in float (in double, several entries
// would come out one step lower), and the title's cue list.
const float kStepsOf2_4[] = {0.0f,        2.4000001f,  4.80000019f, 7.20000029f, 9.60000038f, 12.0f,
                             14.4000006f, 16.8000011f, 19.2000008f, 21.6000004f, 24.0f,       26.4000015f,
                             28.8000011f, 31.2000008f, 33.6000023f, 36.0f,       38.4000015f, 40.8000031f,
                             43.2000008f, 45.6000023f, 48.0f};
const float kStepsOf1_2[] = {0.0f,        1.20000005f, 2.4000001f,  3.60000014f, 4.80000019f, 6.0f,
                             7.20000029f, 8.40000057f, 9.60000038f, 10.8000002f, 12.0f,       13.2000008f,
                             14.4000006f, 15.6000004f, 16.8000011f, 18.0f,       19.2000008f, 20.4000015f,
                             21.6000004f, 22.8000011f, 24.0f,       25.2000008f, 26.4000015f, 27.6000004f,
                             28.8000011f, 30.0000019f};
const float kTitleCueValues[] = {0.0f, 2.5f, 4.75f, 7.0f, 9.55f, 11.75f, 12.75f, 13.0f, 13.5f, 14.0f, 19.0f};

struct TimeTable {
  const float* times;
  int entries;
  const float* expected;
};

const TimeTable kTimeTables[kSceneCount] = {
    {titleCues, kTitleCueCount, kTitleCueValues},
    {gardenWindowTimes, kGardenWindowCount + 1, kStepsOf2_4},
    {comicPanelTimes, kComicPanelCount + 1, kStepsOf2_4},
    {flareCues, kFlareCueCount, kStepsOf1_2},
    {greetsSlotTimes, kGreetsSlotCount + 1, kStepsOf1_2},
    {endingPhaseTimes, kEndingPhaseCount + 1, kStepsOf2_4},
};

// In the child: row s's time table after its load.
[[noreturn]] void timeTableChild(int s) {
  FakePlatform fake;
  int first = 0, end = 0;
  EveryScene::loadAndStart(s, &fake, &first, &end);
  const TimeTable& t = kTimeTables[s];
  Report r;
  for (int i = 0; i < t.entries; ++i) {
    if (t.times[i] == t.expected[i]) continue;
    std::fprintf(stderr, "entry %d is %.9g, not %.9g\n", i, t.times[i], t.expected[i]);
    ++r.failures;
  }
  r.finish();
}

TEST_F(EveryScene, TimeTablesHoldTheirSinglePrecisionValues) {
  for (int s = 0; s < kSceneCount; ++s)
    EXPECT_EXIT(timeTableChild(s), ::testing::ExitedWithCode(0), "") << kScenes[s].name;
  // The garden ends 0.05 s into its window 18; greetings' last slot ends
  // just above 30 s.
  EXPECT_LT(kStepsOf2_4[18], 43.25f);
  EXPECT_GT(kStepsOf1_2[25], 30.0f);
}

TEST_F(EveryScene, AFrameAdvancesTheClockViewsThroughTheSceneCameraAndPresents) {
  for (int s = 0; s < kSceneCount; ++s) EXPECT_EXIT(frameChild(s), ::testing::ExitedWithCode(0), "") << kScenes[s].name;
}

TEST_F(EveryScene, AReleaseGivesBackTheImagesItOwns) {
  for (int s = 0; s < kSceneCount; ++s)
    EXPECT_EXIT(releaseChild(s), ::testing::ExitedWithCode(0), "") << kScenes[s].name;
}

TEST(EverySceneLoad, AnyMissingImageStopsAfterAllLoadsWithTheSceneMessage) {
  SceneEntry table[kSceneCount];
  writeSceneTable(table);
  for (int s = 0; s < kSceneCount; ++s) {
    const SceneEntry& row = table[s];
    SCOPED_TRACE(kScenes[s].name);
    // Every required image is loaded before any result is looked at: one
    // left out means one failed load (two for an image listed twice).
    std::vector<std::string> paths(row.imagePaths, row.imagePaths + row.imageCount);
    scenetest::expectEachMissingImageFatal(paths, anySize, row.load, kScenes[s].loadError, [&](int missing) {
      int listed = 0;
      for (const auto& p : paths) listed += p == paths[static_cast<size_t>(missing)];
      return row.imageCount - listed;
    });
  }
}

}  // namespace
