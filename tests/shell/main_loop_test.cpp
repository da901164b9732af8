// Start-up, the main loop, shutdown and fatal errors, with a scripted window
// system, audio library and scene table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "assets/archive.h"
#include "audio/music.h"
#include "platform/fake_platform.h"
#include "platform/screen_map.h"
#include "shell/demo.h"
#include "shell/sequencer.h"
#include "shell/window.h"
#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace {

// Lets the free-function scene callbacks and SharedLogAudio reach the fixture's fake; SetUp points
// it at the fixture's platform before any run.
FakePlatform* thePlatform = nullptr;
// Start, frame and release calls of every scene, in the order the demo made them.
std::vector<std::string> sceneEvents;
// Frames left before an Escape key is queued; any value of zero or below never queues one.
int framesBeforeEscape = -1;

// The audio library logs into the platform's log, so that the order of
// shutdown steps across both can be checked.
class SharedLogAudio : public FakeAudio {
 public:
  // Writes into the platform's log, not its own, so "audio free" can be ordered against
  // "destroyWindow" and "restoreDisplay" in a single list.
  int free() override {
    thePlatform->log.push_back("audio free");
    return FakeAudio::free();
  }
};

void load() {}
void start() { sceneEvents.push_back("start"); }
void frame(float) {
  sceneEvents.push_back("frame");
  // Counts down only while positive: with 2, the first frame leaves 1 and the second reaches 0 and
  // queues Escape, which is why the Escape test sees exactly one start and two frames.
  if (framesBeforeEscape > 0 && --framesBeforeEscape == 0)
    thePlatform->messages.push_back(MSG{nullptr, WM_KEYDOWN, VK_ESCAPE, 0});
}
void release() { sceneEvents.push_back("release"); }

void shortRows(SceneEntry table[kSceneCount]) {
  // Every row gets the same callbacks and lasts 0.05 s, so a whole run is short; the natural-end
  // test counts six starts and six releases from it.
  for (int i = 0; i < kSceneCount; ++i) table[i] = {load, start, frame, release, 0.05f};
}

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    thePlatform = &fake;
    fake.modes = {DEVMODE{0, 16, 800, 600, 60}};
    fake.frequency = 1000;
    // At 1000 ticks a second, each scripted reading is 10 ms after the last, and 10,000 readings
    // cover 100 s of demo time.
    for (int64_t t = 0; t < 100000; t += 10) fake.counter.push_back(t);
    setPlatform(&fake);
    setAudioLibrary(&audio);
    sceneTableWriter = shortRows;
    sceneEvents.clear();
    framesBeforeEscape = -1;
    // The sequencer globals are reset because an earlier run may have left them at the end of the
    // demo.
    sceneIndex = 0;
    sceneTime = 0;
    exitFlag = 0;
    std::string error;
    // The archive holds the music entry's four bytes and one other entry; the natural-end test
    // expects the music to be played from exactly that entry's range.
    ASSERT_TRUE(writePack({{kMusicPath, {1, 2, 3, 4}}, {"other", {5}}}, dir.file("data.dat"), &error));
    // The global is cleared before path is reassigned, so it never points into the string's old
    // buffer, then it is set to the new one; path must outlive every run that reads it.
    archiveFileName = nullptr;
    path = dir.file("data.dat");
    archiveFileName = path.c_str();
  }
  // Puts the production platform, audio library, scene table writer and archive name back for
  // tests outside this fixture.
  void TearDown() override {
    setPlatform(nullptr);
    setAudioLibrary(nullptr);
    sceneTableWriter = writeSceneTable;
    archiveFileName = "data.dat";
  }
  TempDir dir;
  std::string path;
  FakePlatform fake;
  SharedLogAudio audio;
};

