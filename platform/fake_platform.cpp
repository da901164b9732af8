// Scripted platform and audio library for tests; see fake_platform.h.
#include "platform/fake_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {
// The three handles are fixed non-null values that only have to differ from nullptr so callers see
// success. The fake never dereferences them, and tests can compare what they got against them.
HWND const kWindow = reinterpret_cast<HWND>(0x1000);
HDC const kDC = reinterpret_cast<HDC>(0x2000);
HGLRC const kContext = reinterpret_cast<HGLRC>(0x3000);
}  // namespace

// Exact whole-string match anywhere in the log. Order and repeats are ignored, so an entry logged
// twice answers the same as one logged once.
bool FakePlatform::logged(const std::string& entry) const {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

void* FakePlatform::moduleHandle() { return this; }

// The window procedure is kept only on success, because dispatchMessage later routes every message
// to it. A failing script leaves any earlier one in place.
bool FakePlatform::registerClass(const WNDCLASS& wc) {
  log.push_back("registerClass " + std::string(wc.className ? wc.className : ""));
  if (registerOk) wndProc = wc.wndProc;
  return registerOk;
}

// Any index other than SM_CXSCREEN is answered as the height and logged as "cy".
int FakePlatform::systemMetrics(int index) {
  log.push_back(index == SM_CXSCREEN ? "systemMetrics cx" : "systemMetrics cy");
  return index == SM_CXSCREEN ? screenWidth : screenHeight;
}

// Title, style and geometry are recorded even when createWindowOk scripts a failure, so a test can
// still check what was asked for.
HWND FakePlatform::createWindow(const char*, const char* title, uint32_t style, int x, int y, int width,
                                int height) {
  log.push_back("createWindow");
  windowTitle = title ? title : "";
  windowStyle = style;
  windowX = x, windowY = y, windowW = width, windowH = height;
  return createWindowOk ? kWindow : nullptr;
}

void FakePlatform::showWindow(HWND, int cmd) { log.push_back("showWindow " + std::to_string(cmd)); }
void FakePlatform::updateWindow(HWND) { log.push_back("updateWindow"); }
void FakePlatform::setFocus(HWND) { log.push_back("setFocus"); }
void FakePlatform::showCursor(bool show) { log.push_back(show ? "showCursor 1" : "showCursor 0"); }
void FakePlatform::setCursorPos(int x, int y) {
  log.push_back("setCursorPos " + std::to_string(x) + " " + std::to_string(y));
}
HDC FakePlatform::getDC(HWND) {
  log.push_back("getDC");
  return kDC;
}
void FakePlatform::releaseDC(HWND, HDC) { log.push_back("releaseDC"); }
void FakePlatform::destroyWindow(HWND) { log.push_back("destroyWindow"); }
// Every message gets the same fixed non-zero answer, whatever it is.
intptr_t FakePlatform::defWindowProc(HWND, uint32_t msg, uintptr_t, intptr_t) {
  log.push_back("defWindowProc " + std::to_string(msg));
  return 0x5A;
}
// Counted, so a test can see a quit posted more than once.
void FakePlatform::postQuitMessage(int) {
  log.push_back("postQuitMessage");
  ++quitPosted;
}

// The mode number indexes the scripted list directly. With two modes, numbers 0 and 1 fill out and
// number 2 ends the enumeration with false, leaving out untouched.
bool FakePlatform::enumDisplaySettings(uint32_t modeNumber, DEVMODE* out) {
  if (modeNumber >= modes.size()) return false;
  *out = modes[modeNumber];
  return true;
}

// changes and changeFlags gain one entry per call. A null mode means restore: it is stored as a
// zeroed record and always succeeds. With a mode, only CDS_TEST gets the scripted testResult; any
// other flags succeed.
int FakePlatform::changeDisplaySettings(const DEVMODE* mode, uint32_t flags) {
  changes.push_back(mode ? *mode : DEVMODE{});
  changeFlags.push_back(flags);
  if (!mode) {
    log.push_back("restoreDisplay");
    return DISP_CHANGE_SUCCESSFUL;
  }
  log.push_back(flags == CDS_TEST ? "testDisplay" : "changeDisplay " + std::to_string(flags));
  return flags == CDS_TEST ? testResult : DISP_CHANGE_SUCCESSFUL;
}

// The request is stored so describePixelFormat can echo it back. chosenFormat 0 scripts "no
// format".
int FakePlatform::choosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* pfd) {
  log.push_back("choosePixelFormat");
  requested = *pfd;
  return chosenFormat;
}

// The format index is ignored. The answer is the last request with its flags replaced by
// formatFlags, which is all zeroes if choosePixelFormat was never called.
int FakePlatform::describePixelFormat(HDC, int, PIXELFORMATDESCRIPTOR* out) {
  log.push_back("describePixelFormat");
  *out = requested;
  out->flags = formatFlags;
  return 1;
}

