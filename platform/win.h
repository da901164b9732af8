// The window-system interface the shell is written against. It keeps the
// shape of the classic desktop API the demo was designed for (window classes,
// display-mode records, pixel-format descriptors, a message queue with
// virtual-key codes, a performance counter), so the shell can follow its
// start-up order call for call. Implementations: SDL2 (sdl_platform.cpp),
// a scripted fake for tests (fake_platform.h), and the virtual-time capture
// platform.
#pragma once

#include <cstdint>

// Window messages and their parameters.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_SIZE = 0x0005;  // lParam: width | height << 16, in drawable pixels
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;  // a key pressed with Alt held
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uintptr_t VK_RETURN = 0x0D;
constexpr uintptr_t VK_ESCAPE = 27;

// Display settings.
constexpr uint32_t DM_BITSPERPEL = 0x00040000;
constexpr uint32_t DM_PELSWIDTH = 0x00080000;
constexpr uint32_t DM_PELSHEIGHT = 0x00100000;
constexpr uint32_t CDS_TEST = 2;
constexpr uint32_t CDS_FULLSCREEN = 4;
constexpr int DISP_CHANGE_SUCCESSFUL = 0;
constexpr int DISP_CHANGE_RESTART = 1;
constexpr int DISP_CHANGE_FAILED = -1;
constexpr int DISP_CHANGE_BADMODE = -2;

// Window styles and show commands.
constexpr uint32_t CS_OWNDC = 0x20;
constexpr uint32_t WS_CAPTION_SYSMENU = 0x00C80000;  // WS_CAPTION | WS_SYSMENU
constexpr uint32_t WS_POPUP_FULLSCREEN = 0x87000000;  // WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZE
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;  // the user may resize the window
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
constexpr int SW_SHOWNORMAL = 1;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr uint32_t IDC_ARROW = 32512;
constexpr int BLACK_BRUSH = 4;
constexpr uint32_t MB_ICONERROR = 0x10;

// Pixel formats.
constexpr uint32_t PFD_DOUBLEBUFFER = 0x01;
constexpr uint32_t PFD_DRAW_TO_WINDOW = 0x04;
constexpr uint32_t PFD_SUPPORT_OPENGL = 0x20;
constexpr uint32_t PFD_GENERIC_FORMAT = 0x40;
constexpr uint32_t PFD_GENERIC_ACCELERATED = 0x1000;
constexpr uint8_t PFD_TYPE_RGBA = 0;
constexpr uint8_t PFD_MAIN_PLANE = 0;

using HWND = struct WindowTag*;
using HDC = struct DeviceContextTag*;
using HGLRC = struct GLContextTag*;
using WNDPROC = intptr_t (*)(HWND, uint32_t, uintptr_t, intptr_t);

struct WNDCLASS {
  uint32_t style;
  WNDPROC wndProc;
  void* instance;
  uint32_t cursor;
  int background;
  const char* menuName;
  const char* className;
};

struct DEVMODE {
  uint32_t fields;
  uint32_t bitsPerPel;
  uint32_t pelsWidth;
  uint32_t pelsHeight;
  uint32_t displayFrequency;
};

struct PIXELFORMATDESCRIPTOR {
  uint16_t size;
  uint16_t version;
  uint32_t flags;
  uint8_t pixelType;
  uint8_t colorBits;
  uint8_t redBits, redShift, greenBits, greenShift, blueBits, blueShift;
  uint8_t alphaBits, alphaShift;
  uint8_t accumBits, accumRedBits, accumGreenBits, accumBlueBits, accumAlphaBits;
  uint8_t depthBits;
  uint8_t stencilBits;
  uint8_t auxBuffers;
  uint8_t layerType;
  uint8_t reserved;
  uint32_t layerMask, visibleMask, damageMask;
};

struct MSG {
  HWND hwnd;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Windows
  virtual void* moduleHandle() = 0;
  virtual bool registerClass(const WNDCLASS& wc) = 0;
  virtual int systemMetrics(int index) = 0;
  virtual HWND createWindow(const char* className, const char* title, uint32_t style, int x, int y, int width,
                            int height) = 0;
  virtual void showWindow(HWND w, int cmd) = 0;
  virtual void updateWindow(HWND w) = 0;
  virtual void setFocus(HWND w) = 0;
  virtual void showCursor(bool show) = 0;
  virtual void setCursorPos(int x, int y) = 0;
  virtual HDC getDC(HWND w) = 0;
  virtual void releaseDC(HWND w, HDC dc) = 0;
  virtual void destroyWindow(HWND w) = 0;
  virtual intptr_t defWindowProc(HWND w, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
  virtual void postQuitMessage(int code) = 0;

  // Display modes. A null mode with flags 0 restores the registry mode.
  virtual bool enumDisplaySettings(uint32_t modeNumber, DEVMODE* out) = 0;
  virtual int changeDisplaySettings(const DEVMODE* mode, uint32_t flags) = 0;

  // Pixel formats and GL contexts.
  virtual int choosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) = 0;
  virtual int describePixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR* out) = 0;
  virtual bool setPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd) = 0;
  virtual HGLRC createContext(HDC dc) = 0;
  virtual bool makeCurrent(HDC dc, HGLRC ctx) = 0;
  virtual bool deleteContext(HGLRC ctx) = 0;
  virtual bool swapBuffers(HDC dc) = 0;

  // Messages. peekMessage never waits.
  virtual bool peekMessage(MSG* msg, bool remove) = 0;
  virtual void translateMessage(const MSG* msg) = 0;
  virtual intptr_t dispatchMessage(const MSG* msg) = 0;

  // Message box: blocks until dismissed where there is a display.
  virtual int messageBox(const char* text, const char* caption, uint32_t style) = 0;

  // Performance counter.
  virtual void queryPerformanceFrequency(int64_t* out) = 0;
  virtual void queryPerformanceCounter(int64_t* out) = 0;

  // Beyond the classic interface: what a modern screen needs. Each has a
  // default for platforms that have only the one fixed 800 x 600 surface.

  // Whether a window can cover a screen someone sees at its own mode. Not
  // on headless drivers, nor for the capture's virtual screen.
  virtual bool canFillDesktop() { return false; }
  // Which display modes, metrics and new windows refer to. False when there
  // is no such display.
  virtual bool selectDisplay(int index) { return index == 0; }
  // The window's drawable in pixels (not points, on a high-density screen).
  virtual bool drawableSize(HWND, int* width, int* height) {
    *width = 800, *height = 600;
    return true;
  }
  // Between full screen at the desktop's own mode (no mode change) and a
  // window of its last windowed size, centred on its display.
  virtual bool setDesktopFullscreen(HWND, bool) { return false; }
  virtual bool isFullscreen(HWND) { return false; }
  // The size the window takes when it leaves full screen; a window born
  // full screen would otherwise keep the whole screen's size.
  virtual void setWindowedSize(HWND, int, int) {}
  // The display mode a window switched the screen to (the classic full
  // screen); false when it changed no mode.
  virtual bool windowDisplayMode(HWND, DEVMODE*) { return false; }
  // 1 waits for the display's refresh, -1 adaptive, 0 never waits.
  virtual bool setSwapInterval(int) { return false; }
  // The interval in force (0 also where the driver cannot say).
  virtual int swapInterval() { return 0; }
  // The current GL context's renderer name, empty without one.
  virtual const char* rendererName() { return ""; }
};

// The platform the shell talks to. Defaults to the SDL2 platform.
Platform& platform();
void setPlatform(Platform* p);  // nullptr: back to the default
Platform* sdlPlatform();        // the process's SDL2 platform