TEST_F(MainLoopTest, NaturalEndReleasesTheLastSceneAndExitsWithZero) {
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  int starts = 0, releases = 0;
  // The comma operator updates both counters each pass; each comparison adds 1 when true and 0
  // when false.
  for (const auto& e : sceneEvents) starts += e == "start", releases += e == "release";
  EXPECT_EQ(starts, 6);
  EXPECT_EQ(releases, 6);
  EXPECT_EQ(sceneEvents.back(), "release");
  // The music plays the archive entry's range.
  EXPECT_EQ(audio.file, path);
  EXPECT_EQ(audio.offset, 12u);
  EXPECT_EQ(audio.length, 4u);
  // The stream is freed once with handle 0 before it is created, is played and freed on handle 7,
  // and the library itself is freed last.
  EXPECT_EQ(audio.log, (std::vector<std::string>{"getVersion", "init -1 44100 16", "start", "streamFree 0",
                                                 "streamCreateFile 0 0", "streamPlay 7 0 0", "streamFree 7",
                                                 "free"}));
}

TEST_F(MainLoopTest, EscapeEndsAtOnceWithoutReleaseAndExitsWithItsKeyCode) {
  framesBeforeEscape = 2;
  // Escape returns its key code, 27; the running scene gets no release call.
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 27);
  EXPECT_EQ(sceneEvents, (std::vector<std::string>{"start", "frame", "frame"}));
  // The window and display mode go before the music.
  auto destroyed = std::find(fake.log.begin(), fake.log.end(), "destroyWindow");
  auto restored = std::find(fake.log.begin(), fake.log.end(), "restoreDisplay");
  auto freed = std::find(fake.log.begin(), fake.log.end(), "audio free");
  ASSERT_NE(freed, fake.log.end());
  EXPECT_LT(destroyed, restored);
  EXPECT_LT(restored, freed);
}

TEST_F(MainLoopTest, CloseRequestEndsLikeEscape) {
  fake.messages.push_back(MSG{nullptr, WM_KEYDOWN, 'A', 0});
  fake.messages.push_back(MSG{nullptr, WM_CLOSE, 0, 0});
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  // The close request is handled before the first frame runs, and it ends with 0, not the code of
  // the key pressed before it.
  EXPECT_EQ(sceneEvents, std::vector<std::string>{"start"});
}

TEST_F(MainLoopTest, NaturalEndExitsWithZeroWhateverKeysWerePressed) {
  fake.messages.push_back(MSG{nullptr, WM_KEYDOWN, 'Q', 0});
  fake.messages.push_back(MSG{nullptr, WM_KEYUP, ' ', 0});
  fake.messages.push_back(MSG{nullptr, WM_KEYDOWN, 'A', 0});
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(sceneEvents.back(), "release");
}

// A platform whose GL context fails on the first attempts only.
class FlakyContextPlatform : public FakePlatform {
 public:
  // Number of createContext calls still to fail; each failure is logged and counts down by one.
  int failures = 0;
  // A desktop can be filled only when a screen width was given.
  bool canFillDesktop() override { return screenWidth > 0; }
  HGLRC createContext(HDC dc) override {
    if (failures > 0) {
      --failures;
      log.push_back("createContext failed");
      return nullptr;
    }
    return FakePlatform::createContext(dc);
  }
};

