// The window, display mode and GL context against a scripted window system.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fake_platform.h"
#include "shell/demo.h"
#include "shell/window.h"

namespace {

// Builds a mode with its fields word left at zero; the refresh rate defaults to 60.
DEVMODE mode(uint32_t w, uint32_t h, uint32_t bpp, uint32_t hz = 60) { return DEVMODE{0, bpp, w, h, hz}; }

class WindowTest : public ::testing::Test {
 protected:
  // The enumeration order matters: the 16-bit 800 x 600 modes come after a 32-bit one of the same
  // size, and the 60 Hz one comes before the 75 Hz one.
  void SetUp() override {
    fake.modes = {mode(640, 480, 16), mode(800, 600, 32), mode(800, 600, 16, 60), mode(800, 600, 16, 75)};
    setPlatform(&fake);
    demoWidth = 800, demoHeight = 600;
    exitFlag = 0;
  }
  // Clearing the globals keeps a later test from destroying handles that belonged to this
  // fixture's fake.
  void TearDown() override {
    setPlatform(nullptr);
    demoWindow = nullptr, demoDC = nullptr, demoGLContext = nullptr;
  }
  FakePlatform fake;
};

// Traced from the cases: bit 0 picks 640 x 480, bit 1 picks 800 x 600 and bit 2 picks 1024 x 768.
// With several set the lowest wins (0x87 gives 640 x 480, 0x86 gives 800 x 600). With none of the
// three set (0x80, 0x90, 0xF8) the previous size stands.
TEST_F(WindowTest, SizeBitsPickTheFirstSetSizeOrKeepThePreviousOne) {
  struct Case {
    uint8_t flags;
    uint32_t prevW, prevH, w, h;
  } cases[] = {
      {0x81, 800, 600, 640, 480},   {0x82, 640, 480, 800, 600},  {0x84, 800, 600, 1024, 768},
      {0x85, 800, 600, 640, 480},   {0x86, 640, 480, 800, 600},  {0x87, 800, 600, 640, 480},
      {0x80, 640, 480, 640, 480},   {0xF8, 1024, 768, 1024, 768}, {0x90, 800, 600, 800, 600},
  };
  for (const auto& c : cases) {
    demoWidth = c.prevW, demoHeight = c.prevH;
    ASSERT_EQ(createDemoWindow(c.flags, "Kelvra"), 0) << int(c.flags);
    EXPECT_EQ(demoWidth, c.w) << int(c.flags);
    EXPECT_EQ(demoHeight, c.h) << int(c.flags);
    EXPECT_EQ(fake.windowW, int(c.w));
    EXPECT_EQ(fake.windowH, int(c.h));
  }
}

// The 32-bit 800 x 600 mode is skipped and the first 16-bit one of that size is taken. The mode is
// checked with CDS_TEST before it is set, and its fields mask leaves out the refresh rate.
TEST_F(WindowTest, FullScreenTakesTheFirstMatchingModeInEnumerationOrder) {
  ASSERT_EQ(createDemoWindow(kDemoFullScreen, "Kelvra"), 0);
  ASSERT_EQ(fake.changeFlags.size(), 2u);
  EXPECT_EQ(fake.changeFlags[0], CDS_TEST);
  EXPECT_EQ(fake.changeFlags[1], CDS_FULLSCREEN);
  const DEVMODE& set = fake.changes[1];
  EXPECT_EQ(set.pelsWidth, 800u);
  EXPECT_EQ(set.pelsHeight, 600u);
  EXPECT_EQ(set.bitsPerPel, 16u);
  EXPECT_EQ(set.displayFrequency, 60u);  // the first of the two refresh rates
  EXPECT_EQ(set.fields, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT);
  EXPECT_EQ(fake.windowStyle, WS_POPUP_FULLSCREEN);
  EXPECT_EQ(fake.windowX, CW_USEDEFAULT);
  EXPECT_EQ(fake.windowTitle, "Kelvra");
  EXPECT_EQ(fake.requested.depthBits, 16);
  EXPECT_EQ(fake.requested.colorBits, 16);
  EXPECT_EQ(fake.requested.flags, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER);
}

// No mode matches 800 x 600 at 16 bits. Window creation therefore returns -2 after restoring the
// display and before any window exists, while setDisplayMode on its own reports the same miss as
// -1.
TEST_F(WindowTest, NoSixteenBitModeRestoresTheDisplayAndFails) {
  fake.modes = {mode(800, 600, 32), mode(800, 600, 24), mode(1024, 768, 16)};
  EXPECT_EQ(createDemoWindow(kDemoFullScreen, "Kelvra"), -2);
  EXPECT_TRUE(fake.logged("restoreDisplay"));
  EXPECT_FALSE(fake.logged("createWindow"));
  EXPECT_EQ(setDisplayMode(800, 600, 16), -1);
}

// Only a successful test goes on to switch. Each named failure maps to its own negative code, and
// a result outside these four returns 0 without switching.
TEST_F(WindowTest, ModeTestResultMapping) {
  struct Case {
    int testResult, expected;
    bool switched;
  } cases[] = {{DISP_CHANGE_SUCCESSFUL, 0, true},
               {DISP_CHANGE_RESTART, -4, false},
               {DISP_CHANGE_FAILED, -2, false},
               {DISP_CHANGE_BADMODE, -3, false},
               {5, 0, false}};
  for (const auto& c : cases) {
    fake.changeFlags.clear();
    fake.testResult = c.testResult;
    EXPECT_EQ(setDisplayMode(800, 600, 16), c.expected) << c.testResult;
    // A switch means a second change call, made with CDS_FULLSCREEN after the test call.
    bool switched = fake.changeFlags.size() == 2 && fake.changeFlags[1] == CDS_FULLSCREEN;
    EXPECT_EQ(switched, c.switched) << c.testResult;
  }
}

// Centring on a 1280 x 1024 screen: 640 - 400 = 240 and 512 - 300 = 212.
TEST_F(WindowTest, WindowedModeIsCentredAndChangesNoMode) {
  fake.screenWidth = 1280, fake.screenHeight = 1024;
  ASSERT_EQ(createDemoWindow(kDemoWindowed, "Kelvra"), 0);
  EXPECT_TRUE(fake.changes.empty());
  EXPECT_EQ(fake.windowStyle, WS_CAPTION_SYSMENU);
  EXPECT_EQ(fake.windowX, 1280 / 2 - 400);
  EXPECT_EQ(fake.windowY, 1024 / 2 - 300);
  // the screen height is read before its width
  auto cy = std::find(fake.log.begin(), fake.log.end(), "systemMetrics cy");
  // std::find gives end() for a missing entry, so if neither read were logged the iterators would
  // be equal and the check would fail.
  auto cx = std::find(fake.log.begin(), fake.log.end(), "systemMetrics cx");
  EXPECT_LT(cy, cx);
}

// The cursor is hidden and placed at 400 300, half the 800 x 600 demo size, before the device
// context is taken.
TEST_F(WindowTest, StartUpOrderOfPlatformCalls) {
  ASSERT_EQ(createDemoWindow(kDemoFullScreen, "Kelvra"), 0);
  std::vector<std::string> expected = {"registerClass Kelvra", "testDisplay",      "changeDisplay 4",
                                       "createWindow",         "showWindow 1",     "updateWindow",
                                       "setFocus",             "showCursor 0",     "setCursorPos 400 300",
                                       "getDC",                "choosePixelFormat", "describePixelFormat",
                                       "setPixelFormat",       "createContext",    "makeCurrent"};
  EXPECT_EQ(fake.log, expected);
}

// A generic format passes only when it also carries the accelerated flag, and every other failure
// ends in -2. Every fake field is set in each case, so no case inherits the previous case's
// failure.
TEST_F(WindowTest, PixelFormatAndContextFailures) {
  struct Case {
    const char* what;
    int chosen;
    uint32_t flags;
    bool setOk, contextOk, currentOk;
    int expected;
  } cases[] = {
      {"accelerated", 1, PFD_DOUBLEBUFFER, true, true, true, 0},
      {"generic but accelerated (llvmpipe)", 1, PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED, true, true, true, 0},
      {"software only", 1, PFD_GENERIC_FORMAT, true, true, true, -2},
      {"no format", 0, 0, true, true, true, -2},
      {"format not set", 1, 0, false, true, true, -2},
      {"no context", 1, 0, true, false, true, -2},
      {"not made current", 1, 0, true, true, false, -2},
  };
  for (const auto& c : cases) {
    fake.log.clear();
    fake.chosenFormat = c.chosen;
    fake.formatFlags = c.flags;
    fake.setFormatOk = c.setOk;
    fake.contextOk = c.contextOk;
    fake.makeCurrentOk = c.currentOk;
    EXPECT_EQ(createDemoWindow(kDemoFullScreen, "Kelvra"), c.expected) << c.what;
    // When the context exists but cannot be made current, it is deleted rather than left behind.
    if (std::string(c.what) == "not made current") {
      EXPECT_TRUE(fake.logged("deleteContext"));
    }
  }
}

// With registration refused, nothing else is called, not even the display test.
TEST_F(WindowTest, ClassRegistrationFailureCreatesNothing) {
  fake.registerOk = false;
  EXPECT_EQ(createDemoWindow(kDemoFullScreen, "Kelvra"), -1);
  EXPECT_EQ(fake.log, std::vector<std::string>{"registerClass Kelvra"});
}

// Teardown runs start-up in reverse. On the second call the handles are already null, so only the
// display restore and cursor show run again.
TEST_F(WindowTest, DestroyUndoesEverythingInOrderAndIsSafeTwice) {
  ASSERT_EQ(createDemoWindow(kDemoFullScreen, "Kelvra"), 0);
  fake.log.clear();
  destroyDemoWindow();
  std::vector<std::string> expected = {"makeCurrent none", "deleteContext", "releaseDC", "destroyWindow",
                                       "restoreDisplay", "showCursor 1"};
  EXPECT_EQ(fake.log, expected);
  fake.log.clear();
  destroyDemoWindow();
  EXPECT_EQ(fake.log, (std::vector<std::string>{"restoreDisplay", "showCursor 1"}));
}

// Only WM_CLOSE and an Escape key press end the demo: each sets exitFlag, posts one quit message
// and returns 0. Key releases, other keys and mouse buttons return 0 without ending. For paint the
// expected result is the fake's nonzero value rather than 0.
TEST_F(WindowTest, WindowProcedureMessageTable) {
  struct Case {
    uint32_t message;
    uintptr_t wParam;
    bool ends;
    intptr_t result;
  } cases[] = {
      {WM_CLOSE, 0, true, 0},          {WM_KEYDOWN, VK_ESCAPE, true, 0}, {WM_KEYDOWN, 'A', false, 0},
      {WM_KEYDOWN, 0x20, false, 0},    {WM_KEYUP, VK_ESCAPE, false, 0},  {WM_LBUTTONDOWN, 0, false, 0},
      {WM_LBUTTONUP, 0, false, 0},     {0x000F /* paint */, 0, false, 0x5A},
  };
  for (const auto& c : cases) {
    exitFlag = 0;
    fake.quitPosted = 0;
    EXPECT_EQ(demoWindowProc(nullptr, c.message, c.wParam, 0), c.result) << c.message;
    EXPECT_EQ(exitFlag, c.ends ? 1 : 0) << c.message;
    EXPECT_EQ(fake.quitPosted, c.ends ? 1 : 0) << c.message;
  }
  EXPECT_FALSE(fake.logged("destroyWindow"));  // a close request leaves the window alive
}

}  // namespace

