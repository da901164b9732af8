// The robot comic: panel choice, what each panel draws and where, the
// robot's walk poses, the hero's aura, and the GL switches that carry from
// one panel into the next. Runs on the recording GL with small fixture art.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/fake_platform.h"
#include "platform/gl_recorder.h"
#include "platform/win.h"
#include "render/sprite.h"
#include "scenes/comic/comic.h"
#include "scenes/comic/comic_internal.h"
#include "platform/rand.h"
#include "tests/scenes/scene_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Written out here rather than taken from the scene, so that a wrong path
// or order in the scene fails the load.
const char* const kPaths[kComicImageCount] = {
    "textures/tembrik/cuerporobot.tga",
    "textures/tembrik/cabezarobot.tga",
    "textures/tembrik/brazo1.tga",
    "textures/tembrik/brazo2.tga",
    "textures/tembrik/piernas.tga",
    "textures/tembrik/ciudad.tga",
    "textures/tembrik/heroe.tga",
    "textures/tembrik/aura.pcx",
    "textures/tembrik/bocadillos/bocadillo1.tga",
    "textures/tembrik/bocadillos/bocadillo2.tga",
    "textures/tembrik/bocadillos/bocadillo3.tga",
    "textures/tembrik/bocadillos/bocadillo4.tga",
    "textures/tembrik/bocadillos/bocadillo5.tga",
    "textures/tembrik/bocadillos/bocadillo6.tga",
    "textures/tembrik/bocadillos/bocadillo7.tga",
    "textures/tembrik/subtitles/subtitulo1.tga",
    "textures/tembrik/subtitles/subtitulo2.tga",
    "textures/tembrik/subtitles/subtitulo3.tga",
    "textures/tembrik/subtitles/subtitulo4.tga",
    "textures/tembrik/subtitles/subtitulo5.tga",
    "textures/tembrik/subtitles/subtitulo6.tga",
    "textures/tembrik/subtitles/subtitulo7.tga",
    "textures/tembrik/segundos.pcx",
};

// Copies the path table into a vector for writeSceneArchive.
std::vector<std::string> comicPaths() { return {std::begin(kPaths), std::end(kPaths)}; }

// Every fixture picture is the same square, so a quad's width tells its scale.
constexpr int kSide = 16;
// Ignores the path: every fixture picture is a kSide square.
scenetest::ImageSize comicSize(const std::string&) { return {kSide, kSide}; }

// One quad as it was drawn: which image, where its centre landed in world
// space, and the switches that were on.
struct Draw {
  // Index, in the whole recording, of the call that drew the quad; since() filters on it.
  size_t callIndex;
  std::string image;
  float alpha;
  float x, y, z;
  float scaleX;  // world width per image pixel
  bool texture, blend, alphaTest;
};

// The quads of a recording with the enables followed from its first call.
std::vector<Draw> drawsOf(const std::vector<GlCall>& calls) {
  // The quads found by the scene helper, named from the image ids the comic loaded.
  auto quads = scenetest::drawsOf(calls, scenetest::StartState{0},
                                  scenetest::pathsOf(comic::imageIds, kComicImageCount));
  std::vector<Draw> out;
  // Switches seen so far; one that is never enabled or disabled in the recording reads as off.
  std::map<GLenum, bool> on;
  size_t next = 0;
  // Walks the calls and the quads together and stops once every quad has been matched.
  for (size_t i = 0; i < calls.size() && next < quads.size(); ++i) {
    const GlCall& c = calls[i];
    if (c.name == "glEnable") on[static_cast<GLenum>(c.args[0])] = true;
    if (c.name == "glDisable") on[static_cast<GLenum>(c.args[0])] = false;
    // Calls that are not the next quad's draw only update the switches.
    if (quads[next].callIndex != i) continue;
    const scenetest::Draw& q = quads[next++];
    float x = 0, y = 0, z = 0;
    // The centre is the mean of the four world corners.
    for (const auto& corner : q.world) x += corner[0] / 4, y += corner[1] / 4, z += corner[2] / 4;
    // World width over kSide: a 16-pixel picture drawn 8 units wide gives 0.5.
    out.push_back({i, scenetest::baseName(q.image), q.alpha, x, y, z, (q.maxX() - q.minX()) / kSide,
                   on[GL_TEXTURE_2D], on[GL_BLEND], on[GL_ALPHA_TEST]});
  }
  return out;
}