// Fallback order traced by the cases: the 16-bit 800x600 mode in a full-screen popup, then a
// borderless popup at the desktop size, then an 800x600 window with caption; two context failures
// therefore make three windows.
TEST(StartUpTest, FromTheSixteenBitModeToTheDesktopsFullScreenToAWindow) {
  struct Case {
    const char* what;
    uint32_t bpp;          // of the one 800x600 mode
    int screenW;           // 0: no desktop to fill
    int contextFailures;   // attempts whose context fails
    uint32_t style;        // of the window that plays
    int width, height;
    int windows;           // windows created in all
  } cases[] = {
      {"16-bit mode", 16, 1920, 0, WS_POPUP_FULLSCREEN, 800, 600, 1},
      {"no 16-bit mode", 24, 1920, 0, WS_POPUP, 1920, 1080, 1},
      {"no 16-bit mode, no desktop size", 24, 0, 0, WS_CAPTION_SYSMENU, 800, 600, 1},
      {"16-bit mode without a context", 16, 1920, 1, WS_POPUP, 1920, 1080, 2},
      {"no context full screen at all", 16, 1920, 2, WS_CAPTION_SYSMENU, 800, 600, 3},
  };
  for (const Case& c : cases) {
    FlakyContextPlatform fake;
    fake.modes = {DEVMODE{0, c.bpp, 800, 600, 60}};
    // A desktop height of 1080 is given only together with a width.
    fake.screenWidth = c.screenW, fake.screenHeight = c.screenW ? 1080 : 0;
    fake.failures = c.contextFailures;
    setPlatform(&fake);
    EXPECT_EQ(openDemoScreen(), 0) << c.what;
    EXPECT_EQ(fake.windowStyle, c.style) << c.what;
    EXPECT_EQ(fake.windowW, c.width) << c.what;
    EXPECT_EQ(fake.windowH, c.height) << c.what;
    EXPECT_EQ(std::count(fake.log.begin(), fake.log.end(), "createWindow"), c.windows) << c.what;
    // Every failed attempt is taken down, display mode included, before the
    // next window is made.
    for (size_t i = 0, seen = 0; i < fake.log.size(); ++i) {
      // seen++ == 0 skips the first window, which has no earlier attempt to check.
      if (fake.log[i] != "createWindow" || seen++ == 0) continue;
      auto before = fake.log.begin() + static_cast<long>(i);
      // The search runs backwards from this window; base() of the result is the position just
      // after the previous "createWindow", where the checked range starts.
      auto lastCreate = std::find(std::make_reverse_iterator(before), fake.log.rend(), "createWindow");
      auto destroyed = std::find(lastCreate.base(), before, "destroyWindow");
      auto restored = std::find(lastCreate.base(), before, "restoreDisplay");
      EXPECT_NE(destroyed, before) << c.what << ": window " << seen << " made before the last one went";
      EXPECT_NE(restored, before) << c.what << ": window " << seen << " made before the display was restored";
    }
    // The platform is local to this pass, so its window is taken down before the next case builds
    // a new one.
    destroyDemoWindow();
    setPlatform(nullptr);
  }
}

// Fatal paths end the process: they run in a child, which reports through
// stderr what the window system saw.
class ReportingPlatform : public FakePlatform {
 public:
  int changeDisplaySettings(const DEVMODE* mode, uint32_t flags) override {
    // A null mode is how the display is restored, so this marker shows when that happens relative
    // to the other output.
    if (!mode) std::fprintf(stderr, "[display restored]\n");
    return FakePlatform::changeDisplaySettings(mode, flags);
  }
  int messageBox(const char* text, const char* caption, uint32_t style) override {
    // Reports the box to stderr and returns at once, so the child process can carry on to its
    // exit.
    std::fprintf(stderr, "[box \"%s\" \"%s\" 0x%x]\n", caption, text, style);
    return 1;
  }
};

class ReportingAudio : public FakeAudio {
 public:
  uint32_t getVersion() override {
    // Any use of the audio library leaves this marker, so its absence can be checked.
    std::fprintf(stderr, "[audio used]\n");
    return FakeAudio::getVersion();
  }
};

TEST(FatalErrorTest, MessageGoesToStderrThenTheDisplayIsRestoredThenTheBox) {
  ReportingPlatform p;
  setPlatform(&p);
  EXPECT_EXIT(fatalError("Error loading texture"), ::testing::ExitedWithCode(1),
              "Error: Error loading texture\n\\[display restored\\]\n\\[box \"Error\" \"Error loading texture\" "
              "0x10\\]");
  setPlatform(nullptr);
}

