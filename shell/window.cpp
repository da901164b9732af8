// The window, display mode and GL context, in the order the demo has always
// made them: class, mode, window, cursor, device context, pixel format and
// context.
#include "shell/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/held_picture.h"
#include "platform/screen_map.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/player.h"

namespace {

// Decided once, with the first context: whether a large picture is drawn at
// 800 x 600 and scaled up. -1 until then.
int g_scaleUp = -1;
// The depth buffer the window's context was made with, for a new context.
uint8_t g_depthBits = 0;
// Set once --verbose has said how the screen was taken: from then on each
// new placement of the picture is said too.
bool g_screenReported = false;

// A software renderer spends its time per pixel, so a large screen costs it
// several times the 800 x 600 picture. Beyond twice the picture's pixels the
// demo draws at 800 x 600 and scales the finished picture up; the option
// --render-size chooses either way.
constexpr long kSoftwarePixelBudget = 2L * kPictureWidth * kPictureHeight;

bool decideScaleUp(int drawableW, int drawableH) {
  // A window may later cover the screen (Alt+Enter, or a maximise), so the
  // larger of the two sizes decides.
  // The screen is asked only where its size can matter: where even the
  // largest picture would not be scaled up, the start-up stays as it was.
  Platform& p = platform();
  constexpr int kLargest = 1 << 14;
  if (!chooseScaleUp(demoOptions.renderSize, p.rendererName(), kLargest, kLargest)) return false;
  int w = std::max(drawableW, p.systemMetrics(SM_CXSCREEN));
  int h = std::max(drawableH, p.systemMetrics(SM_CYSCREEN));
  return chooseScaleUp(demoOptions.renderSize, p.rendererName(), w, h);
}

// --verbose: where the picture is now, after start-up and every resize.
void reportPicture(int w, int h, bool scaled) {
  if (!demoOptions.verbose || !demoGLContext) return;
  // A resize event for a size already said (the first one after start-up)
  // says nothing new.
  static int last[4] = {-1, -1, -1, -1};
  const int now[4] = {w, h, scaled ? 1 : 0, platform().isFullscreen(demoWindow) ? 1 : 0};
  if (std::equal(now, now + 4, last)) return;
  std::copy(now, now + 4, last);
  ScreenMap shown = fitPicture(w, h);
  // X counts rows from the top; the picture's rectangle is said that way.
  std::fprintf(stderr, "kelvra: drawable %dx%d (%s), picture %dx%d at %d,%d, drawn at %dx%d%s\n", w, h,
               platform().isFullscreen(demoWindow) ? "full screen" : "window", shown.w, shown.h, shown.x,
               h - shown.y - shown.h, scaled ? kPictureWidth : shown.w, scaled ? kPictureHeight : shown.h,
               scaled ? " and scaled up" : "");
}

// --verbose: how the screen was taken, once the window and context exist.
void reportScreen(const char* path) {
  if (!demoOptions.verbose) return;
  Platform& p = platform();
  DEVMODE mode{};
  if (p.windowDisplayMode(demoWindow, &mode)) {
    // A virtual screen has no refresh rate to say.
    char hz[32] = "";
    if (mode.displayFrequency) std::snprintf(hz, sizeof hz, " %u Hz", mode.displayFrequency);
    std::fprintf(stderr, "kelvra: screen: %s, mode %ux%u %u-bit%s\n", path, mode.pelsWidth, mode.pelsHeight,
                 mode.bitsPerPel, hz);
  } else {
    std::fprintf(stderr, "kelvra: screen: %s, no mode change (desktop %dx%d)\n", path,
                 p.systemMetrics(SM_CXSCREEN), p.systemMetrics(SM_CYSCREEN));
  }
  const char* renderer = p.rendererName();
  std::fprintf(stderr, "kelvra: renderer: %s; render size: %s\n", renderer && *renderer ? renderer : "unknown",
               g_scaleUp > 0 ? "800x600, scaled up where the picture is larger" : "native");
  int interval = p.swapInterval();
  std::fprintf(stderr, "kelvra: vsync: %s\n",
               interval < 0 ? "adaptive" : interval > 0 ? "on" : demoOptions.vsync ? "not available" : "off");
  int w = 0, h = 0;
  if (!p.drawableSize(demoWindow, &w, &h)) w = static_cast<int>(demoWidth), h = static_cast<int>(demoHeight);
  reportPicture(w, h, scaledPresentation());
}

}  // namespace

bool chooseScaleUp(DemoOptions::RenderSize renderSize, const char* renderer, int largestW, int largestH) {
  switch (renderSize) {
    case DemoOptions::RenderSize::Native: return false;
    case DemoOptions::RenderSize::Picture: return true;
    case DemoOptions::RenderSize::Auto: break;
  }
  bool software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                               std::strstr(renderer, "Software Rasterizer"));
  if (!software) return false;
  ScreenMap shown = fitPicture(largestW, largestH);
  return static_cast<long>(shown.w) * shown.h > kSoftwarePixelBudget;
}

