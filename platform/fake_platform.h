// A scripted window system for tests: display modes, pixel formats, messages
// and counter readings are set up by the test, and every call is logged.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/win.h"

class FakePlatform : public Platform {
 public:
  // Script
  bool registerOk = true;
  bool createWindowOk = true;
  int screenWidth = 1024, screenHeight = 768;
  std::vector<DEVMODE> modes;
  int testResult = DISP_CHANGE_SUCCESSFUL;  // answer to CDS_TEST
  int chosenFormat = 1;                     // 0: no format
  uint32_t formatFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  bool setFormatOk = true;
  bool contextOk = true;
  bool makeCurrentOk = true;
  std::deque<MSG> messages;
  std::deque<int64_t> counter;  // successive counter readings; the last repeats
  int64_t frequency = 1000000;

  // What happened
  std::vector<std::string> log;
  std::vector<DEVMODE> changes;  // records passed to changeDisplaySettings (null: zeroed record)
  std::vector<uint32_t> changeFlags;
  PIXELFORMATDESCRIPTOR requested{};
  std::string messageBoxText, messageBoxCaption;
  uint32_t messageBoxStyle = 0;
  int swaps = 0;
  int quitPosted = 0;
  WNDPROC wndProc = nullptr;
  std::string windowTitle;
  uint32_t windowStyle = 0;
  int windowX = 0, windowY = 0, windowW = 0, windowH = 0;

  bool logged(const std::string& entry) const;

  void* moduleHandle() override;
  bool registerClass(const WNDCLASS& wc) override;
  int systemMetrics(int index) override;
  HWND createWindow(const char* className, const char* title, uint32_t style, int x, int y, int width,
                    int height) override;
  void showWindow(HWND, int cmd) override;
  void updateWindow(HWND) override;
  void setFocus(HWND) override;
  void showCursor(bool show) override;
  void setCursorPos(int x, int y) override;
  HDC getDC(HWND) override;
  void releaseDC(HWND, HDC) override;
  void destroyWindow(HWND) override;
  intptr_t defWindowProc(HWND, uint32_t msg, uintptr_t, intptr_t) override;
  void postQuitMessage(int code) override;
  bool enumDisplaySettings(uint32_t modeNumber, DEVMODE* out) override;
  int changeDisplaySettings(const DEVMODE* mode, uint32_t flags) override;
  int choosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* pfd) override;
  int describePixelFormat(HDC, int format, PIXELFORMATDESCRIPTOR* out) override;
  bool setPixelFormat(HDC, int format, const PIXELFORMATDESCRIPTOR*) override;
  HGLRC createContext(HDC) override;
  bool makeCurrent(HDC, HGLRC ctx) override;
  bool deleteContext(HGLRC) override;
  bool swapBuffers(HDC) override;
  bool peekMessage(MSG* msg, bool remove) override;
  void translateMessage(const MSG*) override;
  intptr_t dispatchMessage(const MSG* msg) override;
  int messageBox(const char* text, const char* caption, uint32_t style) override;
  void queryPerformanceFrequency(int64_t* out) override;
  void queryPerformanceCounter(int64_t* out) override;
};

// An audio library whose answers the test chooses; logs each call.
class FakeAudio : public AudioLibrary {
 public:
  uint32_t version = kAudioLibraryVersion;
  int initResult = 1;
  uint32_t streamHandle = 7;
  int playResult = 1;
  std::vector<std::string> log;
  std::string file;
  uint32_t offset = 0, length = 0;
  // The stream's place in 44.1 kHz sample frames: what the last seek set,
  // moved on only by advance() (the test plays the music), and not while
  // paused. Pause, resume and seek are logged ("pause 7", "seek 7 1764000");
  // reading the position is not, as a shell may ask for it every frame.
  int64_t position = 0;
  bool paused = false;
  void advance(uint64_t frames);

  uint32_t getVersion() override;
  int init(int device, uint32_t frequency, uint32_t flags, HWND window) override;
  int start() override;
  int streamFree(uint32_t stream) override;
  uint32_t streamCreateFile(int memory, const char* f, uint32_t off, uint32_t len, uint32_t flags) override;
  int streamPlay(uint32_t stream, int flush, uint32_t flags) override;
  int free() override;
  int channelPause(uint32_t stream) override;
  int channelResume(uint32_t stream) override;
  int channelSetPosition(uint32_t stream, uint64_t frame) override;
  int64_t channelGetPosition(uint32_t stream) override;

 private:
  bool known(uint32_t stream) const { return stream != 0 && stream == streamHandle; }
};
