// A window system that hands every call on to another one. Subclasses
// override the calls they want to watch or change: frame grabbers read the
// finished picture back in swapBuffers, before the swap.
#pragma once

#include "platform/win.h"

// Every Platform call is forwarded, so a subclass only has to override the few it watches, and the
// rest behave exactly as the wrapped platform does.
class ForwardingPlatform : public Platform {
 public:
  // Only a reference is held, not ownership: the wrapped platform must outlive this wrapper. The
  // reference member also makes the class non-assignable.
  explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}
  // Lets a subclass reach the wrapped platform directly, bypassing its own overrides.
  Platform& inner() { return inner_; }

  void* moduleHandle() override;
  bool registerClass(const WNDCLASS& wc) override;
  int systemMetrics(int index) override;
  HWND createWindow(const char* className, const char* title, uint32_t style, int x, int y, int width,
                    int height) override;
  void showWindow(HWND w, int cmd) override;
  void updateWindow(HWND w) override;
  void setFocus(HWND w) override;
  void showCursor(bool show) override;
  void setCursorPos(int x, int y) override;
  HDC getDC(HWND w) override;
  void releaseDC(HWND w, HDC dc) override;
  void destroyWindow(HWND w) override;
  intptr_t defWindowProc(HWND w, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  void postQuitMessage(int code) override;
  bool enumDisplaySettings(uint32_t modeNumber, DEVMODE* out) override;
  int changeDisplaySettings(const DEVMODE* mode, uint32_t flags) override;
  int choosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) override;
  int describePixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR* out) override;
  bool setPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd) override;
  HGLRC createContext(HDC dc) override;
  bool makeCurrent(HDC dc, HGLRC ctx) override;
  bool deleteContext(HGLRC ctx) override;
  // The usual hook for frame grabbers: read the picture, then call this base version to swap.
  bool swapBuffers(HDC dc) override;
  bool peekMessage(MSG* msg, bool remove) override;
  void translateMessage(const MSG* msg) override;
  intptr_t dispatchMessage(const MSG* msg) override;
  int messageBox(const char* text, const char* caption, uint32_t style) override;
  void queryPerformanceFrequency(int64_t* out) override;
  void queryPerformanceCounter(int64_t* out) override;
  bool selectDisplay(int index) override;
  bool drawableSize(HWND w, int* width, int* height) override;
  bool setDesktopFullscreen(HWND w, bool on) override;
  bool isFullscreen(HWND w) override;
  void setWindowedSize(HWND w, int width, int height) override;
  bool windowDisplayMode(HWND w, DEVMODE* out) override;
  bool setSwapInterval(int interval) override;
  int swapInterval() override;
  const char* rendererName() override;

 private:
  // Bound once at construction and never reseated.
  Platform& inner_;
};