void updateScreenMap() {
  int w = 0, h = 0;
  if (!demoWindow || !platform().drawableSize(demoWindow, &w, &h)) {
    w = static_cast<int>(demoWidth), h = static_cast<int>(demoHeight);
  }
  if (g_scaleUp < 0) g_scaleUp = decideScaleUp(w, h) ? 1 : 0;
  ScreenMap shown = fitPicture(w, h);
  // Scaled up only where the corner holds the whole picture and it grows.
  bool scaled = g_scaleUp && w >= kPictureWidth && h >= kPictureHeight && shown.w > kPictureWidth;
  if (scaled) {
    setScreenMap({w, h, 0, 0, kPictureWidth, kPictureHeight});
  } else {
    setScreenMap(shown);
  }
  setScaledPresentation(scaled, shown);
  if (demoGLContext) reapplyViewport();
  if (g_screenReported) reportPicture(w, h, scaled);
}

bool toggleFullscreen() {
  Platform& p = platform();
  if (!demoWindow) return false;
  bool ok = p.setDesktopFullscreen(demoWindow, !p.isFullscreen(demoWindow));
  if (ok) updateScreenMap();
  return ok;
}

namespace {

int openScreen(const char** path) {
  if (demoOptions.screen == DemoOptions::Screen::Window) {
    *path = "resizable window";
    return createDemoWindowAs(kDemoWindowed, "Kelvra", WindowKind::Resizable);
  }
  // The 800x600 16-bit mode first, as the demo always did; where the display
  // has none (every modern desktop), full screen at the desktop's own mode;
  // the centred window last.
  *path = "mode switch";
  if (createDemoWindow(kDemoFullScreen, "Kelvra") == 0) return 0;
  destroyDemoWindow();
  if (platform().canFillDesktop()) {
    *path = "desktop full screen";
    if (createDemoWindowAs(kDemoFullScreen, "Kelvra", WindowKind::DesktopFullscreen) == 0) return 0;
    destroyDemoWindow();
  }
  *path = "centred window";
  if (createDemoWindow(kDemoWindowed, "Kelvra") == 0) return 0;
  return -1;
}

}  // namespace

int openDemoScreen() {
  const char* path = "";
  if (openScreen(&path) < 0) return -1;
  reportScreen(path);
  g_screenReported = demoOptions.verbose;
  return 0;
}

int setDisplayMode(int width, int height, int bitsPerPixel) {
  Platform& p = platform();
  DEVMODE mode{};
  for (uint32_t n = 0;; ++n) {
    bool ok = p.enumDisplaySettings(n, &mode);
    if (ok && mode.bitsPerPel == static_cast<uint32_t>(bitsPerPixel) &&
        mode.pelsWidth == static_cast<uint32_t>(width) && mode.pelsHeight == static_cast<uint32_t>(height))
      break;
    if (!ok) {
      p.changeDisplaySettings(nullptr, 0);
      return -1;
    }
  }
  mode.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  switch (p.changeDisplaySettings(&mode, CDS_TEST)) {
    case DISP_CHANGE_SUCCESSFUL: p.changeDisplaySettings(&mode, CDS_FULLSCREEN); return 0;
    case DISP_CHANGE_RESTART: return -4;
    case DISP_CHANGE_FAILED: return -2;
    case DISP_CHANGE_BADMODE: return -3;
    default: return 0;
  }
}

HGLRC createGLContext(HDC dc, uint8_t colourBits, uint8_t alphaBits, uint8_t depthBits, uint8_t accumBits,
                      uint8_t stencilBits) {
  Platform& p = platform();
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.size = 40;
  pfd.version = 1;
  pfd.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.pixelType = PFD_TYPE_RGBA;
  pfd.colorBits = colourBits;
  pfd.alphaBits = alphaBits;
  pfd.accumBits = accumBits;
  pfd.depthBits = depthBits;
  pfd.stencilBits = stencilBits;
  pfd.layerType = PFD_MAIN_PLANE;

  int format = p.choosePixelFormat(dc, &pfd);
  if (format == 0) return nullptr;
  PIXELFORMATDESCRIPTOR got{};
  p.describePixelFormat(dc, format, &got);
  // A generic format that is not accelerated is a slow software renderer.
  if ((got.flags & PFD_GENERIC_FORMAT) && !(got.flags & PFD_GENERIC_ACCELERATED)) return nullptr;
  if (!p.setPixelFormat(dc, format, &pfd)) return nullptr;
  HGLRC ctx = p.createContext(dc);
  if (!ctx) return nullptr;
  if (!p.makeCurrent(dc, ctx)) {
    p.deleteContext(ctx);
    return nullptr;
  }
  return ctx;
}

