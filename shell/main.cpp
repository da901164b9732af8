// Program entry, main loop, fatal errors and frame presentation.
#include <cstdio>
#include <cstdlib>

#include "assets/archive.h"
#include "audio/music.h"
#include "platform/win.h"
#include "shell/demo.h"
#include "shell/sequencer.h"
#include "shell/window.h"

uint8_t exitFlag = 0;

namespace {

[[noreturn]] void shellFatal(const char* message) {
  // Said on stderr first: the box only appears where someone can see it.
  // The message is the demo's own; the line under it names the file and the
  // cause when an archive or picture failed.
  std::fprintf(stderr, "Error: %s\n", message);
  if (*assetFailure()) std::fprintf(stderr, "%s\n", assetFailure());
  std::fflush(stderr);
  destroyDemoWindow();
  platform().messageBox(message, "Error", MB_ICONERROR);
  std::exit(1);
}

int shellPresent() { return platform().swapBuffers(demoDC) ? 1 : 0; }

}  // namespace

void installShellServices() { hostImports = {shellFatal, shellPresent}; }

int WinMain(void*, void*, char*, int) {
  // Zeroed, so that a run that never retrieves a message ends with status 0.
  MSG msg{};
  installShellServices();

  if (createDemoWindow(0x12, "Kelvra") < 0) {
    // No 800x600 16-bit full-screen mode (or no context there): the same
    // window, windowed and centred.
    destroyDemoWindow();
    if (createDemoWindow(0x92, "Kelvra") < 0)
      fatalError("Can't create an 800x600 OpenGL window with a 16-bit depth buffer");
  }
  if (openArchive() < 0) fatalError("Error opening PAK file");
  sequencerInit();
  clearAssetFailure();  // a picture the scenes could do without is no cause of what follows
  musicStart(kMusicPath, 1);
  musicPlay();
  clockReset();

  Platform& p = platform();
  while (!exitFlag) {
    if (p.peekMessage(&msg, true)) {
      p.translateMessage(&msg);
      p.dispatchMessage(&msg);
    } else {
      sequencerStep();
    }
  }

  destroyDemoWindow();
  musicStop();
  return static_cast<int>(msg.wParam);
}
