// The SDL2 window system, headless through SDL's offscreen driver: the shell
// gets a real GL context from it, and its events arrive as window messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/qgl.h"
#include "platform/win.h"
#include "shell/demo.h"
#include "shell/window.h"

namespace {

// The offscreen driver is forced before any SDL call, so the suite runs without a display. Each
// test destroys the demo window so the next one can create its own.
class SdlPlatformTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setPlatform(nullptr);
  }
  void TearDown() override { destroyDemoWindow(); }
};

TEST_F(SdlPlatformTest, OffscreenHasNoSixteenBitModeSoOnlyTheWindowedFormWorks) {
  // The offscreen driver lists a single empty mode.
  DEVMODE m{};
  // Mode 0 exists but has width 0, and mode 1 does not exist. The full-screen form therefore fails
  // with -2, while the windowed form succeeds.
  ASSERT_TRUE(platform().enumDisplaySettings(0, &m));
  EXPECT_EQ(m.pelsWidth, 0u);
  EXPECT_FALSE(platform().enumDisplaySettings(1, &m));
  EXPECT_EQ(createDemoWindow(kDemoFullScreen, "Kelvra"), -2);
  // The window is destroyed after the failed attempt, so the windowed call starts from nothing.
  destroyDemoWindow();
  ASSERT_EQ(createDemoWindow(kDemoWindowed, "Kelvra"), 0);
  ASSERT_NE(demoGLContext, nullptr);
  // The context is real: it draws and reads back.
  qgl.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  qgl.glClear(GL_COLOR_BUFFER_BIT);
  unsigned char px[4] = {0, 0, 0, 0};
  // Reading back red, with green zero, shows that the clear reached the context's framebuffer.
  qgl.glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(presentFrame(), 1);
}

TEST_F(SdlPlatformTest, LlvmpipeCountsAsAcceleratedAndGetsADepthBuffer) {
  ASSERT_EQ(createDemoWindow(kDemoWindowed, "Kelvra"), 0);
  PIXELFORMATDESCRIPTOR pfd{};
  ASSERT_EQ(platform().describePixelFormat(demoDC, 1, &pfd), 1);
  // Masking with both flags and comparing against both fails if either flag is missing.
  EXPECT_EQ(pfd.flags & (PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED), PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED);
  EXPECT_GE(pfd.depthBits, 16);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_NE(renderer, nullptr);
  EXPECT_NE(std::string(renderer).find("llvmpipe"), std::string::npos) << renderer;
  int depth = 0;
  // The depth size is read back from the created context, not taken from the attribute that was
  // requested.
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  EXPECT_GE(depth, 16);
}

TEST_F(SdlPlatformTest, EventsBecomeWindowMessages) {
  ASSERT_EQ(createDemoWindow(kDemoWindowed, "Kelvra"), 0);
  MSG msg;
  // Events queued while the window was created are drained, so each case below sees only what it
  // pushes.
  while (platform().peekMessage(&msg, true)) {
  }
  struct Case {
    SDL_Event event;
    uint32_t message;
    uintptr_t wParam;
  };
  auto key = [](Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
  };
  auto button = [](Uint32 type, Uint8 b) {
    SDL_Event e{};
    e.type = type;
    e.button.button = b;
    return e;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  Case cases[] = {
      {key(SDL_KEYDOWN, SDLK_ESCAPE), WM_KEYDOWN, 27},      {key(SDL_KEYUP, SDLK_ESCAPE), WM_KEYUP, 27},
      {key(SDL_KEYDOWN, SDLK_a), WM_KEYDOWN, 'A'},          {key(SDL_KEYDOWN, SDLK_SPACE), WM_KEYDOWN, 0x20},
      {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), WM_LBUTTONDOWN, 0},
      {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), WM_LBUTTONUP, 0},
      {quit, WM_CLOSE, 0},                                  {close, WM_CLOSE, 0},
  };
  // Before each event under test, a user event and a right-button press are pushed. peekMessage
  // must pass over both, return exactly one message, and then find the queue empty.
  for (auto& c : cases) {
    SDL_Event skipped{};
    skipped.type = SDL_USEREVENT;  // no message of its own: skipped
    SDL_PushEvent(&skipped);
    SDL_Event right = button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    SDL_PushEvent(&right);
    SDL_PushEvent(&c.event);
    ASSERT_TRUE(platform().peekMessage(&msg, true)) << c.message;
    EXPECT_EQ(msg.message, c.message);
    EXPECT_EQ(msg.wParam, c.wParam);
    EXPECT_FALSE(platform().peekMessage(&msg, true));
  }
  // Dispatch reaches the demo's window procedure.
  exitFlag = 0;
  SDL_Event esc = key(SDL_KEYDOWN, SDLK_ESCAPE);
  SDL_PushEvent(&esc);
  ASSERT_TRUE(platform().peekMessage(&msg, true));
  platform().dispatchMessage(&msg);
  EXPECT_EQ(exitFlag, 1);
}

TEST_F(SdlPlatformTest, MessageBoxNeverWaitsWithoutADisplay) {
  ASSERT_EQ(createDemoWindow(kDemoWindowed, "Kelvra"), 0);
  // Without a display the call returns 0 instead of blocking on a box nobody can dismiss.
  EXPECT_EQ(platform().messageBox("text", "Error", MB_ICONERROR), 0);
}

TEST_F(SdlPlatformTest, PerformanceCounterAdvances) {
  int64_t freq = 0, a = 0, b = 0;
  platform().queryPerformanceFrequency(&freq);
  platform().queryPerformanceCounter(&a);
  // The 2 ms sleep gives the counter time to move between the two reads.
  SDL_Delay(2);
  platform().queryPerformanceCounter(&b);
  EXPECT_GT(freq, 0);
  EXPECT_GT(b, a);
}

}  // namespace
