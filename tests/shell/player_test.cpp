// Pause, seek and the demo's keys, with a scripted window system, audio
// library and scene table; and the frame drawn after a seek, call for call
// against the frame a capture draws at that time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "audio/music.h"
#include "capture/capture_platform.h"
#include "platform/fake_platform.h"
#include "platform/gl_recorder.h"
#include "platform/rand.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/player.h"
#include "shell/sequencer.h"
#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace {

constexpr uintptr_t kSpace = 0x20, kPageUp = 0x21, kPageDown = 0x22, kHome = 0x24, kLeft = 0x25, kRight = 0x27;
constexpr double kFrame = 1.0 / kSeekFps;

// A window system whose clock is a wall the test moves: every look at the
// message queue takes 10 ms, and each key arrives at the look it is set for.
// Each real swap is noted with where the demo then stands.
class KeyedPlatform : public FakePlatform {
 public:
  struct Shown {
    int look;
    int row;
    float sceneTime;
    double position;
  };
  int64_t wall = 0;  // milliseconds
  int looks = 0;
  std::vector<std::pair<int, uintptr_t>> keys;  // (look, key), in order
  std::vector<Shown> shown;

  KeyedPlatform() {
    modes = {DEVMODE{0, 16, 800, 600, 60}};
    frequency = 1000;
  }
  bool peekMessage(MSG* msg, bool remove) override {
    ++looks;
    wall += 10;
    if (!keys.empty() && keys.front().first <= looks) {
      *msg = MSG{nullptr, WM_KEYDOWN, keys.front().second, 0};
      if (remove) keys.erase(keys.begin());
      return true;
    }
    return FakePlatform::peekMessage(msg, remove);
  }
  void queryPerformanceCounter(int64_t* out) override { *out = wall; }
  bool swapBuffers(HDC dc) override {
    shown.push_back({looks, sceneIndex, sceneTime, demoPosition()});
    return FakePlatform::swapBuffers(dc);
  }
  // The first frame shown after the given look.
  const Shown* shownAfter(int look) const {
    for (const Shown& s : shown)
      if (s.look >= look) return &s;
    return nullptr;
  }
};

int resets = 0;
void noLoad() {}
void noStart() {}
void presentEveryFrame(float) { presentFrame(); }
void noRelease() {}
void countReset() { ++resets; }

// Six rows of two seconds: the demo is 12 s long.
void twoSecondRows(SceneEntry table[kSceneCount]) {
  for (int i = 0; i < kSceneCount; ++i) table[i] = {noLoad, noStart, presentEveryFrame, noRelease, 2.0f};
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setPlatform(&fake);
    setAudioLibrary(&audio);
    sceneTableWriter = twoSecondRows;
    sceneStateReset = countReset;
    resets = 0;
    sequencerReset();
    exitFlag = 0;
    demoOptions = DemoOptions{};
    std::string error;
    path = dir.file("data.dat");
    ASSERT_TRUE(writePack({{kMusicPath, {1, 2, 3, 4}}}, path, &error));
    archiveFileName = path.c_str();
  }
  void TearDown() override {
    setPlatform(nullptr);
    setAudioLibrary(nullptr);
    sceneTableWriter = writeSceneTable;
    sceneStateReset = nullptr;
    demoOptions = DemoOptions{};
    archiveFileName = "data.dat";
  }
  bool logged(const std::string& entry) const {
    for (const std::string& e : audio.log)
      if (e == entry) return true;
    return false;
  }
  TempDir dir;
  std::string path;
  KeyedPlatform fake;
  FakeAudio audio;
};

