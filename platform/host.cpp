// The host import table and its defaults; see host.h.
#include "platform/host.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

HWND demoWindow = nullptr;
HDC demoDC = nullptr;
HGLRC demoGLContext = nullptr;
uint32_t demoWidth = 800;
uint32_t demoHeight = 600;

namespace {

// Causes longer than the buffer are cut short.
char g_cause[512] = "";

[[noreturn]] void printAndExit(const char* message) {
  std::fprintf(stderr, "Error: %s\n", message);
  std::fflush(stderr);
  std::exit(1);
}

// The platform's swap result becomes the 1 or 0 that presentFrame reports.
int swapDemoBuffers() { return platform().swapBuffers(demoDC) ? 1 : 0; }

}  // namespace

HostImports hostImports = {printAndExit, swapDemoBuffers};

void fatalError(const char* format, ...) {
  // Messages are truncated to 1023 characters.
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  hostImports.fatal(message);
  std::exit(1);  // a handler that returned after all
}

// The cause is passed as an argument to "%s", so percent signs in it are copied as they are, not
// read as format directives.
void setFatalCause(const char* cause) { std::snprintf(g_cause, sizeof g_cause, "%s", cause ? cause : ""); }
const char* fatalCause() { return g_cause; }

int presentFrame() { return hostImports.present(); }
