// The garden scene on a small archive of 24 plain images, drawn through the
// GL recorder: load and start, the window timeline and its boundaries, the
// shared generator's consumption, the compositions' layers and GL switches,
// and the motion of the insects and the figure.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/fake_platform.h"
#include "platform/gl_recorder.h"
#include "render/sprite.h"
#include "scenes/garden/garden.h"
#include "scenes/garden/garden_internal.h"
#include "platform/rand.h"
#include "tests/scenes/scene_fixture.h"
#include "tests/support/test_support.h"
#include "art/image_writers.h"
#include "tools/lib/pack.h"

namespace {

// --- the archive ------------------------------------------------------------

using scenetest::baseName;

// Builds a 32 by 16 image in the format the path's extension asks for: a .pcx path gets an indexed
// PCX whose every pixel uses palette entry 1, set to grey 200, and any other path gets a 32-bit
// TGA filled with 0x80. The load test expects every sprite's right and top to be 16 and 8, which
// is half these sizes.
std::vector<uint8_t> plainImage(const std::string& path) {
  const int w = 32, h = 16;
  if (path.find(".pcx") != std::string::npos) {
    std::vector<uint8_t> indices(w * h, 1), palette(768, 0);
    // Palette entry 1 is the RGB triple at bytes 3 to 5, matching the index 1 given to every
    // pixel.
    palette[3] = palette[4] = palette[5] = 200;
    return encodePcx(w, h, indices.data(), palette.data());
  }
  std::vector<uint8_t> pixels(w * h * 4, 0x80);
  return encodeTga(w, h, 4, pixels.data(), false);
}

// Writes an archive with every garden image except those named in `leaveOut`.
std::string writeGardenArchive(const TempDir& dir, const std::vector<std::string>& leaveOut) {
  // The archive keeps kImagePaths' order. A leaveOut entry must equal a full path to drop it, so a
  // name that matches no path changes nothing.
  std::vector<PackFile> files;
  for (const char* path : garden::kImagePaths) {
    bool skip = false;
    for (const auto& l : leaveOut) skip = skip || l == path;
    if (!skip) files.push_back({path, plainImage(path)});
  }
  // The pack is written as data.dat inside the temporary directory, so it lasts only as long as
  // that directory does.
  std::string error, out = dir.file("data.dat");
  // A pack that cannot be written throws, which fails whichever suite setup or test asked for the
  // archive.
  if (!writePack(files, out, &error)) throw std::runtime_error(error);
  return out;
}

// Converts atan2's radians to degrees in Draw::turn, and the beetle's heading from degrees to
// radians in the spiral test.
constexpr double kPi = 3.14159265358979323846;

// --- the generator ------------------------------------------------------------

std::vector<int> randValues(uint32_t state, int n) { return scenetest::valuesAfter(state, n); }

// How many values were drawn since the generator stood at `from`.
int randCallsSince(uint32_t from) { return scenetest::drawsBetween(from, kelvra::randState, 10000); }

// --- replaying the recorded calls ------------------------------------------------

using Mat = std::array<float, 16>;

// One quad as drawn: which image, with what alpha, where, under which switches.
struct Draw {
  // Base name of the bound image, or "?" for a texture the fixture did not map.
  std::string image;
  float alpha = 0;
  // The matrix is column-major as GL keeps it, so entries 12 to 14 hold the translation and
  // entries 0 and 1 hold the scaled, turned x axis.
  Mat m{};  // world placement: the view is left out
  // Whether each switch was on at the moment the quad was drawn.
  bool texture = false, blend = false, alphaTest = false, depthTest = false;

  double x() const { return m[12]; }
  double y() const { return m[13]; }
  double z() const { return m[14]; }
  // The direction the image's x axis points, in degrees about world z.
  double turn() const { return std::atan2(m[1], m[0]) * 180 / kPi; }
};

// Difference of two turns, in (-180, 180].
double turnDiff(double a, double b) {
  // fmod keeps the sign of a - b, so d starts in (-360, 360) and at most one of the two steps
  // folds it. For example, a = 10 and b = 200 give -190, which becomes 170.
  double d = std::fmod(a - b, 360.0);
  if (d <= -180) d += 360;
  if (d > 180) d -= 360;
  return d;
}

// A recorded frame read as its draws by the shared fixture; each draw's
// placement and switches are the state the recorder kept with it.
struct Replay {
  // Maps a GL texture name to an image base name. The caller fills it before run, and a name
  // missing from it replays as "?".
  std::map<GLuint, std::string> textures;
  std::vector<Draw> draws;

  // Appends to draws rather than replacing them, so one Replay can collect several frames. The
  // switch test relies on this and reads only the tail that each frame added.
  void run(const std::vector<GlCall>& calls) {
    const auto imageOf = [this](GLuint texture) -> std::string {
      const auto it = textures.find(texture);
      return it == textures.end() ? "?" : it->second;
    };
    // The shared fixture turns the call list into draws, resolving each bound texture through
    // imageOf.
    for (const scenetest::Draw& d : scenetest::drawsOf(calls, scenetest::StartState{0}, imageOf)) {
      const GlState& st = *d.state;
      // Copies the model matrix and the four switches out of the state kept with the draw, so each
      // Draw holds its own values.
      draws.push_back({d.image, d.alpha, st.model, st.isEnabled(GL_TEXTURE_2D), st.isEnabled(GL_BLEND),
                       st.isEnabled(GL_ALPHA_TEST), st.isEnabled(GL_DEPTH_TEST)});
    }
  }