TEST_F(PlayerTest, PauseStopsPictureClockAndMusicAndPlayCarriesOnFromThere) {
  fake.keys = {{20, kSpace}, {60, kSpace}, {80, VK_ESCAPE}};
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 27);
  const KeyedPlatform::Shown* before = nullptr;
  for (const auto& s : fake.shown)
    if (s.look < 20) before = &s;
  const KeyedPlatform::Shown* after = fake.shownAfter(60);
  ASSERT_TRUE(before && after);
  // 400 ms of wall time passed while paused; the demo moved one look's
  // worth: the frame after the pause is the next frame of the demo.
  EXPECT_NEAR(after->position - before->position, 0.010, 0.0005);
  EXPECT_NEAR(after->sceneTime - before->sceneTime, 0.010f, 0.0005f);
  // Paused, the held picture is shown again and again; no scene frame runs.
  for (const auto& s : fake.shown)
    if (s.look > 20 && s.look < 60) {
      EXPECT_FLOAT_EQ(s.position, before->position);
    }
  EXPECT_TRUE(logged("pause 7"));
  EXPECT_TRUE(logged("resume 7"));
  EXPECT_FALSE(audio.paused);
  // Pausing does not move the music; nothing was sought.
  for (const std::string& e : audio.log) EXPECT_EQ(e.rfind("seek", 0), std::string::npos) << e;
}

TEST_F(PlayerTest, EscapeEndsAPausedDemo) {
  fake.keys = {{5, kSpace}, {9, VK_ESCAPE}};
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 27);
  EXPECT_TRUE(audio.paused);
}

TEST_F(PlayerTest, SeeksClampToTheDemoAndPagesLandOnSceneStarts) {
  // Before the first key each look plays 10 ms: at look 10 the demo stands
  // at 0.09 s.
  constexpr double kSceneStart = -1, kLastFrame = -2;
  struct Case {
    const char* what;
    std::vector<std::pair<int, uintptr_t>> keys;
    int checkAfter;   // the look after which the first frame is checked
    int row;          // of that frame
    double position;  // where it stands then (or kSceneStart, kLastFrame)
    int seeks;        // replays of the demo; -1: not counted
    int status;
  } cases[] = {
      {"left at the start clamps to the first frame", {{10, kLeft}}, 10, 0, kFrame, 1, 27},
      {"right goes 5 s on", {{10, kRight}}, 10, 2, 0.09 + 5.0, 1, 27},
      {"left comes back", {{10, kRight}, {11, kLeft}}, 11, 0, 0.09, 2, 27},
      {"home starts again", {{150, kHome}}, 150, 0, kFrame, 1, 27},
      {"right past the end stops at the last frame", {{10, kRight}, {11, kRight}, {12, kRight}}, 12, 5, kLastFrame,
       -1, 0},
      {"page down: the next scene's first frame", {{10, kPageDown}}, 10, 1, kSceneStart, 1, 27},
      {"page down twice, then page up", {{10, kPageDown}, {11, kPageDown}, {12, kPageUp}}, 12, 1, kSceneStart, 3,
       27},
      {"page up in the first scene: its start", {{10, kPageUp}}, 10, 0, kSceneStart, 1, 27},
      {"page down in the last scene does nothing",
       {{10, kPageDown}, {11, kPageDown}, {12, kPageDown}, {13, kPageDown}, {14, kPageDown}, {15, kPageDown}},
       14, 5, kSceneStart, 5, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    fake = KeyedPlatform{};
    audio = FakeAudio{};
    SetUp();
    fake.keys = c.keys;
    const int lastKey = c.keys.back().first;
    fake.keys.push_back({lastKey + 2, VK_ESCAPE});
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), c.status);
    const KeyedPlatform::Shown* s = fake.shownAfter(c.checkAfter);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->row, c.row);
    if (c.position == kSceneStart) {
      EXPECT_LE(s->sceneTime, kFrame + 1e-6);
    } else if (c.position == kLastFrame) {
      EXPECT_GT(s->position, demoLength() - 0.2);
      EXPECT_LT(s->position, demoLength() + 0.2);
    } else {
      EXPECT_NEAR(s->position, c.position, kFrame);
    }
    // Each seek plays the demo again from a clean state, and the music
    // follows the picture to within a frame's share of samples.
    if (c.seeks >= 0) {
      EXPECT_EQ(resets, c.seeks);
    }
    EXPECT_NEAR(static_cast<double>(audio.position), s->position * 44100, 735.0);
    EXPECT_FALSE(audio.paused);
  }
}

