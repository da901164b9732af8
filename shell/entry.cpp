// The process entry: reads the options, refuses to play where nobody could
// see it, and hands the demo's scene table and control to WinMain.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/archive.h"
#include "cli/parser.h"
#include "scenes/scene_table.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/sequencer.h"

#ifndef KELVRA_INSTALLED_DATA
#define KELVRA_INSTALLED_DATA ""
#endif

namespace {

// Somewhere to show a picture: an X or Wayland display, or a video driver
// chosen on purpose (SDL's offscreen driver plays with nobody watching).
bool haveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  int status = parseDemoOptions(argc, argv, &demoOptions);
  if (status != cli::kRun) return status;
  if (!haveDisplay()) {
    std::fprintf(stderr,
                 "kelvra: no display to play on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "To make a video of the demo without a display: kelvra-tool capture -o kelvra.mp4\n");
    return cli::kFailure;
  }
  // SDL would turn Ctrl-C into a quit event that nobody reads while an
  // error box is open; the demo handles the signals itself.
  setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
  installSignalHandlers();
  static std::string archive;
  archive = chooseArchive(demoOptions, KELVRA_INSTALLED_DATA);
  archiveFileName = archive.c_str();
  sceneTableWriter = writeSceneTable;
  return WinMain(nullptr, nullptr, nullptr, 0);
}