std::string imageList(const std::vector<Draw>& draws) {
  std::string s;
  // Space-separated names in draw order, the form that the expected lists use.
  for (const Draw& d : draws) s += (s.empty() ? "" : " ") + d.image;
  return s;
}

// First draw of the image, or nullptr; for "heroe", which is drawn twice, this is the solid draw
// before the aura.
const Draw* find(const std::vector<Draw>& draws, const std::string& image) {
  for (const Draw& d : draws)
    if (d.image == image) return &d;
  return nullptr;
}

// Counts the generator steps from one state to the other, with 1000 passed as the search bound.
int randCallsBetween(uint32_t before, uint32_t after) { return scenetest::drawsBetween(before, after, 1000); }

// ---- Fixture -----------------------------------------------------------------

class ComicTest : public ::testing::Test {
 protected:
  // The images are decoded once per process: the image table never gives
  // slots back. The archive is only needed while loading.
  static void SetUpTestSuite() {
    // Each parameterised subclass below is a suite of its own and runs this again, so loaded_
    // keeps comicLoad to one call per process.
    if (loaded_) return;
    TempDir dir;
    std::string archive = dir.file("data.dat");
    scenetest::writeSceneArchive(archive, comicPaths(), comicSize);
    archiveFileName = archive.c_str();
    ASSERT_EQ(openArchive(), 0);
    // The load is checked against this: the 23 images must take consecutive slots starting here.
    firstId_ = imageCount;
    comicLoad();
    // The archive string and the directory end with this scope, so archiveFileName is pointed at a
    // string literal rather than at their storage.
    archiveFileName = "data.dat";
    loaded_ = true;
  }

  void SetUp() override {
    setPlatform(&fake_);
    lastBoundTexture = -1;
    // A fixed generator state for every test; the tests that count rand calls set their own.
    kelvra::randState = 1;
    // A new recorder before comicStart, so start's calls open the recording and nothing from an
    // earlier test is in it.
    rec_ = std::make_unique<GlRecorder>();
    comicStart();
  }

  void TearDown() override {
    // The recorder is dropped before the platform is cleared.
    rec_.reset();
    setPlatform(nullptr);
  }

  // Runs one frame with the clock set to t; returns its draws.
  std::vector<Draw> frameAt(float t) {
    // The clock is set directly, and the frame runs with a zero delta.
    comicTime = t;
    return frame(0.0f);
  }
  std::vector<Draw> frame(float delta) {
    // Marks where this frame's calls begin, for frameCalls and since.
    frameStart_ = rec_->calls().size();
    comicFrame(delta);
    return since(frameStart_);
  }
  std::vector<GlCall> frameCalls() const {
    return {rec_->calls().begin() + static_cast<long>(frameStart_), rec_->calls().end()};
  }
  // Draws recorded from call `first` on, with the switches of everything before.
  std::vector<Draw> since(size_t first) const {
    std::vector<Draw> out;
    // drawsOf runs over the whole recording, so switches set by earlier frames apply to this
    // frame's draws.
    for (const Draw& d : drawsOf(rec_->calls()))
      if (d.callIndex >= first) out.push_back(d);
    return out;
  }
  // Where a picture drawn next would land: shows what a routine left on the
  // modelview matrix.
  Draw probe() {
    size_t first = rec_->calls().size();
    // Draws the body picture with no turn, alpha 1 and depth 0, so its centre and width show the
    // translation and scale left on the modelview; with no scale it spans one unit per pixel.
    drawSprite(&comic::cuerporobot, 1, 0, 0, 0, 0, 1, 0, 1, 0);
    // at(0) throws if the probe drew nothing.
    return since(first).at(0);
  }
  // Forgets the calls so far and starts from a bare modelview, for drawing
  // routines called on their own.
  void bareModelview() {
    // Clearing the recording and loading the identity gives a known matrix before drawRobot or
    // drawHero is called on its own.
    rec_->clear();
    qgl.glMatrixMode(GL_MODELVIEW);
    qgl.glLoadIdentity();
  }

  // Start time of panel i.
  static float P(int i) { return comicPanelTimes[i]; }

  static bool loaded_;
  static int firstId_;
  FakePlatform fake_;
  std::unique_ptr<GlRecorder> rec_;
  size_t frameStart_ = 0;
};

bool ComicTest::loaded_ = false;
int ComicTest::firstId_ = 0;

// The robot's five draws in the order it makes them; the pose test reads the limb transforms in
// this same order.
const char* const kRobot = "cabezarobot brazo2 cuerporobot piernas brazo1";
// Solid hero, aura, then solid hero again.
const char* const kHero = "heroe aura heroe";

