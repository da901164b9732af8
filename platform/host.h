// What the layers above the platform (music, scenes) import from the program
// that hosts them: the fatal-error exit, the buffer swap that ends a frame,
// and the demo's window and its size. The shell implements them and fills the
// table at start-up; music and scenes never link the shell, so the libraries
// depend on each other in one direction only.
#pragma once

#include <cstdint>

#include "platform/win.h"

struct HostImports {
  // Shows an already formatted message and ends the process with status 1.
  void (*fatal)(const char* message);  // must not return
  // Shows the finished frame; 1 on success.
  int (*present)();
};

// Until the shell installs its own, fatal prints "Error: <message>" on
// standard error and exits with status 1, and present swaps demoDC.
extern HostImports hostImports;

// The demo's window, kept current by the shell's window module.
extern HWND demoWindow;
extern HDC demoDC;
extern HGLRC demoGLContext;
extern uint32_t demoWidth;   // current width in pixels, 800 at start
extern uint32_t demoHeight;  // current height in pixels, 600 at start

// Formats the message and hands it to hostImports.fatal. Never returns.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Why the next fatal error happens, in the words of the library that failed
// ("ALSA: Couldn't open audio device: ..."); the shell prints it on a second
// line under the specified message. Null or empty clears it.
void setFatalCause(const char* cause);
const char* fatalCause();

// Shows the finished frame through hostImports.present.
int presentFrame();