  // Returns the draws of one image in drawing order. The row and pass tests index this list, so
  // the order is part of what they check.
  std::vector<Draw> of(const std::string& image) const {
    std::vector<Draw> out;
    for (const auto& d : draws)
      if (d.image == image) out.push_back(d);
    return out;
  }
  // Returns every draw's image in drawing order, with repeats kept; the layer-order test compares
  // this whole list.
  std::vector<std::string> images() const {
    std::vector<std::string> out;
    for (const auto& d : draws) out.push_back(d.image);
    return out;
  }
};

// --- the fixture ------------------------------------------------------------------

std::vector<GlCall> startCalls;
// Filled once by the suite setup; every test's SetUp checks its size.
std::map<GLuint, std::string> textureImages;  // texture name -> image base name
// archiveFileName points into this string, so it must stay unchanged while the archive is in use.
std::string archivePath;
// Created on the first suite setup and kept for the rest of the run. A non-null value tells a
// later setup call to return at once.
TempDir* archiveDir = nullptr;

class GardenScene : public ::testing::Test {
 protected:
  // Loads the garden once for the whole suite: it writes the full archive, opens it and loads it,
  // then records only what start sends to GL and maps each texture to its image.
  static void SetUpTestSuite() {
    if (archiveDir) return;
    archiveDir = new TempDir;
    archivePath = writeGardenArchive(*archiveDir, {});
    archiveFileName = archivePath.c_str();
    // If the archive fails to open, the map stays empty and every test then fails in SetUp with
    // "garden did not load".
    if (openArchive() != 0) return;
    gardenLoad();
    // The recorder is created after the load, so startCalls holds start's calls alone.
    GlRecorder rec;
    gardenStart();
    startCalls = rec.calls();
    // Pairs gardenImages[i] with kImagePaths[i], which relies on the load keeping the path order;
    // the first test checks that.
    for (int i = 0; i < kGardenImageCount; ++i)
      textureImages[imageTable[gardenImages[i]]->textureName] = baseName(garden::kImagePaths[i]);
  }

  void SetUp() override {
    ASSERT_EQ(textureImages.size(), static_cast<size_t>(kGardenImageCount)) << "garden did not load";
    // Each test gets a fresh fake platform, whose swap count the empty-frame test reads.
    setPlatform(&fake);
    lastBoundTexture = -1;
    // A known seed for every test; the figure test counts draws from state 1.
    kelvra::randState = 1;
  }
  void TearDown() override { setPlatform(nullptr); }

  // One frame at exactly `time` (no clock advance), replayed.
  // Each replay starts without a bound texture, so the first draw binds.
  Replay frameAt(float time, std::vector<GlCall>* calls = nullptr) {
    gardenTime = time;
    lastBoundTexture = -1;
    // Recording starts after the time is set, so the replay holds only this frame's calls.
    GlRecorder rec;
    gardenFrame(0.0f);
    Replay r;
    r.textures = textureImages;
    r.run(rec.calls());
    // The raw calls are handed out as well, for tests that look past the draws, such as the clear,
    // flush and present check.
    if (calls) *calls = rec.calls();
    return r;
  }

  // Runs one routine under a recorder and replays it.
  template <typename F>
  Replay record(F routine) {
    // Same reset as frameAt, but the routine is called directly with no scene time; the
    // single-sprite tests use this.
    lastBoundTexture = -1;
    GlRecorder rec;
    routine();
    Replay r;
    r.textures = textureImages;
    r.run(rec.calls());
    return r;
  }

  static float windowStart(int k) { return gardenWindowTimes[k]; }
  // Reads entry k + 1, so the table holds one more time than there are windows; the window-choice
  // test reads that last entry too.
  static float windowLength(int k) { return gardenWindowTimes[k + 1] - gardenWindowTimes[k]; }