std::string join(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += (s.empty() ? "" : " ") + p;
  return s;
}

// ---- Load and start ----------------------------------------------------------

TEST_F(ComicTest, LoadsTheTwentyThreeImagesInOrderWithConsecutiveIds) {
  // The ids follow firstId_ one by one, and each slot holds the path at the same index.
  for (int i = 0; i < kComicImageCount; ++i) {
    EXPECT_EQ(comic::imageIds[i], firstId_ + i) << i;
    EXPECT_STREQ(imageTable[comic::imageIds[i]]->name, kPaths[i]) << i;
  }
}

// comicStart's calls: the viewport first, one texture per image, additive blending weighted by
// source alpha, an alpha test passing values below 0.35, a 90 degree perspective from 4 to 4096,
// the sky clear colour, and blending switched off last with the depth test never on.
TEST_F(ComicTest, StartSetsViewportBlendAlphaTestProjectionAndSkyColour) {
  const auto& calls = rec_->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().text, "glViewport(0, 0, 800, 600)");
  EXPECT_EQ(rec_->count("glGenTextures"), static_cast<size_t>(kComicImageCount));
  auto blend = rec_->named("glBlendFunc");
  ASSERT_EQ(blend.size(), 1u);
  EXPECT_EQ(blend[0].text, "glBlendFunc(GL_SRC_ALPHA, GL_ONE)");
  auto alpha = rec_->named("glAlphaFunc");
  ASSERT_EQ(alpha.size(), 1u);
  EXPECT_EQ(alpha[0].args[0], GL_LESS);
  EXPECT_FLOAT_EQ(alpha[0].args[1], 0.35f);
  auto persp = rec_->named("gluPerspective");
  ASSERT_EQ(persp.size(), 1u);
  EXPECT_EQ(persp[0].args, (std::vector<double>{90.0, 1.3333334f, 4.0, 4096.0}));
  auto clear = rec_->named("glClearColor");
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_EQ(clear[0].args, (std::vector<double>{0.0, 0.3f, 0.5, 1.0}));
  EXPECT_EQ(calls.back().text, "glDisable(GL_BLEND)");
  EXPECT_FALSE(rec_->enabled(GL_DEPTH_TEST));
}

// ---- Panel choice --------------------------------------------------------------

struct BoundaryCase {
  const char* what;
  int entry;        // comicPanelTimes index the time is taken from
  float offset;     // 0: exactly the entry; -1: the float just below it
  int panel;        // -1: no panel
};
std::ostream& operator<<(std::ostream& o, const BoundaryCase& c) { return o << c.what; }

class ComicBoundaryTest : public ComicTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(ComicBoundaryTest, PanelAtTime) {
  const BoundaryCase& c = GetParam();
  float t = comicPanelTimes[c.entry];
  // nextafter toward -1000 gives the largest float below the entry, the last moment of the panel
  // before it.
  if (c.offset < 0) t = std::nextafter(t, -1000.0f);
  else t += c.offset;
  EXPECT_EQ(comic::panelAt(t), c.panel) << c.what << " t=" << t;
}

// Panels are half-open ranges [P(i), P(i+1)) except at two entries: exactly P9 is still panel 8,
// and from P12 on the scene stays in panel 11. Times before P0 give -1.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, ComicBoundaryTest,
    ::testing::Values(BoundaryCase{"before the first panel", 0, -1, -1}, BoundaryCase{"start", 0, 0, 0},
                      BoundaryCase{"P1", 1, 0, 1}, BoundaryCase{"below P1", 1, -1, 0}, BoundaryCase{"P2", 2, 0, 2},
                      BoundaryCase{"P3", 3, 0, 3}, BoundaryCase{"below P3", 3, -1, 2}, BoundaryCase{"P4", 4, 0, 4},
                      BoundaryCase{"P5", 5, 0, 5}, BoundaryCase{"P6", 6, 0, 6}, BoundaryCase{"P7", 7, 0, 7},
                      BoundaryCase{"P8", 8, 0, 8}, BoundaryCase{"below P8", 8, -1, 7},
                      BoundaryCase{"P9 is still panel 8", 9, 0, 8}, BoundaryCase{"below P9", 9, -1, 8},
                      BoundaryCase{"just after P9", 9, 0.001f, 9}, BoundaryCase{"P10", 10, 0, 10},
                      BoundaryCase{"below P10", 10, -1, 9}, BoundaryCase{"P11", 11, 0, 11},
                      BoundaryCase{"below P11", 11, -1, 10}, BoundaryCase{"P12 stays in 11", 12, 0, 11},
                      BoundaryCase{"scene end", 12, 0.1f, 11}, BoundaryCase{"long after", 12, 1000.0f, 11}));

