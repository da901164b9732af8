// Every call of ForwardingPlatform goes straight to the wrapped platform.
#include "platform/forwarding_platform.h"

// Each call passes its arguments on unchanged and returns the inner answer. No state is kept here,
// so a subclass that overrides one call changes only that call.
void* ForwardingPlatform::moduleHandle() { return inner_.moduleHandle(); }
bool ForwardingPlatform::registerClass(const WNDCLASS& wc) { return inner_.registerClass(wc); }
int ForwardingPlatform::systemMetrics(int index) { return inner_.systemMetrics(index); }
// The argument order is kept exactly; the inner platform sees the same window request the caller
// made.
HWND ForwardingPlatform::createWindow(const char* className, const char* title, uint32_t style, int x, int y,
                                      int width, int height) {
  return inner_.createWindow(className, title, style, x, y, width, height);
}
void ForwardingPlatform::showWindow(HWND w, int cmd) { inner_.showWindow(w, cmd); }
void ForwardingPlatform::updateWindow(HWND w) { inner_.updateWindow(w); }
void ForwardingPlatform::setFocus(HWND w) { inner_.setFocus(w); }
void ForwardingPlatform::showCursor(bool show) { inner_.showCursor(show); }
void ForwardingPlatform::setCursorPos(int x, int y) { inner_.setCursorPos(x, y); }
HDC ForwardingPlatform::getDC(HWND w) { return inner_.getDC(w); }
void ForwardingPlatform::releaseDC(HWND w, HDC dc) { inner_.releaseDC(w, dc); }
void ForwardingPlatform::destroyWindow(HWND w) { inner_.destroyWindow(w); }
// Unhandled messages end in the inner platform's default handling, and its result goes back to the
// caller.
intptr_t ForwardingPlatform::defWindowProc(HWND w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  return inner_.defWindowProc(w, msg, wParam, lParam);
}
// The exit code is passed through untouched.
void ForwardingPlatform::postQuitMessage(int code) { inner_.postQuitMessage(code); }
bool ForwardingPlatform::enumDisplaySettings(uint32_t modeNumber, DEVMODE* out) {
  return inner_.enumDisplaySettings(modeNumber, out);
}
int ForwardingPlatform::changeDisplaySettings(const DEVMODE* mode, uint32_t flags) {
  return inner_.changeDisplaySettings(mode, flags);
}
int ForwardingPlatform::choosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) {
  return inner_.choosePixelFormat(dc, pfd);
}
int ForwardingPlatform::describePixelFormat(HDC dc, int format, PIXELFORMATDESCRIPTOR* out) {
  return inner_.describePixelFormat(dc, format, out);
}
bool ForwardingPlatform::setPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
  return inner_.setPixelFormat(dc, format, pfd);
}
HGLRC ForwardingPlatform::createContext(HDC dc) { return inner_.createContext(dc); }
bool ForwardingPlatform::makeCurrent(HDC dc, HGLRC ctx) { return inner_.makeCurrent(dc, ctx); }
bool ForwardingPlatform::deleteContext(HGLRC ctx) { return inner_.deleteContext(ctx); }
// A subclass that overrides swapBuffers must still call this (or inner() directly) for the swap to
// happen. Anything it reads back has to come before that call.
bool ForwardingPlatform::swapBuffers(HDC dc) { return inner_.swapBuffers(dc); }
bool ForwardingPlatform::peekMessage(MSG* msg, bool remove) { return inner_.peekMessage(msg, remove); }
void ForwardingPlatform::translateMessage(const MSG* msg) { inner_.translateMessage(msg); }
// Dispatch goes to the inner platform, which holds the window procedure because registerClass was
// forwarded too. With FakePlatform inside, the procedure it captured runs.
intptr_t ForwardingPlatform::dispatchMessage(const MSG* msg) { return inner_.dispatchMessage(msg); }
int ForwardingPlatform::messageBox(const char* text, const char* caption, uint32_t style) {
  return inner_.messageBox(text, caption, style);
}
// The inner platform writes through out directly; nothing is converted on the way.
void ForwardingPlatform::queryPerformanceFrequency(int64_t* out) { inner_.queryPerformanceFrequency(out); }
void ForwardingPlatform::queryPerformanceCounter(int64_t* out) { inner_.queryPerformanceCounter(out); }
// The display, fullscreen, swap-interval and renderer calls forward the same way. A wrapper around
// any platform answers them exactly as that platform does.
bool ForwardingPlatform::selectDisplay(int index) { return inner_.selectDisplay(index); }
bool ForwardingPlatform::drawableSize(HWND w, int* width, int* height) { return inner_.drawableSize(w, width, height); }
bool ForwardingPlatform::setDesktopFullscreen(HWND w, bool on) { return inner_.setDesktopFullscreen(w, on); }
bool ForwardingPlatform::isFullscreen(HWND w) { return inner_.isFullscreen(w); }
void ForwardingPlatform::setWindowedSize(HWND w, int width, int height) { inner_.setWindowedSize(w, width, height); }
bool ForwardingPlatform::windowDisplayMode(HWND w, DEVMODE* out) { return inner_.windowDisplayMode(w, out); }
bool ForwardingPlatform::setSwapInterval(int interval) { return inner_.setSwapInterval(interval); }
int ForwardingPlatform::swapInterval() { return inner_.swapInterval(); }
// The inner string pointer is returned as is, so it lives exactly as long as the inner platform
// keeps it.
const char* ForwardingPlatform::rendererName() { return inner_.rendererName(); }