TEST_F(PlayerTest, StartBeginsThereAndPausedBeginsStill) {
  demoOptions.startSeconds = 7.5;
  demoOptions.startPaused = true;
  fake.keys = {{30, VK_ESCAPE}};
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 27);
  ASSERT_FALSE(fake.shown.empty());
  for (const auto& s : fake.shown) {
    EXPECT_EQ(s.row, 3);
    EXPECT_NEAR(s.position, 7.5, 1e-9);
  }
  EXPECT_TRUE(audio.paused);
  EXPECT_EQ(audio.position, static_cast<int64_t>(7.5 * 44100));
}

TEST_F(PlayerTest, ScreenshotNamesAndTimes) {
  struct Case {
    double seconds;
    const char* name;
    const char* time;
  } cases[] = {
      {0, "kelvra-0m00.000s.png", "0:00.00"},
      {83.45, "kelvra-1m23.450s.png", "1:23.45"},
      {59.9996, "kelvra-1m00.000s.png", "1:00.00"},
      {161.55, "kelvra-2m41.550s.png", "2:41.55"},
      {-3, "kelvra-0m00.000s.png", "0:00.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(screenshotName(c.seconds), c.name);
    EXPECT_EQ(formatDemoTime(c.seconds), c.time);
  }
}

TEST(PicturesFolderTest, EnvironmentThenUserDirsThenHere) {
  TempDir dir;
  const std::string pictures = dir.file("Bilder");
  ASSERT_EQ(mkdir(pictures.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("config").c_str(), 0755), 0);
  writeFile(dir.file("config/user-dirs.dirs"), "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  struct Case {
    const char* what;
    const char* env;  // XDG_PICTURES_DIR, nullptr: unset
    bool userDirs;
    std::string expected;
  } cases[] = {
      {"the environment", pictures.c_str(), false, pictures},
      {"user-dirs.dirs", nullptr, true, pictures},
      {"a missing folder in the environment", "/nonexistent/pictures", true, pictures},
      {"neither", nullptr, false, "."},
  };
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.env) setenv("XDG_PICTURES_DIR", c.env, 1);
    else unsetenv("XDG_PICTURES_DIR");
    setenv("HOME", dir.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", c.userDirs ? dir.file("config").c_str() : dir.file("none").c_str(), 1);
    EXPECT_EQ(picturesFolder(), c.expected);
  }
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", savedHome.c_str(), 1);
}

// ---- The frame after a seek is the capture's frame at that time ----------

// One frame's calls as the comparison sees them: a texture by its picture,
// whatever name the GL gave it.
std::vector<std::string> describe(const std::vector<GlCall>& calls) {
  std::vector<std::string> out;
  for (const GlCall& c : calls) {
    if (c.fn == GlFn::glBindTexture) {
      out.push_back(c.name + " " + c.text.substr(c.text.find('#') == std::string::npos ? c.text.size()
                                                                                        : c.text.find('#')));
      continue;
    }
    std::string line = c.name;
    for (double a : c.args) line += " " + std::to_string(a);
    out.push_back(line);
  }
  return out;
}

std::string labelOf(GLuint texture) {
  const ImageRecord* r = imageForTexture(texture);
  return r ? r->name : "";
}

// Each run of the program starts from an empty image table and fresh scenes,
// as a process does.
void freshProcess() {
  resetSceneState();
  releaseAllImages();
  sequencerReset();
  kelvra::randState = 1;
  exitFlag = 0;
}

// What render --at draws: a capture at 60 fps that rasterises only the
// frame shown at `seconds`. Its calls are those between the clock's reading
// for that frame and the frame's read-back.
class FrameAtPlatform : public VirtualTimePlatform {
 public:
  FrameAtPlatform(Platform& inner, int64_t wanted, GlRecorder& rec, std::vector<GlCall>& frame)
      : VirtualTimePlatform(
            inner, kSeekFps,
            [this, wanted, &rec, &frame](int64_t n, int, int, std::vector<uint8_t>&) {
              if (n != wanted) return;
              frame = rec.calls();
              rec.setRecording(false);
              requestStop();
            },
            [wanted](int64_t n) { return n == wanted; }, true),
        wanted_(wanted),
        rec_(rec) {}
  void queryPerformanceCounter(int64_t* out) override {
    if (framesPresented() == wanted_) {
      rec_.clear();
      rec_.setRecording(true);
    }
    VirtualTimePlatform::queryPerformanceCounter(out);
  }

 private:
  int64_t wanted_;
  GlRecorder& rec_;
};