// With no panel, only the clear and one buffer swap happen.
TEST_F(ComicTest, FrameBeforeTheFirstPanelOnlyClears) {
  auto draws = frameAt(-0.5f);
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(fake_.swaps, 1);
}

// ---- What each panel draws -------------------------------------------------------

struct PanelCase {
  int panel;
  std::string images;
  int rands;
  float bubbleX, captionX;  // relative to the robot; NaN when not a talking panel
};
std::ostream& operator<<(std::ostream& o, const PanelCase& c) { return o << "panel " << c.panel; }

// NaN marks panels without a bubble and caption; it is tested with isnan because NaN never
// compares equal.
const float kNone = std::nanf("");

class ComicPanelTest : public ComicTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(ComicPanelTest, DrawsItsPicturesAndDrawsRandOnlyForTheHero) {
  const PanelCase& c = GetParam();
  // A known state, so randCallsBetween can count the rand calls made by the frame.
  kelvra::randState = 12345;
  auto draws = frameAt(P(c.panel) + 1.0f);
  EXPECT_EQ(imageList(draws), c.images);
  EXPECT_EQ(randCallsBetween(12345, kelvra::randState), c.rands);
  EXPECT_EQ(fake_.swaps, 1);
  // Panels without talking stop here.
  if (std::isnan(c.bubbleX)) return;
  // Bubble and caption hang off the robot's translation (40, -18, 100).
  ASSERT_GE(draws.size(), 2u);
  // The bubble and the caption are the frame's last two draws.
  const Draw& bubble = draws[draws.size() - 2];
  const Draw& caption = draws.back();
  // The bubble sits at the robot plus (bubbleX, 55, -40) at a fifth of a unit per pixel, and the
  // caption at the robot plus (captionX, -40, -40) at half a unit per pixel.
  EXPECT_FLOAT_EQ(bubble.x, 40 + c.bubbleX);
  EXPECT_FLOAT_EQ(bubble.y, -18 + 55);
  EXPECT_FLOAT_EQ(bubble.z, 100 - 40);
  EXPECT_NEAR(bubble.scaleX, 0.2f, 1e-5);
  EXPECT_FLOAT_EQ(caption.x, 40 + c.captionX);
  EXPECT_FLOAT_EQ(caption.y, -18 - 40);
  EXPECT_FLOAT_EQ(caption.z, 100 - 40);
  EXPECT_NEAR(caption.scaleX, 0.5f, 1e-5);
}

const std::string kCityRobot = join({"ciudad", kRobot});
const std::string kCityRobotHero = join({"ciudad", kRobot, kHero});

// City and robot come first in every story panel; the hero, with its one rand, appears from panel
// 3 on; panel 7 draws only the interlude picture and calls no rand; panel 11 shows the sixth
// bubble again.
INSTANTIATE_TEST_SUITE_P(
    Panels, ComicPanelTest,
    ::testing::Values(PanelCase{0, kCityRobot, 0, kNone, kNone}, PanelCase{1, kCityRobot, 0, kNone, kNone},
                      PanelCase{2, join({kCityRobot, "bocadillo1 subtitulo1"}), 0, -30, -40},
                      PanelCase{3, kCityRobotHero, 1, kNone, kNone},
                      PanelCase{4, join({kCityRobotHero, "bocadillo2 subtitulo2"}), 1, -85, -40},
                      PanelCase{5, join({kCityRobotHero, "bocadillo3 subtitulo3"}), 1, -30, -40},
                      PanelCase{6, join({kCityRobotHero, "bocadillo4 subtitulo4"}), 1, -85, -40},
                      PanelCase{7, "segundos", 0, kNone, kNone},
                      PanelCase{8, join({kCityRobotHero, "bocadillo5 subtitulo5"}), 1, -30, -40},
                      PanelCase{9, join({kCityRobotHero, "bocadillo6 subtitulo6"}), 1, -85, -40},
                      PanelCase{10, join({kCityRobotHero, "bocadillo7 subtitulo7"}), 1, -40, -30},
                      PanelCase{11, join({kCityRobotHero, "bocadillo6 subtitulo6"}), 1, -85, -40}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return "Panel" + std::to_string(info.param.panel); });

