// The process entry: reads the options, refuses to play where nobody could
// see it, and hands the demo's scene table and control to WinMain.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "assets/archive.h"
#include "cli/parser.h"
#include "scenes/scene_table.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/player.h"
#include "shell/sequencer.h"
#include "platform/win.h"

namespace {

// The installed archive sits beside the program's folder, in
// share/kelvra/, wherever the tree was installed (bin/../share/kelvra).
std::string installedArchive() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string path(exe, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash) + "/../share/kelvra/data.dat";
}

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
  if (demoOptions.display != 0 && !platform().selectDisplay(demoOptions.display)) {
    std::fprintf(stderr, "kelvra: there is no display %d\n", demoOptions.display);
    return cli::kFailure;
  }
  static std::string archive;
  archive = chooseArchive(demoOptions, installedArchive().c_str());
  archiveFileName = archive.c_str();
  sceneTableWriter = writeSceneTable;
  sceneStateReset = resetSceneState;
  return WinMain(nullptr, nullptr, nullptr, 0);
}