int createDemoWindow(uint8_t flags, const char* name) { return createDemoWindowAs(flags, name, WindowKind::Classic); }

int createDemoWindowAs(uint8_t flags, const char* name, WindowKind kind) {
  Platform& p = platform();
  WNDCLASS wc{};
  wc.style = CS_OWNDC;
  wc.wndProc = demoWindowProc;
  wc.instance = p.moduleHandle();
  wc.cursor = IDC_ARROW;
  wc.background = BLACK_BRUSH;
  wc.className = name;
  if (!p.registerClass(wc)) return -1;

  if (flags & kWindow640x480) {
    demoWidth = 640, demoHeight = 480;
  } else if (flags & kWindow800x600) {
    demoWidth = 800, demoHeight = 600;
  } else if (flags & kWindow1024x768) {
    demoWidth = 1024, demoHeight = 768;
  }
  int width = static_cast<int>(demoWidth), height = static_cast<int>(demoHeight);

  uint32_t style;
  int x, y;
  if (kind == WindowKind::DesktopFullscreen) {
    // No mode change: the window covers the screen at its own resolution.
    width = p.systemMetrics(SM_CXSCREEN);
    height = p.systemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0) return -2;
    style = WS_POPUP;
    x = y = CW_USEDEFAULT;
  } else if (flags & kWindowed) {
    style = WS_CAPTION_SYSMENU;
    if (kind == WindowKind::Resizable) {
      style |= WS_THICKFRAME;
      width = demoOptions.windowWidth, height = demoOptions.windowHeight;
    }
    int screenH = p.systemMetrics(SM_CYSCREEN);
    int screenW = p.systemMetrics(SM_CXSCREEN);
    x = screenW / 2 - width / 2;
    y = screenH / 2 - height / 2;
  } else {
    if (setDisplayMode(width, height, 16) < 0) return -2;
    style = WS_POPUP_FULLSCREEN;
    x = y = CW_USEDEFAULT;
  }

  demoWindow = p.createWindow(name, name, style, x, y, width, height);
  // Alt+Enter from the desktop's full screen gives the window --window would.
  if (kind == WindowKind::DesktopFullscreen) p.setWindowedSize(demoWindow, demoOptions.windowWidth, demoOptions.windowHeight);
  p.showWindow(demoWindow, SW_SHOWNORMAL);
  p.updateWindow(demoWindow);
  p.setFocus(demoWindow);
  p.showCursor(kind == WindowKind::Resizable);
  p.setCursorPos(width / 2, height / 2);
  demoDC = p.getDC(demoWindow);

  g_depthBits = flags & kWindowDepth16;
  HGLRC ctx = createGLContext(demoDC, 16, 0, g_depthBits, 0, 0);
  if (!ctx) return -2;
  demoGLContext = ctx;
  // Where the driver offers it, adaptive: a late frame tears rather than
  // waiting a whole refresh. The demo's clock stays the performance counter.
  p.setSwapInterval(demoOptions.vsync ? -1 : 0);
  updateScreenMap();
  return 0;
}

bool renewGLContext() {
  Platform& p = platform();
  if (!demoGLContext || !demoDC) return false;
  releasePresentation();
  releaseHeldPicture();
  p.makeCurrent(nullptr, nullptr);
  p.deleteContext(demoGLContext);
  demoGLContext = createGLContext(demoDC, 16, 0, g_depthBits, 0, 0);
  if (!demoGLContext) return false;
  p.setSwapInterval(demoOptions.vsync ? -1 : 0);
  updateScreenMap();
  return true;
}

void destroyDemoWindow() {
  Platform& p = platform();
  if (demoGLContext) {
    releasePresentation();
    releaseHeldPicture();
    p.makeCurrent(nullptr, nullptr);
    p.deleteContext(demoGLContext);
  }
  if (demoDC) p.releaseDC(demoWindow, demoDC);
  if (demoWindow) p.destroyWindow(demoWindow);
  p.changeDisplaySettings(nullptr, 0);
  p.showCursor(true);
  // Cleared so that a second call (after a failed attempt, or a fatal error
  // during shutdown) never frees the same thing twice.
  demoGLContext = nullptr;
  demoDC = nullptr;
  demoWindow = nullptr;
}

intptr_t demoWindowProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN) {
        toggleFullscreen();
        return 0;
      }
      [[fallthrough]];
    case WM_KEYDOWN:
      if (wParam != VK_ESCAPE) {
        handlePlayerKey(wParam);
        return 0;
      }
      [[fallthrough]];
    case WM_CLOSE:
      platform().postQuitMessage(0);
      exitFlag = 1;
      return 0;
    case WM_SIZE:
      updateScreenMap();
      return 0;
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return 0;
    default: return platform().defWindowProc(window, message, wParam, lParam);
  }
}