// ---- The robot -------------------------------------------------------------------

struct MotionCase {
  int panel;
  float lt;
  float robotX;
  float headY;  // the head's offset above the robot's origin
};
std::ostream& operator<<(std::ostream& o, const MotionCase& c) { return o << "panel " << c.panel << " lt " << c.lt; }

class ComicMotionTest : public ComicTest, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(ComicMotionTest, RobotWalksInThenLiftsItsHead) {
  const MotionCase& c = GetParam();
  auto draws = frameAt(P(c.panel) + c.lt);
  const Draw* body = find(draws, "cuerporobot");
  const Draw* head = find(draws, "cabezarobot");
  ASSERT_TRUE(body && head) << imageList(draws);
  EXPECT_NEAR(body->x, c.robotX, 1e-3) << "panel " << c.panel << " lt=" << c.lt;
  EXPECT_FLOAT_EQ(body->y, -18);
  EXPECT_FLOAT_EQ(body->z, 100);
  // The head keeps the body's x and sits the given offset above it.
  EXPECT_NEAR(head->y - body->y, c.headY, 1e-4) << "panel " << c.panel << " lt=" << c.lt;
  EXPECT_FLOAT_EQ(head->x, body->x);
}

INSTANTIATE_TEST_SUITE_P(Walk, ComicMotionTest,
                         ::testing::Values(MotionCase{0, 0.0f, 200, 37}, MotionCase{0, 0.6f, 160, 37},
                                           MotionCase{0, 1.2f, 120, 37}, MotionCase{0, 1.8f, 80, 37},
                                           MotionCase{1, 0.0f, 40, 37}, MotionCase{1, 1.2f, 40, 41},
                                           MotionCase{1, 1.8f, 40, 43}, MotionCase{3, 0.8f, 40, 45},
                                           MotionCase{11, 0.6f, 40, 45}));

// The transforms between a limb's push and its draw, written compactly.
std::vector<std::string> limbTransforms(const std::vector<GlCall>& calls) {
  // One string per top-level push, holding the translate, rotate and scale calls met after it,
  // written as "T(x,y,z)", "R(a,x,y,z)" and "S(x,y,z)".
  std::vector<std::string> parts;
  int depth = 0;
  bool collecting = false;
  for (const GlCall& c : calls) {
    if (c.name == "glPushMatrix") {
      // Only a push at depth 0 starts a new entry; pushes inside drawSprite are nested and add
      // none.
      if (depth++ == 0) {
        parts.emplace_back();
        collecting = true;
      }
    } else if (c.name == "glPopMatrix") {
      --depth;
    } else if (c.name == "glColor4f") {
      collecting = false;  // drawSprite begins
    } else if (collecting && (c.name == "glTranslatef" || c.name == "glRotatef" || c.name == "glScalef")) {
      // The third letter of the name: "glTranslatef" gives "T".
      std::string op = c.name.substr(2, 1) + "(";
      for (size_t i = 0; i < c.args.size(); ++i) {
        char buf[32];
        // %g prints the recorded doubles in short form: 0.7f, stored as 0.699999988..., comes out
        // as "0.7".
        std::snprintf(buf, sizeof buf, "%s%g", i ? "," : "", c.args[i]);
        op += buf;
      }
      parts.back() += (parts.back().empty() ? "" : " ") + op + ")";
    }
  }
  return parts;
}

struct PoseCase {
  const char* what;
  float walkTime;
  const char* arm2;
  const char* legs;
  const char* arm1;
};
std::ostream& operator<<(std::ostream& o, const PoseCase& c) { return o << c.what; }

// The 45 is the head height passed as drawRobot's last argument.
const char* const kHead = "T(0,45,0) S(0.7,0.7,1)";
const char* const kBody = "S(0.5,0.5,1)";
// The still pose: a plain translate and scale for arm2, legs and arm1.
const char* const kStill[3] = {"T(-60,-5,0) S(0.7,0.7,1)", "T(-12,-60,0) S(0.5,0.5,1)", "T(55,-15,0) S(0.7,0.7,1)"};
// The walking poses differ from the still one by a ±10 degree turn about z and a small shift, with
// the signs swapped between pose 0 and pose 1.
const char* const kPose0[3] = {"T(-60,-5,0) R(-10,0,0,1) T(-3,0,0) S(0.7,0.7,1)",
                               "R(10,0,0,1) T(-12,-60,0) S(0.5,0.5,1)",
                               "R(-10,0,0,1) T(-3,8,0) T(55,-15,0) S(0.7,0.7,1)"};