namespace {

// The render size chosen at start-up: only a software renderer facing a
// large screen draws at 800 x 600 and scales up; the option overrides.
TEST(RenderSizeTest, SoftwareRenderersScaleUpOnlyWhereTheScreenIsLarge) {
  using RS = DemoOptions::RenderSize;
  const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
  const struct {
    RS option;
    const char* renderer;
    int w, h;
    bool scaled;
  } cases[] = {
      {RS::Auto, kLlvmpipe, 1920, 1080, true},   // 1440 x 1080 is 2.6 pictures
      {RS::Auto, kLlvmpipe, 3840, 2160, true},
      {RS::Auto, kLlvmpipe, 1080, 1920, false},  // a tall screen: 1080 x 810, 1.8 pictures
      {RS::Auto, kLlvmpipe, 1024, 768, false},   // 1.6 pictures: drawn as it is
      {RS::Auto, kLlvmpipe, 800, 600, false},
      {RS::Auto, kLlvmpipe, 1131, 849, false},   // just under twice (1131 x 848)
      {RS::Auto, kLlvmpipe, 1200, 900, true},    // 2.25 pictures
      {RS::Auto, "softpipe", 1920, 1080, true},
      {RS::Auto, "Mesa Intel(R) UHD Graphics 620", 3840, 2160, false},
      {RS::Auto, "", 1920, 1080, false},
      {RS::Auto, nullptr, 1920, 1080, false},
      {RS::Native, kLlvmpipe, 3840, 2160, false},
      {RS::Picture, "Mesa Intel(R) UHD Graphics 620", 800, 600, true},
  };
  // In these cases Auto scales only for a software renderer whose screen, at its largest 4:3 size,
  // holds about two 800 x 600 pictures of area or more: 1200 x 900 is 2.25 and scales, while 1131
  // x 848 is just under 2 and does not. A null or empty renderer name does not scale here. Native
  // turns scaling off where Auto would scale, and Picture turns it on where Auto would not.
  for (const auto& c : cases) {
    EXPECT_EQ(chooseScaleUp(c.option, c.renderer, c.w, c.h), c.scaled)
        << (c.renderer ? c.renderer : "(none)") << " " << c.w << "x" << c.h << " option " << int(c.option);
  }
}

}  // namespace