std::vector<std::string> capturedFrame(double seconds) {
  const int64_t wanted = std::llround(seconds * kSeekFps) - 1;
  FakePlatform inner;
  inner.modes = {DEVMODE{0, 16, 800, 600, 60}};
  FakeAudio audio;
  GlRecorder rec;
  rec.textureLabel = labelOf;
  rec.setRecording(false);
  std::vector<GlCall> frame;
  FrameAtPlatform vt(inner, wanted, rec, frame);
  vt.prepareFrame();
  freshProcess();
  setPlatform(&vt);
  setAudioLibrary(&audio);
  sceneTableWriter = writeSceneTable;
  sceneStateReset = resetSceneState;
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  setPlatform(nullptr);
  setAudioLibrary(nullptr);
  // The capture reads the frame back after drawing it.
  while (!frame.empty() && (frame.back().fn == GlFn::glReadPixels || frame.back().fn == GlFn::glPixelStorei))
    frame.pop_back();
  return describe(frame);
}

// The demo's own calls between reading its clock and swapping: one frame.
// A seek's replay drops the GL context first, and is not kept.
class FrameRecordingPlatform : public KeyedPlatform {
 public:
  GlRecorder* rec = nullptr;
  std::vector<std::vector<std::string>> frames;
  void queryPerformanceCounter(int64_t* out) override {
    rec->clear();
    rec->setRecording(true);
    KeyedPlatform::queryPerformanceCounter(out);
  }
  bool deleteContext(HGLRC ctx) override {
    rec->setRecording(false);
    return KeyedPlatform::deleteContext(ctx);
  }
  bool swapBuffers(HDC dc) override {
    frames.push_back(describe(rec->calls()));
    rec->setRecording(false);
    return KeyedPlatform::swapBuffers(dc);
  }
};

TEST(SeekFrameTest, TheFrameAfterASeekIsTheCapturesFrameAtThatTime) {
  struct Case {
    const char* what;
    double start;                 // --start
    std::vector<uintptr_t> keys;  // pressed in turn after it
    double at;                    // where the last frame stands
  } cases[] = {
      {"--start in the title", 12.0, {}, 12.0},
      {"--start in the garden", 40.0, {}, 40.0},
      {"left from the comic back into the garden", 72.0, {kLeft, kLeft}, 62.0},
      {"right from the garden into the comic", 64.25, {kRight, kRight}, 74.25},
      {"--start in the flare", 110.0, {}, 110.0},
      {"home from the greetings", 131.0, {kHome}, kFrame},
      {"--start in the ending", 150.0, {}, 150.0},
  };
  const std::string archive = demoArchive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    archiveFileName = archive.c_str();
    demoOptions = DemoOptions{};
    const std::vector<std::string> expected = capturedFrame(c.at);
    ASSERT_GE(expected.size(), 8u);

    FrameRecordingPlatform fake;
    FakeAudio audio;
    GlRecorder rec;
    rec.textureLabel = labelOf;
    rec.setRecording(false);
    fake.rec = &rec;
    int look = 1;
    for (uintptr_t key : c.keys) fake.keys.push_back({look++, key});
    fake.keys.push_back({look, VK_ESCAPE});
    demoOptions.startSeconds = c.start;
    setPlatform(&fake);
    setAudioLibrary(&audio);
    freshProcess();
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 27);
    setPlatform(nullptr);
    setAudioLibrary(nullptr);
    // Every seek shows one frame; the last is the one asked for.
    ASSERT_EQ(fake.frames.size(), c.keys.size() + 1);
    const std::vector<std::string>& got = fake.frames.back();
    EXPECT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size() && i < expected.size(); ++i) {
      if (got[i] == expected[i]) continue;
      ADD_FAILURE() << "call " << i << " of " << expected.size() << ": " << got[i] << "\n  expected " << expected[i];
      break;
    }
    EXPECT_NEAR(demoPosition(), c.at, 1e-9);
    EXPECT_NEAR(static_cast<double>(audio.position), c.at * 44100, 1.0);
  }
  freshProcess();
  sceneStateReset = nullptr;
  demoOptions = DemoOptions{};
  archiveFileName = "data.dat";
}

}  // namespace