const char* const kPose1[3] = {"T(-60,-5,0) R(10,0,0,1) T(0,-10,0) S(0.7,0.7,1)",
                               "R(-10,0,0,1) T(-12,-60,0) S(0.5,0.5,1)",
                               "R(10,0,0,1) T(0,-10,0) T(55,-15,0) S(0.7,0.7,1)"};

PoseCase pose(const char* what, float walkTime, const char* const* p) { return {what, walkTime, p[0], p[1], p[2]}; }

class ComicPoseTest : public ComicTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(ComicPoseTest, LimbsTakeThePoseOfTheWalkPhase) {
  const PoseCase& c = GetParam();
  bareModelview();
  // The robot is drawn at the origin with head height 45.
  comic::drawRobot(0, 0, 0, c.walkTime, 45);
  auto draws = since(0);
  EXPECT_EQ(imageList(draws), kRobot);
  auto parts = limbTransforms(rec_->calls());
  ASSERT_EQ(parts.size(), 5u) << c.what;
  EXPECT_EQ(parts[0], kHead) << c.what;
  EXPECT_EQ(parts[1], c.arm2) << c.what;
  EXPECT_EQ(parts[2], kBody) << c.what;
  EXPECT_EQ(parts[3], c.legs) << c.what;
  EXPECT_EQ(parts[4], c.arm1) << c.what;
}

// The cases fit alternation by eighths: pose 0 when floor(walkTime / 0.125) is even, pose 1 when
// it is odd, so 0.2 gives 1 and pose 1, while 2.3 gives 18 and pose 0; only -1 gives the still
// pose, and -0.5 walks.
INSTANTIATE_TEST_SUITE_P(Poses, ComicPoseTest,
                         ::testing::Values(pose("still", -1.0f, kStill), pose("start", 0.0f, kPose0),
                                           pose("first eighth", 0.1f, kPose0), pose("second eighth", 0.125f, kPose1),
                                           pose("inside the second eighth", 0.2f, kPose1),
                                           pose("third eighth", 0.25f, kPose0), pose("fourth eighth", 0.375f, kPose1),
                                           pose("later", 2.3f, kPose0),
                                           pose("negative but not the still marker", -0.5f, kPose0),
                                           pose("a huge clock", 1e10f, kPose0)));

// drawRobot leaves its translation but no scale on the matrix: the probe lands on (40, -18, 100)
// at one unit per pixel.
TEST_F(ComicTest, RobotTranslationStaysOnTheMatrix) {
  bareModelview();
  comic::drawRobot(40, -18, 100, -1, 45);
  Draw next = probe();
  EXPECT_FLOAT_EQ(next.x, 40);
  EXPECT_FLOAT_EQ(next.y, -18);
  EXPECT_FLOAT_EQ(next.z, 100);
  EXPECT_NEAR(next.scaleX, 1, 1e-5);
}

// ---- The hero --------------------------------------------------------------------

struct AuraCase {
  int r;
  float alpha;
};
std::ostream& operator<<(std::ostream& o, const AuraCase& c) { return o << "rand mod 6 = " << c.r; }

class ComicAuraTest : public ComicTest, public ::testing::WithParamInterface<AuraCase> {};