bool FakePlatform::setPixelFormat(HDC, int, const PIXELFORMATDESCRIPTOR*) {
  log.push_back("setPixelFormat");
  return setFormatOk;
}

HGLRC FakePlatform::createContext(HDC) {
  log.push_back("createContext");
  return contextOk ? kContext : nullptr;
}

// Releasing the context (a null ctx) always succeeds; makeCurrentOk scripts only binding one.
bool FakePlatform::makeCurrent(HDC, HGLRC ctx) {
  log.push_back(ctx ? "makeCurrent" : "makeCurrent none");
  return ctx ? makeCurrentOk : true;
}

bool FakePlatform::deleteContext(HGLRC) {
  log.push_back("deleteContext");
  return true;
}

// Swaps are counted, not logged, so the log does not grow with every frame.
bool FakePlatform::swapBuffers(HDC) {
  ++swaps;
  return true;
}

// Peeking without remove returns the same front message again on the next call.
bool FakePlatform::peekMessage(MSG* msg, bool remove) {
  if (messages.empty()) return false;
  *msg = messages.front();
  if (remove) messages.pop_front();
  return true;
}

void FakePlatform::translateMessage(const MSG*) {}

// Messages reach the procedure captured by registerClass, or get 0 when none was kept.
intptr_t FakePlatform::dispatchMessage(const MSG* msg) {
  return wndProc ? wndProc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// Only the last box is remembered; the answer is always 1.
int FakePlatform::messageBox(const char* text, const char* caption, uint32_t style) {
  log.push_back("messageBox");
  messageBoxText = text;
  messageBoxCaption = caption;
  messageBoxStyle = style;
  return 1;
}

void FakePlatform::queryPerformanceFrequency(int64_t* out) { *out = frequency; }

// Readings are consumed front first, but the last one stays. With {10, 20} the calls read 10, 20,
// 20, 20 and so on; an empty queue reads 0.
void FakePlatform::queryPerformanceCounter(int64_t* out) {
  *out = counter.empty() ? 0 : counter.front();
  if (counter.size() > 1) counter.pop_front();
}

uint32_t FakeAudio::getVersion() {
  log.push_back("getVersion");
  return version;
}
// Logs as, for example, "init -1 44100 0".
int FakeAudio::init(int device, uint32_t frequency, uint32_t flags, HWND) {
  log.push_back("init " + std::to_string(device) + " " + std::to_string(frequency) + " " + std::to_string(flags));
  return initResult;
}
int FakeAudio::start() {
  log.push_back("start");
  return 1;
}
int FakeAudio::streamFree(uint32_t stream) {
  log.push_back("streamFree " + std::to_string(stream));
  return 1;
}
// Only the last call's file, offset and length are kept. Setting streamHandle to 0 scripts a
// failed creation, and known() then rejects every stream.
uint32_t FakeAudio::streamCreateFile(int memory, const char* f, uint32_t off, uint32_t len, uint32_t flags) {
  log.push_back("streamCreateFile " + std::to_string(memory) + " " + std::to_string(flags));
  file = f ? f : "";
  offset = off;
  length = len;
  return streamHandle;
}
int FakeAudio::streamPlay(uint32_t stream, int flush, uint32_t flags) {
  log.push_back("streamPlay " + std::to_string(stream) + " " + std::to_string(flush) + " " + std::to_string(flags));
  return playResult;
}
int FakeAudio::free() {
  log.push_back("free");
  return 1;
}
// Moves the position with no handle check, and not at all while paused.
void FakeAudio::advance(uint64_t frames) {
  if (!paused) position += static_cast<int64_t>(frames);
}
// The call is logged before the handle is checked, so a failed pause of an unknown stream still
// shows in the log.
int FakeAudio::channelPause(uint32_t stream) {
  log.push_back("pause " + std::to_string(stream));
  if (!known(stream)) return 0;
  paused = true;
  return 1;
}
int FakeAudio::channelResume(uint32_t stream) {
  log.push_back("resume " + std::to_string(stream));
  if (!known(stream)) return 0;
  paused = false;
  return 1;
}
// Frames beyond INT64_MAX are clamped, so a huge request cannot turn the signed position negative.
int FakeAudio::channelSetPosition(uint32_t stream, uint64_t frame) {
  log.push_back("seek " + std::to_string(stream) + " " + std::to_string(frame));
  if (!known(stream)) return 0;
  position = static_cast<int64_t>(std::min<uint64_t>(frame, INT64_MAX));
  return 1;
}
// An unknown handle answers -1, the interface's "no position".
int64_t FakeAudio::channelGetPosition(uint32_t stream) { return known(stream) ? position : -1; }