  FakePlatform fake;
};

// --- load and start ---------------------------------------------------------------------

TEST_F(GardenScene, LoadsTheImagesInOrderAndBuildsEachSpriteFromItsOwn) {
  // Each image must be found, carry its listed path and sit right after the one before it in
  // imageTable, which the fixture's texture map relies on.
  for (int i = 0; i < kGardenImageCount; ++i) {
    ASSERT_GE(gardenImages[i], 0);
    EXPECT_EQ(std::string(imageTable[gardenImages[i]]->name), garden::kImagePaths[i]);
    if (i > 0) {
      EXPECT_EQ(gardenImages[i], gardenImages[i - 1] + 1);
    }
  }
  struct Case {
    const Sprite* sprite;
    const char* image;
  };
  const Case cases[] = {
      {&garden::estrellas, "estrellas"},   {&garden::cielo, "cielo"},           {&garden::plantascerca, "plantascerca"},
      {&garden::plantasmedio, "plantasmedio"}, {&garden::plantasfondo, "plantasfondo"}, {&garden::nubes, "nubes"},
      {&garden::mosca, "mosca"},           {&garden::theOne[0], "TheOne1"},     {&garden::theOne[1], "TheOne2"},
      {&garden::theOne[2], "TheOne3"},     {&garden::theOne[3], "TheOne4"},     {&garden::theOne[4], "TheOne5"},
      {&garden::bichoverde, "bichoverde"}, {&garden::escarabajo, "escarabajo"}, {&garden::mariquita, "mariquita"},
      {&garden::dorv, "dorv"},             {&garden::burnin, "burnin"},         {&garden::computin, "computin"},
      {&garden::number1, "number1"},       {&garden::number1sub, "number1sub"}, {&garden::bannercillo, "bannercillo"},
      {&garden::tembrik, "tembrik"},       {&garden::plova, "plova"},           {&garden::gfxartists, "gfxartists"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(baseName(imageTable[c.sprite->image]->name), c.image);
    // 16 and 8 are half of the 32 by 16 test image, so the sprite extents follow the loaded
    // image's size.
    EXPECT_EQ(c.sprite->right, 16.0f) << c.image;
    EXPECT_EQ(c.sprite->top, 8.0f) << c.image;
  }
}

TEST_F(GardenScene, CameraLooksDownPlusZFromTenUnitsBack) {
  ASSERT_NE(gardenCamera, nullptr);
  EXPECT_EQ(gardenCamera->lookAt, 1);
  EXPECT_EQ(gardenCamera->fovY, 90.0f);
  // This is the float nearest 4/3, the ratio of the 800 by 600 viewport, and start passes the same
  // value to gluPerspective.
  EXPECT_EQ(gardenCamera->aspect, 1.3333334f);
  EXPECT_EQ(gardenCamera->roll, 0.0f);
  // The camera sits at z = -10 and aims at z = 0, so sprites placed at positive z lie ahead of it,
  // beyond the near plane of 4.
  EXPECT_EQ(gardenCamera->position[2], -10.0f);
  EXPECT_EQ(gardenCamera->target[2], 0.0f);
  EXPECT_EQ(gardenCamera->nearPlane, 4.0f);
  EXPECT_EQ(gardenCamera->farPlane, 4096.0f);
}

TEST_F(GardenScene, StartUploadsInItsOwnOrderThenSetsTheSceneState) {
  // Texture names are handed out in upload order.
  std::map<GLuint, std::string> byName(textureImages.begin(), textureImages.end());
  // Walking byName in ascending texture-name order turns it into upload order.
  std::vector<std::string> uploadOrder;
  for (const auto& [name, image] : byName) uploadOrder.push_back(image);
  EXPECT_EQ(uploadOrder, (std::vector<std::string>{
                             "estrellas", "cielo", "plantascerca", "plantasmedio", "plantasfondo", "nubes", "mosca",
                             "bichoverde", "mariquita", "escarabajo", "TheOne1", "TheOne2", "TheOne3", "TheOne4",
                             "TheOne5", "dorv", "burnin", "computin", "number1", "number1sub", "bannercillo", "plova",
                             "tembrik", "gfxartists"}));

  std::vector<std::string> state;
  // Drops every call with "Tex" in its name and the mipmap builds, leaving only the scene-wide
  // state that start sets, in the order it sets it.
  for (const auto& c : startCalls)
    if (c.name.find("Tex") == std::string::npos && c.name != "gluBuild2DMipmaps") state.push_back(c.text);
  // Additive blending, a GL_LESS alpha test at 0.35 and depth testing left on make up the state
  // the first frame inherits.
  EXPECT_EQ(state, (std::vector<std::string>{"glViewport(0, 0, 800, 600)", "glBlendFunc(GL_SRC_ALPHA, GL_ONE)",
                                             "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                                             "gluPerspective(90, 1.33333337, 4, 4096)",
                                             "glAlphaFunc(GL_LESS, 0.349999994)",
                                             "glClearColor(0, 0, 0, 1)", "glEnable(GL_DEPTH_TEST)"}));
}

// Every listed image is required, drawn or not; all loads are attempted
// before the one message.
TEST(GardenLoad, AnyMissingImageEndsStartUpAfterAllLoadsAreAttempted) {
  struct Case {
    std::vector<std::string> missing;
    // How many images the child decodes before exiting, measured as the growth of imageCount.
    int decoded;
  };
  // With one image absent the other 23 are still decoded, and with two absent 22 are, so loading
  // carries on past a failed image and stops start-up only at the end.
  const Case cases[] = {
      {{"textures/plova/bannercillo.tga"}, 23},
      {{"textures/plova/TheOne5.tga"}, 23},
      {{"textures/plova/estrellas.pcx", "textures/plova/gfxartists.pcx"}, 22},
  };
  for (const Case& c : cases) {
    TempDir dir;
    static std::string path;
    path = writeGardenArchive(dir, c.missing);
    // The child loads against the thinned archive. Exit 3 means the archive would not open and
    // exit 0 means load returned; both fail the expected code 1. atexit takes a plain function, so
    // the hook reads a static. It runs after the load's message, so the pattern requires the
    // message first and the count after it.
    EXPECT_EXIT(
        {
          static FakePlatform fake;
          setPlatform(&fake);
          archiveFileName = path.c_str();
          if (openArchive() != 0) std::exit(3);
          static int before;
          before = imageCount;
          std::atexit([] { std::fprintf(stderr, "decoded %d\n", imageCount - before); });
          gardenLoad();
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), "Error: Error loading texture \\(Plova\\)\n.*decoded " + std::to_string(c.decoded))
        << c.missing[0];
  }
}

// The child exits 0 only if release sends nothing but glDisable(GL_DEPTH_TEST) and clears the
// camera; any other call list, or a camera left set, gives exit 2.
TEST_F(GardenScene, ReleaseSwitchesTheDepthTestOff) {
  // In a child: the images are gone afterwards.
  EXPECT_EXIT(
      {
        GlRecorder rec;
        gardenRelease();
        const bool ok = rec.names() == std::vector<std::string>{"glDisable"} &&
                        rec.calls()[0].args[0] == GL_DEPTH_TEST && gardenCamera == nullptr;
        std::exit(ok ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// --- the timeline ---------------------------------------------------------------------------

TEST_F(GardenScene, WindowChoiceAtEveryBoundary) {
  // Windows 8, 16 and 17 keep their upper bound.
  for (int k = 0; k < kGardenWindowCount; ++k) {
    // The start of windows 9, 17 and 18 still belongs to the window before, because that window's
    // upper bound is closed. Every other start opens its own window.
    const int expected = (k == 9 || k == 17 || k == 18) ? k - 1 : k;
    EXPECT_EQ(garden::windowAt(gardenWindowTimes[k]), expected) << k;
    // One float step below the next start, taken toward zero, lies inside window k for every k.
    EXPECT_EQ(garden::windowAt(std::nextafter(gardenWindowTimes[k + 1], 0.0f)), k) << k;
  }
  // Times past the last window, negative times and NaN choose no window.
  for (float t : {48.0f, 48.5f, 1000.0f, -0.5f, NAN}) EXPECT_EQ(garden::windowAt(t), -1) << t;
}

TEST_F(GardenScene, RandCallsPerFrameInEveryWindow) {
  // Draws per frame: 2 for a ladybird, 3 for a green bug, 2 for a beetle, 3 for the fly and 5 for
  // a word. Window 6's 70 is ten rows of 3 + 2 + 2. Window 8's 230 is 15 bugs (45), 75 beetles
  // (150), 15 ladybirds (30) and the word (5). Window 9's 350 has 75 ladybirds (150) instead.
  const int expected[kGardenWindowCount] = {0, 0, 0, 2, 5, 7, 70, 75, 230, 350, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0};
  for (int k = 0; k < kGardenWindowCount; ++k) {
    // Three offsets into each window show that the count does not depend on the window time.
    for (float t : {0.01f, 1.0f, 2.3f}) {
      // Each window gets a different seed, and before keeps it for counting.
      const uint32_t before = kelvra::randState = 0xC0FFEEu + k;
      frameAt(windowStart(k) + t);
      EXPECT_EQ(randCallsSince(before), expected[k]) << "window " << k << " t " << t;
    }
  }
}

TEST_F(GardenScene, Window7LeavesTheGeneratorWhere75DirectCallsDo) {
  // Uses the same start state for the frame and for 75 plain calls. Equal end states show the
  // frame's draws amount to 75 ordinary calls of kelvra::rand.
  kelvra::randState = 12345;
  frameAt(windowStart(7) + 1.0f);
  const uint32_t afterFrame = kelvra::randState;
  kelvra::randState = 12345;
  for (int i = 0; i < 75; ++i) kelvra::rand();
  EXPECT_EQ(afterFrame, kelvra::randState);
}

TEST_F(GardenScene, AtTheClosedUpperBoundsTheEarlierWindowRunsToItsEnd) {
  {  // gardenWindowTimes[9]: window 8 with t = L, its green bugs at the end of their approach
    // At window 9's start the frame runs window 8 at t = L: all 230 draws and burnin, not window
    // 9's dorv.
    const uint32_t before = kelvra::randState;
    Replay r = frameAt(gardenWindowTimes[9]);
    EXPECT_EQ(randCallsSince(before), 230);
    EXPECT_EQ(r.of("burnin").size(), 2u);
    EXPECT_TRUE(r.of("dorv").empty());
    const Draw bug = r.of("bichoverde").at(0);
    // The first row's anchor z is 0, and green bugs start 123 ahead and close in by 20 units per
    // second of window time.
    const double approached = 123 - 20.0 * windowLength(8);  // plus a jitter of 0 or 1
    EXPECT_GE(bug.z(), approached - 1e-4);
    EXPECT_LE(bug.z(), approached + 1 + 1e-4);
  }
  // Windows 16 and 17 at t = L. Their lengths round to either side of 2.4, so
  // the figure is at index 4 (not drawn) or 3; the next window at t = 0
  // would show TheOne1.
  struct Case {
    int boundary;
    const char* figure;  // "" for none
  };
  // At boundary 17 no figure is shown and at boundary 18 TheOne4 is, while the last credit stands
  // at full alpha at both.
  for (Case c : {Case{17, ""}, Case{18, "TheOne4"}}) {
    Replay r = frameAt(gardenWindowTimes[c.boundary]);
    std::string figure;
    for (const auto& d : r.draws)
      if (d.image.rfind("TheOne", 0) == 0) figure = d.image;
    EXPECT_EQ(figure, c.figure) << c.boundary;
    ASSERT_EQ(r.of("gfxartists").size(), 1u);
    EXPECT_EQ(r.of("gfxartists")[0].alpha, 1.0f);
  }
}

TEST_F(GardenScene, FramesThatHoldNoDrawingStillClearFlushAndPresent) {
  // Window 19's start, one second into it, and two times beyond the timeline all draw nothing.
  for (float time : {windowStart(19), windowStart(19) + 1.0f, 48.0f, 60.0f}) {
    const int swaps = fake.swaps;
    const uint32_t before = kelvra::randState;
    std::vector<GlCall> calls;
    Replay r = frameAt(time, &calls);
    EXPECT_TRUE(r.draws.empty()) << time;
    EXPECT_EQ(randCallsSince(before), 0);
    std::vector<std::string> names;
    // Camera set-up calls are left out. What remains must be exactly the clear and the flush, and
    // the fake platform must count one more buffer swap.
    for (const auto& c : calls)
      if (c.name != "glMatrixMode" && c.name != "glLoadIdentity" && c.name != "gluLookAt") names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"glClear", "glFlush"})) << time;
    EXPECT_EQ(fake.swaps, swaps + 1);
  }
}

TEST_F(GardenScene, DawnLeavesTheDepthTestOffUnlessTheMorningRuns) {
  struct Case {
    std::vector<float> deltas;
    bool depthTestAtEnd;
  };
  const Case cases[] = {
      {{1.0f, 5.0f}, false},         // window 0, then straight into window 2
      {{1.0f, 25.0f}, false},        // window 0, then far beyond
      {{1.0f, 2.0f, 3.0f}, true},    // window 0, window 1, window 2
      {{3.0f, 3.0f}, true},          // starts in window 1
      {{1.0f, 2.0f, 0.5f}, true},    // stays on in window 1
  };
  // The cases show that window 0 turns depth testing off and only a frame that lands in window 1
  // turns it back on. Jumping from window 0 to window 2 or beyond leaves it off.
  for (const Case& c : cases) {
    gardenTime = 0;
    GlRecorder rec;
    qgl.glEnable(GL_DEPTH_TEST);  // as start leaves it
    for (float d : c.deltas) gardenFrame(d);
    EXPECT_EQ(rec.enabled(GL_DEPTH_TEST), c.depthTestAtEnd) << c.deltas.size() << " frames to " << gardenTime;
  }
}

// --- the compositions ------------------------------------------------------------------------

TEST_F(GardenScene, LayerOrderOfTheSimpleWindows) {
  using L = std::vector<std::string>;
  // The four backdrop layers of windows 1 and 2, in the order they are drawn.
  const L backdrop = {"cielo", "plantasfondo", "plantasmedio", "plantascerca"};
  // One second into the window the figure shows its second frame, TheOne2, between the middle and
  // near plants; the fly sits between the far and middle plants.
  const L flyAndFigure = {"cielo", "plantasfondo", "mosca", "plantasmedio", "TheOne2", "plantascerca"};
  // Takes base by value and appends to the copy, so flyAndFigure is reused unchanged.
  auto with = [](L base, const L& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  struct Case {
    int window;
    L images;
  };
  const Case cases[] = {
      {0, {"estrellas", "cielo", "nubes", "plantasfondo", "plantasmedio", "plantascerca"}},
      {1, backdrop},
      {2, backdrop},
      {3, {"cielo", "plantasfondo", "plantasmedio", "mariquita", "plantascerca"}},
      {4, {"cielo", "plantasfondo", "bichoverde", "plantasmedio", "mariquita", "plantascerca"}},
      {5, {"cielo", "plantasfondo", "bichoverde", "plantasmedio", "mariquita", "plantascerca", "escarabajo"}},
      {10, flyAndFigure},
      {11, flyAndFigure},
      {12, with(flyAndFigure, {"number1", "number1sub"})},
      {13, with(flyAndFigure, {"number1", "number1sub"})},
      {14, flyAndFigure},
      {15, with(flyAndFigure, {"tembrik", "plova"})},
      {16, with(flyAndFigure, {"tembrik", "plova", "gfxartists"})},
      {17, with(flyAndFigure, {"tembrik", "plova", "gfxartists"})},
      {18, with(flyAndFigure, {"tembrik", "plova", "gfxartists"})},
  };
  // Each case samples one second into its window; windows 6 to 9 are left to the formation test.
  for (const Case& c : cases) EXPECT_EQ(frameAt(windowStart(c.window) + 1.0f).images(), c.images) << c.window;
}

TEST_F(GardenScene, FormationsDrawEveryRow) {
  struct Case {
    int window;
    std::map<std::string, size_t> counts;
  };
  // Windows 6 and 7 draw ten rows of each insect. Windows 8 and 9 have fifteen rows, and beetles
  // (plus window 9's ladybirds) are drawn five times per row, giving 75. Each word is drawn twice.
  const Case cases[] = {
      {6, {{"bichoverde", 10}, {"escarabajo", 10}, {"mariquita", 10}}},
      {7, {{"bichoverde", 10}, {"escarabajo", 10}, {"mariquita", 10}, {"computin", 2}}},
      {8, {{"bichoverde", 15}, {"escarabajo", 75}, {"mariquita", 15}, {"burnin", 2}}},
      {9, {{"bichoverde", 15}, {"escarabajo", 75}, {"mariquita", 75}, {"dorv", 2}}},
  };
  for (const Case& c : cases) {
    Replay r = frameAt(windowStart(c.window) + 1.0f);
    std::map<std::string, size_t> counts;
    for (const auto& d : r.draws) ++counts[d.image];
    // Each backdrop layer must appear exactly once. Erasing it afterwards leaves only insects and
    // words to compare, and also removes the zero entry that operator[] made for an absent layer.
    for (const char* layer : {"cielo", "plantasfondo", "plantasmedio", "plantascerca"}) {
      EXPECT_EQ(counts[layer], 1u) << c.window << " " << layer;
      counts.erase(layer);
    }
    EXPECT_EQ(counts, c.counts) << c.window;
  }
}

// Played in order from the start, every image is drawn under the switches
// its kind needs: blended sky, clouds, stars, words and credits; cut-out
// plants, insects, figure and sign; the subtitle as an opaque quad.
TEST_F(GardenScene, EachKindOfImageIsDrawnUnderItsSwitches) {
  struct Switches {
    bool blend, alphaTest;
  };
  const std::map<std::string, Switches> expected = {
      {"estrellas", {true, false}},    {"cielo", {true, false}},        {"nubes", {true, false}},
      {"plantasfondo", {false, true}}, {"plantasmedio", {false, true}}, {"plantascerca", {false, true}},
      {"mosca", {false, true}},        {"bichoverde", {false, true}},   {"escarabajo", {false, true}},
      {"mariquita", {false, true}},    {"TheOne1", {false, true}},      {"TheOne2", {false, true}},
      {"TheOne3", {false, true}},      {"TheOne4", {false, true}},      {"computin", {true, false}},
      {"burnin", {true, false}},       {"dorv", {true, false}},         {"number1", {false, true}},
      {"number1sub", {false, false}},  {"tembrik", {true, false}},      {"plova", {true, false}},
      {"gfxartists", {true, false}},
  };
  // One recorder spans all frames, so the switch state carries from frame to frame as it does when
  // the scene plays.
  GlRecorder rec;
  qgl.glEnable(GL_DEPTH_TEST);  // as start leaves it
  Replay r;
  r.textures = textureImages;
  gardenTime = 0;
  std::map<std::string, int> seen;
  // 76 steps of 0.6 cover 45.6 seconds of scene time from 0.
  for (int frame = 0; frame < 19 * 4; ++frame) {
    gardenFrame(0.6f);
    // The window is taken from the advanced time, the one this frame drew.
    const int window = garden::windowAt(gardenTime);
    // Index of this frame's first draw; run appends after it.
    const size_t first = r.draws.size();
    r.run(rec.calls());
    // Emptying the calls after each replay keeps the next run to that frame's calls.
    rec.clear();
    for (size_t i = first; i < r.draws.size(); ++i) {
      const Draw& d = r.draws[i];
      ++seen[d.image];
      auto it = expected.find(d.image);
      ASSERT_NE(it, expected.end()) << d.image;
      EXPECT_TRUE(d.texture) << d.image;
      EXPECT_EQ(d.blend, it->second.blend) << d.image << " in window " << window;
      EXPECT_EQ(d.alphaTest, it->second.alphaTest) << d.image << " in window " << window;
      // Depth testing is off in window 0 and on in every other window reached.
      EXPECT_EQ(d.depthTest, window != 0) << d.image << " in window " << window;
    }
  }
  for (const auto& [image, s] : expected) EXPECT_GT(seen[image], 0) << image << " never drawn";
  // These two images are loaded and uploaded but do not appear in any of the played frames.
  EXPECT_EQ(seen.count("TheOne5"), 0u);
  EXPECT_EQ(seen.count("bannercillo"), 0u);
}

TEST_F(GardenScene, FadesFollowTheWindowTime) {
  struct Case {
    int window;
    float fraction;  // of the window's length
    std::map<std::string, float> alphas;
  };
  // Window 0 cross-fades: stars at 1 - f, sky at f, clouds at 0.7 (1 - f). Window 15 fades the
  // first two credits in, 16 fades gfxartists in, 17 holds all three, and 18 fades all three out
  // as 1 - f, so 0.02 gives 0.98.
  const Case cases[] = {
      {0, 0.0f, {{"estrellas", 1.0f}, {"cielo", 0.0f}, {"nubes", 0.7f}}},
      {0, 0.5f, {{"estrellas", 0.5f}, {"cielo", 0.5f}, {"nubes", 0.35f}}},
      {0, 0.75f, {{"estrellas", 0.25f}, {"cielo", 0.75f}, {"nubes", 0.175f}}},
      {1, 0.5f, {{"cielo", 1.0f}, {"plantasfondo", 1.0f}}},
      {15, 0.5f, {{"tembrik", 0.5f}, {"plova", 0.5f}}},
      {16, 0.25f, {{"tembrik", 1.0f}, {"plova", 1.0f}, {"gfxartists", 0.25f}}},
      {17, 0.5f, {{"tembrik", 1.0f}, {"plova", 1.0f}, {"gfxartists", 1.0f}}},
      {18, 0.02f, {{"tembrik", 0.98f}, {"plova", 0.98f}, {"gfxartists", 0.98f}}},
      {18, 0.5f, {{"tembrik", 0.5f}, {"plova", 0.5f}, {"gfxartists", 0.5f}}},
  };
  for (const Case& c : cases) {
    // The time is the window's start plus a fraction of its length, so 0.5 is mid-window whatever
    // the length.
    Replay r = frameAt(windowStart(c.window) + c.fraction * windowLength(c.window));
    for (const auto& [image, alpha] : c.alphas) {
      ASSERT_EQ(r.of(image).size(), 1u) << c.window << " " << image;
      // 2e-6 leaves room for float rounding of the time and of the alpha.
      EXPECT_NEAR(r.of(image)[0].alpha, alpha, 2e-6) << c.window << " " << image << " at " << c.fraction;
    }
  }
}

TEST_F(GardenScene, CreditsStackDownwardOnTheViewersLeft) {
  Replay r = frameAt(windowStart(17) + 1.0f);
  struct Case {
    const char* image;
    double x, y, z;
  };
  // Half size; world +x is the viewer's left.
  for (Case c : {Case{"tembrik", 40, 40, 50}, Case{"plova", 38, 25, 48}, Case{"gfxartists", 38, 15, 46}}) {
    const Draw d = r.of(c.image).at(0);
    EXPECT_NEAR(d.x(), c.x, 1e-4) << c.image;
    EXPECT_NEAR(d.y(), c.y, 1e-4) << c.image;
    EXPECT_NEAR(d.z(), c.z, 1e-4) << c.image;
    // At half size, an m[0] of exactly 0.5 also shows the credits are not turned about z.
    EXPECT_NEAR(d.m[0], 0.5, 1e-6) << c.image;
  }
}

TEST_F(GardenScene, SignAndSubtitleAtHalfSize) {
  // One second into window 12: the sign sits 40 to the viewer's left at centre height, and the
  // subtitle 50 below the centre and 50 ahead.
  Replay r = frameAt(windowStart(12) + 1.0f);
  const Draw sign = r.of("number1").at(0), sub = r.of("number1sub").at(0);
  EXPECT_NEAR(sign.x(), 40, 1e-4);
  EXPECT_NEAR(sign.y(), 0, 1e-4);
  EXPECT_NEAR(sub.x(), 0, 1e-4);
  EXPECT_NEAR(sub.y(), -50, 1e-4);
  EXPECT_NEAR(sub.z(), 50, 1e-4);
}

// Each row alternates sides: X = 10 i (-1)^i, Y = -X; the jitter comes from
// the generator in the order green bug (z, y, x), beetle (y, x), ladybird (y, x).
TEST_F(GardenScene, SwarmRowsAlternateSidesWithTheirJitter) {
  kelvra::randState = 777;
  // The same 70 values the frame will draw, computed from the same seed before the frame runs.
  const std::vector<int> v = randValues(777, 70);
  Replay r = frameAt(windowStart(6));  // t = 0: every insect at its anchor
  const auto bugs = r.of("bichoverde"), beetles = r.of("escarabajo"), ladybirds = r.of("mariquita");
  ASSERT_EQ(bugs.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    // Row 1 gives X = -10 and Y = 10; row 2 gives X = 20 and Y = -20.
    const double X = 10.0 * i * (i % 2 ? -1 : 1), Y = -X;
    // Each row draws seven values: bug z, y and x, then beetle y and x, then ladybird y and x.
    const int* j = &v[i * 7];
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_NEAR(bugs[i].x(), X + j[2] % 2, 1e-4);
    EXPECT_NEAR(bugs[i].y(), -80 + j[1] % 2, 1e-4);
    // Bug rows step 0.01 apart in z and start 123 ahead; beetles sit at 111 with no z jitter.
    EXPECT_NEAR(bugs[i].z(), 0.01 * i + j[0] % 2 + 123, 1e-4);
    EXPECT_NEAR(beetles[i].x(), X + j[4] % 2, 1e-4);
    // Beetles use X for both axes, while ladybirds use X and -X, so the two kinds lie on opposite
    // diagonals.
    EXPECT_NEAR(beetles[i].y(), X + j[3] % 2, 1e-4);
    EXPECT_NEAR(beetles[i].z(), 111, 1e-4);
    EXPECT_NEAR(ladybirds[i].x(), X + j[6] % 2, 1e-4);
    EXPECT_NEAR(ladybirds[i].y(), Y + j[5] % 2, 1e-4);
  }
}

TEST_F(GardenScene, JitterWordScalesAndShiftsFromTheGenerator) {
  struct Case {
    int window;
    const char* word;
    int spread;
    int valuesBefore;  // drawn by the insects first
  };
  // 70, 225 and 345 are the insect draws of windows 7, 8 and 9, which come before the word's five.
  for (Case c : {Case{7, "computin", 2, 70}, Case{8, "burnin", 3, 225}, Case{9, "dorv", 4, 345}}) {
    SCOPED_TRACE(c.word);
    kelvra::randState = 4242;
    const std::vector<int> v = randValues(4242, c.valuesBefore + 5);
    Replay r = frameAt(windowStart(c.window) + 1.0f);
    const int* w = &v[c.valuesBefore];
    // The scale steps by 0.1 from 0.8: spread 2 gives 0.8 or 0.9, spread 3 up to 1.0, and spread 4
    // up to 1.1.
    const float sy = static_cast<float>(0.8 + 0.1 * (w[0] % c.spread));
    const float sx = static_cast<float>(0.8 + 0.1 * (w[1] % c.spread));
    // The next three values pick a shift of 0 or 1 on z, y and x.
    const int dz = w[2] % 2, dy = w[3] % 2, dx = w[4] % 2;
    const auto words = r.of(c.word);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].m, words[1].m);  // twice in the same place
    EXPECT_FLOAT_EQ(words[0].m[0], sx);
    EXPECT_FLOAT_EQ(words[0].m[5], sy);
    // A translation of sx * dx shows the shift is made in the word's scaled frame.
    EXPECT_NEAR(words[0].x(), sx * dx, 1e-6);
    EXPECT_NEAR(words[0].y(), sy * dy, 1e-6);
    EXPECT_NEAR(words[0].z(), 50 + dz, 1e-6);
    EXPECT_FALSE(words[0].alphaTest);
    EXPECT_TRUE(words[0].blend);
  }
}

TEST_F(GardenScene, InnerLoopTurnsBeetlesAndDorvLadybirdsByAccumulatingAngles) {
  // Angles of the five passes relative to the first: steps of 18, 36, 54 and 72 degrees, each 18
  // more than the last.
  const double turns[5] = {0, 18, 54, 108, 180};
  struct Case {
    int window;
    const char* image;
  };
  // The first two rows are checked, with five passes each.
  for (Case c : {Case{8, "escarabajo"}, Case{9, "escarabajo"}, Case{9, "mariquita"}}) {
    Replay r = frameAt(windowStart(c.window) + 0.5f);
    const auto draws = r.of(c.image);
    ASSERT_GE(draws.size(), 10u);
    for (int row = 0; row < 2; ++row)
      for (int j = 0; j < 5; ++j)
        // Compared on the circle: a half turn may come out as -180 or 180.
        EXPECT_NEAR(turnDiff(turnDiff(draws[row * 5 + j].turn(), draws[row * 5].turn()), turns[j]), 0.0, 1e-3)
            << c.window << " " << c.image << " row " << row << " pass " << j;
  }
  // Window 8's ladybirds are drawn after the pop, unturned.
  Replay r = frameAt(windowStart(8) + 0.5f);
  const auto ladybirds = r.of("mariquita");
  // Every ladybird of window 8 faces the way the first one does.
  for (size_t i = 1; i < ladybirds.size(); ++i) EXPECT_NEAR(turnDiff(ladybirds[i].turn(), ladybirds[0].turn()), 0, 1e-3);
}

// --- the moving sprites ------------------------------------------------------------------------------

TEST_F(GardenScene, FlyTremblesByAtMostOneUnitPerAxis) {
  kelvra::randState = 99;
  // Three values per call: a moves z, b moves y and c moves x, each by 0 or 1.
  const std::vector<int> v = randValues(99, 30);
  for (int n = 0; n < 10; ++n) {
    // Ten calls in a row read consecutive triples of values.
    Replay r = record([] { garden::drawFly(garden::mosca, -90, 60, 0); });
    const Draw d = r.draws.at(0);
    const int a = v[n * 3] % 2, b = v[n * 3 + 1] % 2, c = v[n * 3 + 2] % 2;
    EXPECT_NEAR(d.x(), -90 + c, 1e-4);
    EXPECT_NEAR(d.y(), 60 + b, 1e-4);
    // The fly's anchor lies 110 further along z than the z it is given.
    EXPECT_NEAR(d.z(), 110 + a, 1e-4);
    EXPECT_NEAR(d.m[0], 1.0, 1e-6);  // full size
  }
}

TEST_F(GardenScene, LadybirdFallsAndSpinsWithTheSquareOfTime) {
  struct Case {
    float t;
    double drop, spin;
  };
  // At t = 1 it is 100 units down and has turned 200 degrees.
  for (Case c : {Case{0, 0, 0}, Case{0.5f, 25, 50}, Case{1, 100, 200}, Case{2, 400, 800}}) {
    // Reseeded for every case, so each call reads the same two values: the first jitters y and the
    // second x.
    kelvra::randState = 5;
    const std::vector<int> v = randValues(5, 2);
    Replay r = record([&] { garden::drawLadybird(garden::mariquita, 50, 30, 0, c.t, 2.4f); });
    const Draw d = r.draws.at(0);
    const int a = v[0] % 2, b = v[1] % 2;
    EXPECT_NEAR(d.x(), 50 + b, 1e-3) << c.t;
    // The drop is 100 t squared. At t = 2 that is 400 units, and the spin is 800 degrees, which
    // turnDiff compares as 80.
    EXPECT_NEAR(d.y(), 30 + a - c.drop, 1e-3) << c.t;
    EXPECT_NEAR(d.z(), 111, 1e-4) << c.t;  // the anchor's z is not jittered
    EXPECT_NEAR(turnDiff(d.turn(), c.spin), 0, 1e-3) << c.t;
    // Scale 0.5 is read from the length of the x axis, which does not depend on the spin.
    EXPECT_NEAR(std::hypot(d.m[0], d.m[1]), 0.5, 1e-6);
  }
  // Counts from the last reseed, so one ladybird takes exactly two values.
  EXPECT_EQ(randCallsSince(5), 2);
}

TEST_F(GardenScene, BeetleSwingsOutOnASpiral) {
  for (float t : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.4f}) {
    kelvra::randState = 8;
    const std::vector<int> v = randValues(8, 2);
    Replay r = record([&] { garden::drawBeetle(garden::escarabajo, -20, 10, 0, t, 2.4f); });
    const Draw d = r.draws.at(0);
    // q is t squared in double. At t = 1 the heading is 150 degrees, which gives dx = 15 and dy of
    // about 25.98 from the anchor.
    const double q = double(t) * t, heading = 150 * q * kPi / 180;
    // The first value jitters y and the second x, as for the ladybird.
    const double ax = -20 + v[1] % 2, ay = 10 + v[0] % 2;
    // Distance 30 q from the jittered anchor, along a direction that turns
    // by 150 q degrees; the sprite lies across its path.
    EXPECT_NEAR(std::hypot(d.x() - ax, d.y() - ay), 30 * q, 1e-3) << t;
    EXPECT_NEAR(d.x() - ax, 30 * q * std::sin(heading), 1e-3) << t;
    EXPECT_NEAR(d.y() - ay, -30 * q * std::cos(heading), 1e-3) << t;
    // The beetle faces 90 degrees behind its heading: -90 at t = 0 and 60 at t = 1.
    EXPECT_NEAR(turnDiff(d.turn(), 150 * q - 90), 0, 1e-3) << t;
    EXPECT_NEAR(d.z(), 111, 1e-4);
  }
  EXPECT_EQ(randCallsSince(8), 2);
}

TEST_F(GardenScene, GreenBugHopsOncePerWindowWhileApproaching) {
  struct Case {
    int window;
    float fraction;
    double rise;
  };
  // Back at the anchor's height at t = L, where the single-precision pi
  // leaves a sine of about -9e-8.
  for (Case c : {Case{4, 0.0f, 0}, Case{4, 0.5f, 150}, Case{4, 1.0f, 0}, Case{10, 1.0f, 0}, Case{13, 1.0f, 0},
                 Case{14, 0.25f, 150 * std::sqrt(0.5)}}) {
    // t is a fraction of this window's own length, since the hop lasts a full window.
    const float L = windowLength(c.window), t = c.fraction * L;
    kelvra::randState = 21;
    const std::vector<int> v = randValues(21, 3);
    // Anchor z is 0.5 and the length is L; the z, y and x jitter take the three values in that
    // order.
    Replay r = record([&] { garden::drawGreenBug(garden::bichoverde, 80, -80, 0.5f, t, L); });
    const Draw d = r.draws.at(0);
    SCOPED_TRACE(std::to_string(c.window) + " at " + std::to_string(c.fraction));
    EXPECT_NEAR(d.x(), 80 + v[2] % 2, 1e-4);
    // The rise follows 150 sin(pi t / L): 150 at mid-window, about 106 at a quarter, and 0 at both
    // ends within the 1e-3 tolerance.
    EXPECT_NEAR(d.y(), -80 + v[1] % 2 + c.rise, 1e-3);
    // The bug approaches at 20 units per second of window time from 123 ahead.
    EXPECT_NEAR(d.z(), 0.5 + v[0] % 2 - 20.0 * t + 123, 1e-4);
    EXPECT_NEAR(d.m[0], 0.5, 1e-6);
  }
  EXPECT_EQ(randCallsSince(21), 3);
}

// The square is taken in double precision and narrowed once; squaring in
// float rounds twice and lands an ulp off for many t (0.1 gives -1.00000012
// instead of -1 for the ladybird's drop). The hop's pi is the float
// 3.1415927, so at t = L the bug is 1.3e-5 below its anchor, not exactly on it.
TEST_F(GardenScene, MotionArgumentsKeepTheirPrecision) {
  for (float t : {0.1f, 0.2f, 0.3f, 0.7f, 1.1f, 1.3f, 1.7f, 2.3f}) {
    // The reference square is taken in double and narrowed once, so it must match the scene's
    // argument bit for bit under EXPECT_EQ.
    const double q = double(t) * double(t);
    GlRecorder rec;
    garden::drawLadybird(garden::mariquita, 0, 0, 0, t, 2.4f);
    // The motion is read from the second glTranslatef and the first glRotatef of each call.
    EXPECT_EQ(rec.named("glTranslatef").at(1).args[1], static_cast<float>(-100 * q)) << t;
    EXPECT_EQ(rec.named("glRotatef").at(0).args[0], static_cast<float>(200 * q)) << t;
    rec.clear();
    garden::drawBeetle(garden::escarabajo, 0, 0, 0, t, 2.4f);
    EXPECT_EQ(rec.named("glRotatef").at(0).args[0], static_cast<float>(150 * q)) << t;
    EXPECT_EQ(rec.named("glTranslatef").at(1).args[1], static_cast<float>(-30 * q)) << t;
  }
  for (int window : {4, 10, 14}) {
    const float L = windowLength(window);
    GlRecorder rec;
    garden::drawGreenBug(garden::bichoverde, 0, 0, 0, L, L);
    // Read back as double so it can be compared exactly with the float reference.
    const double rise = rec.named("glTranslatef").at(1).args[1];
    EXPECT_EQ(rise, static_cast<float>(150 * std::sin(double(3.1415927f)))) << window;
    EXPECT_NEAR(rise, -1.3e-5, 1e-6) << window;
  }
}

TEST_F(GardenScene, FigureFrameFromWindowTime) {
  struct Case {
    float t;
    const char* image;  // nullptr: nothing drawn
  };
  // The frame changes every 0.6 of window time: the first four steps show TheOne1 to TheOne4, and
  // the fifth step onward shows nothing.
  const Case cases[] = {
      {0.0f, "TheOne1"},
      {std::nextafter(0.6f, 0.0f), "TheOne1"},
      {0.6f, "TheOne2"},  // 0.6f lies just above 0.6
      {1.2f, "TheOne3"},
      {1.8f, "TheOne3"},  // 1.8f lies just below 1.8
      {std::nextafter(1.8f, 2.0f), "TheOne4"},
      {std::nextafter(2.4f, 0.0f), "TheOne4"},
      {2.4f, nullptr},                                          // 2.4000001: index 4
      {gardenWindowTimes[11] - gardenWindowTimes[10], nullptr}, // a window's length above 2.4
      {gardenWindowTimes[12] - gardenWindowTimes[11], "TheOne4"},  // one below it
      {3.0f, nullptr},
      {-0.5f, "TheOne1"},  // truncation toward zero
      {-1.0f, nullptr},
      {NAN, nullptr},
  };
  for (const Case& c : cases) {
    // Anchor (-10, 0, 0): the figure keeps its x and sits at z 111.
    Replay r = record([&] { garden::drawTheOne(-10, 0, 0, c.t); });
    if (!c.image) {
      EXPECT_TRUE(r.draws.empty()) << c.t;
      continue;
    }
    ASSERT_EQ(r.draws.size(), 1u) << c.t;
    EXPECT_EQ(r.draws[0].image, c.image) << c.t;
    EXPECT_NEAR(r.draws[0].x(), -10, 1e-6);
    EXPECT_NEAR(r.draws[0].z(), 111, 1e-6);
  }
  // The figure draws no values, so the generator still stands at SetUp's seed 1.
  EXPECT_EQ(randCallsSince(1), 0);
}

TEST_F(GardenScene, MovingSpritesKeepTheMatrixAndSwitches) {
  // One call of each single-sprite routine, with arbitrary arguments.
  const std::vector<std::function<void()>> routines = {
      [] { garden::drawFly(garden::mosca, 1, 2, 3); },
      [] { garden::drawLadybird(garden::mariquita, 1, 2, 3, 1.5f, 2.4f); },
      [] { garden::drawBeetle(garden::escarabajo, 1, 2, 3, 1.5f, 2.4f); },
      [] { garden::drawGreenBug(garden::bichoverde, 1, 2, 3, 1.5f, 2.4f); },
      [] { garden::drawTheOne(1, 2, 3, 1.5f); },
  };
  for (size_t i = 0; i < routines.size(); ++i) {
    GlRecorder rec;
    routines[i]();
    int depth = 0;
    // Depth rises on each push and falls on each pop. It must end at zero, with a push first and a
    // pop last, and no switch may change, so each sprite leaves the matrix and its composition's
    // switches as it found them.
    for (const auto& c : rec.calls()) {
      depth += c.name == "glPushMatrix";
      depth -= c.name == "glPopMatrix";
      EXPECT_NE(c.name, "glEnable") << i;
      EXPECT_NE(c.name, "glDisable") << i;
    }
    EXPECT_EQ(depth, 0) << i;
    EXPECT_EQ(rec.calls().front().name, "glPushMatrix") << i;
    EXPECT_EQ(rec.calls().back().name, "glPopMatrix") << i;
  }
}

}  // namespace