TEST(FatalErrorTest, StartUpFailures) {
  struct Case {
    const char* what;
    std::function<void(ReportingPlatform&, FakeAudio&, const std::string& dir)> setup;
    const char* message;
    const char* cause;  // the second line, after the archive's path; none when empty
  } cases[] = {
      {"no archive", [](ReportingPlatform&, FakeAudio&, const std::string&) {}, "Error opening PAK file",
       "No such file or directory"},
      {"wrong magic",
       [](ReportingPlatform&, FakeAudio&, const std::string& dir) {
         // The length is given explicitly because the literal holds zero bytes, which would
         // otherwise end the string early.
         writeFile(dir + "/data.dat", std::string("KCAP\x0c\0\0\0\0\0\0\0", 12));
       },
       "Error opening PAK file", "not an archive: magic \"KCAP\", expected \"PACK\""},
      {"a folder", [](ReportingPlatform&, FakeAudio&, const std::string& dir) { mkdir((dir + "/data.dat").c_str(), 0700); },
       "Error opening PAK file", "is a directory"},
      {"no music entry",
       [](ReportingPlatform&, FakeAudio&, const std::string& dir) {
         std::string e;
         writePack({{"other", {1}}}, dir + "/data.dat", &e);
       },
       "Can't create stream", ""},
      {"no window at all",
       [](ReportingPlatform& p, FakeAudio&, const std::string&) { p.createWindowOk = false, p.contextOk = false; },
       "Can't create an 800x600 OpenGL window", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = dir.file("data.dat");
    ReportingPlatform p;
    p.modes = {DEVMODE{0, 16, 800, 600, 60}};
    ReportingAudio a;
    c.setup(p, a, dir.path());
    setPlatform(&p);
    setAudioLibrary(&a);
    archiveFileName = path.c_str();
    sceneTableWriter = shortRows;
    sceneIndex = 0, sceneTime = 0;  // an earlier test may have played to the end
    // The demo's own message first, then the file and the cause.
    const std::string second = *c.cause ? path + ": " + c.cause + "\n" : std::string("\\[");
    // EXPECT_EXIT runs WinMain in a child process, so the globals set above are restored here in
    // the parent.
    EXPECT_EXIT(WinMain(nullptr, nullptr, nullptr, 0), ::testing::ExitedWithCode(1),
                std::string("Error: ") + c.message + "[^\n]*\n" + second)
        << c.what;
    setPlatform(nullptr);
    setAudioLibrary(nullptr);
    sceneTableWriter = writeSceneTable;
    archiveFileName = "data.dat";
  }
}

TEST(FatalErrorTest, MissingArchiveNeverTouchesTheMusic) {
  TempDir dir;
  std::string path = dir.file("data.dat");
  ReportingPlatform p;
  p.modes = {DEVMODE{0, 16, 800, 600, 60}};
  ReportingAudio a;
  setPlatform(&p);
  setAudioLibrary(&a);
  archiveFileName = path.c_str();
  EXPECT_EXIT(WinMain(nullptr, nullptr, nullptr, 0), ::testing::ExitedWithCode(1),
              "^Error: Error opening PAK file\n" + path + ": No such file or directory\n"
              "\\[display restored\\]\n\\[box[^\n]*\n$");
  setPlatform(nullptr);
  setAudioLibrary(nullptr);
  archiveFileName = "data.dat";
}

}  // namespace

namespace {

// A platform that can switch its window between full screen and windowed.
class TogglingPlatform : public FakePlatform {
 public:
  bool fullscreen = false;
  int drawableW = 800, drawableH = 600;
  bool setDesktopFullscreen(HWND, bool on) override {
    fullscreen = on;
    // Windowed the drawable is 800x600; full screen it becomes 1920x1080.
    drawableW = on ? 1920 : 800, drawableH = on ? 1080 : 600;
    return true;
  }
  bool isFullscreen(HWND) override { return fullscreen; }
  bool drawableSize(HWND, int* w, int* h) override {
    *w = drawableW, *h = drawableH;
    return true;
  }
};

TEST(KeysTest, AltEnterSwitchesFullScreenAndAltEscapeStillEnds) {
  TogglingPlatform fake;
  setPlatform(&fake);
  exitFlag = 0;
  ASSERT_EQ(createDemoWindow(kDemoWindowed, "Kelvra"), 0);
  demoWindowProc(demoWindow, WM_SYSKEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(fake.fullscreen);
  // A 4:3 picture at 1080 high is 1440 wide, leaving (1920 - 1440) / 2 = 240 on each side.
  EXPECT_EQ(screenMap().x, 240);  // the picture follows the new drawable
  EXPECT_EQ(screenMap().h, 1080);
  demoWindowProc(demoWindow, WM_SYSKEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(fake.fullscreen);
  EXPECT_TRUE(screenMapIsIdentity());
  EXPECT_EQ(exitFlag, 0);
  // Alt+Escape arrives as a system key and must still set the exit flag.
  demoWindowProc(demoWindow, WM_SYSKEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(exitFlag, 1);
  // Cleared so later tests start with the flag down.
  exitFlag = 0;
  destroyDemoWindow();
  setPlatform(nullptr);
}

}  // namespace