TEST_P(ComicAuraTest, AuraAlphaFollowsOneRandPerHero) {
  const AuraCase& c = GetParam();
  // A generator state whose next value is c.r modulo 6.
  uint32_t state = 1;
  // Steps the generator until the value it produces next, bits 16 to 30 of the new state, leaves
  // c.r when divided by 6; the state before that step is then set, so drawHero's single rand
  // yields it.
  for (;;) {
    uint32_t next = scenetest::lcgStep(state);
    if (((next >> 16) & 0x7FFF) % 6 == static_cast<uint32_t>(c.r)) break;
    state = next;
  }
  kelvra::randState = state;
  bareModelview();
  comic::drawHero(0, 0, 0);
  EXPECT_EQ(randCallsBetween(state, kelvra::randState), 1);
  auto draws = since(0);
  ASSERT_EQ(imageList(draws), kHero);
  // The aura's alpha is 0.5 + 0.1 * (rand mod 6): 0 gives 0.5 and 5 gives 1.0.
  EXPECT_FLOAT_EQ(draws[1].alpha, c.alpha);
  EXPECT_FLOAT_EQ(draws[0].alpha, 1.0f);
  EXPECT_FLOAT_EQ(draws[2].alpha, 1.0f);
  // Solid hero, glow added on top without the alpha test, solid hero again.
  EXPECT_TRUE(draws[0].alphaTest);
  EXPECT_TRUE(draws[1].blend);
  EXPECT_FALSE(draws[1].alphaTest);
  EXPECT_FALSE(draws[2].blend);
  EXPECT_TRUE(draws[2].alphaTest);
  // The aura is drawn at 0.7 and the hero at 0.5, both under the hero's own 1.2 scale that the
  // descent probe shows.
  EXPECT_NEAR(draws[1].scaleX, 1.2f * 0.7f, 1e-5);
  EXPECT_NEAR(draws[0].scaleX, 1.2f * 0.5f, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Alphas, ComicAuraTest,
                         ::testing::Values(AuraCase{0, 0.5f}, AuraCase{1, 0.6f}, AuraCase{2, 0.7f}, AuraCase{3, 0.8f},
                                           AuraCase{4, 0.9f}, AuraCase{5, 1.0f}));

struct DescentCase {
  float lt;
  float heroY;
};
std::ostream& operator<<(std::ostream& o, const DescentCase& c) { return o << "lt " << c.lt; }

class ComicDescentTest : public ComicTest, public ::testing::WithParamInterface<DescentCase> {};

TEST_P(ComicDescentTest, HeroFliesDownAndItsTransformStaysOnTheMatrix) {
  const DescentCase& c = GetParam();
  auto draws = frameAt(P(3) + c.lt);
  const Draw* hero = find(draws, "heroe");
  ASSERT_NE(hero, nullptr);
  // Placed from the robot's origin (40, -18, 100); the sprite sits 50 deeper.
  EXPECT_FLOAT_EQ(hero->x, 40 - 190);
  // The cases fall by 107.5 every 0.6 s from 450, so 1.2 s gives 450 - 107.5 * 2 = 235.
  EXPECT_NEAR(hero->y, -18 + c.heroY, 1e-3);
  EXPECT_FLOAT_EQ(hero->z, 100 + 40 + 50);
  // The hero's translation and its 1.2 scale stay on the matrix after the frame, so the probe
  // lands at the hero's x and y, 40 deeper than the robot.
  Draw next = probe();
  EXPECT_NEAR(next.scaleX, 1.2f, 1e-5);
  EXPECT_FLOAT_EQ(next.x, 40 - 190);
  EXPECT_NEAR(next.y, -18 + c.heroY, 1e-3);
  EXPECT_FLOAT_EQ(next.z, 100 + 40);
}

INSTANTIATE_TEST_SUITE_P(Descent, ComicDescentTest,
                         ::testing::Values(DescentCase{0.0f, 450}, DescentCase{0.6f, 342.5f},
                                           DescentCase{1.2f, 235}, DescentCase{1.8f, 127.5f}));

TEST_F(ComicTest, TalkingHeroStandsOnTheRightOfTheScreen) {
  auto draws = frameAt(P(4) + 1.0f);
  const Draw* hero = find(draws, "heroe");
  ASSERT_NE(hero, nullptr);
  // The camera at z -10 looks toward +z, so world x below 0 shows right of
  // the centre: screen x = -x / (z + 10) in units of the half-height.
  EXPECT_FLOAT_EQ(hero->x, -150);
  EXPECT_FLOAT_EQ(hero->y, 2);
  float screenX = -hero->x / (hero->z + 10);
  // It must be right of the centre and below 1.3333334, the aspect ratio, which is the half-width
  // in these units under the 90 degree view set at start.
  EXPECT_GT(screenX, 0.3f);
  EXPECT_LT(screenX, 1.3333334f);
  // The push/pop around the hero leaves the robot's translation in place.
  EXPECT_FLOAT_EQ(probe().x, 40);
}

// ---- Switches that carry across panels ------------------------------------------

struct CaptionCase {
  int before;  // panel of the frame just before
  int panel;
};
std::ostream& operator<<(std::ostream& o, const CaptionCase& c) {
  return o << "panel " << c.panel << " after panel " << c.before;
}

class ComicCaptionTest : public ComicTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(ComicCaptionTest, CaptionIsOpaqueWithoutAlphaTestOrBlending) {
  const CaptionCase& c = GetParam();
  // A frame late in the previous panel sets the switches that this panel's first frame starts
  // from.
  frameAt(P(c.before) + 2.0f);
  auto draws = frameAt(P(c.panel) + 0.01f);
  ASSERT_GE(draws.size(), 2u);
  const Draw& bubble = draws[draws.size() - 2];
  const Draw& caption = draws.back();
  EXPECT_EQ(caption.image.substr(0, 9), "subtitulo");
  EXPECT_FALSE(caption.alphaTest);
  EXPECT_FALSE(caption.blend);
  EXPECT_TRUE(caption.texture);
  // The bubble is alpha tested without blending, while the caption is drawn with neither.
  EXPECT_TRUE(bubble.alphaTest);
  EXPECT_FALSE(bubble.blend);
  // The alpha test is back on for the next frame.
  EXPECT_TRUE(rec_->enabled(GL_ALPHA_TEST));
}

// The pairs include entries from panels without a caption (0, 3, 7) as well as from talking
// panels.
INSTANTIATE_TEST_SUITE_P(Captions, ComicCaptionTest,
                         ::testing::Values(CaptionCase{0, 2}, CaptionCase{3, 4}, CaptionCase{4, 5}, CaptionCase{5, 6},
                                           CaptionCase{7, 8}, CaptionCase{8, 9}, CaptionCase{9, 10},
                                           CaptionCase{10, 11}));

TEST_F(ComicTest, InterludeClearsToBlackTwiceThenRestoresTheSkyColour) {
  frameAt(P(6) + 1.0f);
  auto draws = frameAt(P(7) + 1.0f);
  std::vector<std::string> sequence;
  for (const GlCall& c : frameCalls())
    if (c.name == "glClear" || c.name == "glClearColor" || c.name == "glBegin") sequence.push_back(c.text);
  // The frame clears with the sky colour, switches to black, clears again, draws one quad and only
  // then restores the sky colour for later frames; 0.300000012 is 0.3f printed as a double.
  EXPECT_EQ(sequence, (std::vector<std::string>{"glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)",
                                                "glClearColor(0, 0, 0, 1)",
                                                "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)",
                                                "glBegin(GL_QUADS)", "glClearColor(0, 0.300000012, 0.5, 1)"}));
  ASSERT_EQ(imageList(draws), "segundos");
  EXPECT_TRUE(draws[0].blend);
  EXPECT_FALSE(draws[0].alphaTest);
  EXPECT_TRUE(draws[0].texture);
  EXPECT_FLOAT_EQ(draws[0].z, -40);
  EXPECT_NEAR(draws[0].scaleX, 0.5f, 1e-5);
  // Blending is left on when the interlude frame ends, so the first frame after it starts with
  // blending on.
  EXPECT_TRUE(rec_->enabled(GL_BLEND));
}

TEST_F(ComicTest, FirstFrameAfterTheInterludeDrawsCityAndRobotBlended) {
  frameAt(P(7) + 2.3f);
  auto first = frameAt(P(8) + 0.01f);
  ASSERT_EQ(imageList(first), join({kCityRobotHero, "bocadillo5 subtitulo5"}));
  // Indices 0 to 5 are the city and the five robot parts, all drawn while the interlude's blending
  // is still on.
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(first[i].blend) << first[i].image;
  EXPECT_TRUE(first[6].blend) << "the first hero draw comes before its own switches";
  // From the hero's own switches on, only the aura blends.
  for (size_t i = 7; i < first.size(); ++i)
    if (first[i].image != "aura") {
      EXPECT_FALSE(first[i].blend) << first[i].image;
    }

  // The next frame starts from those switches, so nothing but the aura blends.
  auto second = frameAt(P(8) + 0.03f);
  for (const Draw& d : second)
    if (d.image != "aura") {
      EXPECT_FALSE(d.blend) << d.image;
    }
}

TEST_F(ComicTest, FirstTalkingPanelLeavesTexturingAsItWas) {
  // Panel 2 switches on only the alpha test; texturing comes from panel 0.
  frameAt(0.5f);
  // Only the calls made after the panel 0 frame are searched.
  size_t mark = rec_->calls().size();
  frameAt(P(2) + 0.5f);
  for (size_t i = mark; i < rec_->calls().size(); ++i)
    EXPECT_NE(rec_->calls()[i].text, "glEnable(GL_TEXTURE_2D)");
  EXPECT_TRUE(rec_->enabled(GL_TEXTURE_2D));
}

}  // namespace
