// Program entry, main loop, fatal errors, frame presentation and the ending
// of the process by signals.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "assets/archive.h"
#include "audio/music.h"
#include "platform/screen_map.h"
#include "platform/win.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/player.h"
#include "shell/sequencer.h"
#include "shell/window.h"

uint8_t exitFlag = 0;

namespace {

volatile sig_atomic_t g_signal = 0;  // the signal that asked the demo to end
volatile sig_atomic_t g_inBox = 0;   // an error box is open: nothing reads the loop

// Ends the children an error box runs in (the X11 box is drawn by a forked
// copy of this process, which would otherwise stay on screen), with calls
// that are safe in a signal handler.
void endBoxChildren() {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/children", static_cast<int>(getpid()));
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buf[512];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return;
  buf[n] = '\0';
  long pid = 0;
  for (ssize_t i = 0; i <= n; ++i) {
    if (buf[i] >= '0' && buf[i] <= '9') {
      pid = pid * 10 + (buf[i] - '0');
    } else {
      if (pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
      pid = 0;
    }
  }
}

// The first Ctrl-C or SIGTERM ends the main loop, which takes the display
// down as usual. While an error box waits (the display is already restored)
// or at a second signal, the process ends here and now.
void onSignal(int sig) {
  if (g_inBox || g_signal) {
    endBoxChildren();
    _exit(128 + sig);
  }
  g_signal = sig;
}

[[noreturn]] void shellFatal(const char* message) {
  // Said on stderr first: the box only appears where someone can see it.
  // The message is the demo's own; the line under it names the file and the
  // cause when an archive or picture failed.
  std::fprintf(stderr, "Error: %s\n", message);
  const char* cause = fatalCause();
  if (cause && *cause) std::fprintf(stderr, "%s\n", cause);
  std::fflush(stderr);
  destroyDemoWindow();
  if (!g_signal) {
    g_inBox = 1;
    platform().messageBox(message, "Error", MB_ICONERROR);
    g_inBox = 0;
  }
  std::exit(1);
}

int shellPresent() { return presentDemoFrame(); }

}  // namespace

void installShellServices() { hostImports = {shellFatal, shellPresent}; }

void installSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

int endingSignal() { return g_signal; }

int WinMain(void*, void*, char*, int) {
  MSG msg{};
  // The status of the message that ended the loop (Escape: 27, closing the
  // window: 0); a natural end is 0 whatever keys were pressed before.
  int status = 0;
  installShellServices();
  resetPlayer();

  if (openDemoScreen() < 0) fatalError("Can't create an 800x600 OpenGL window with a 16-bit depth buffer");
  if (openArchive() < 0) fatalError("Error opening PAK file");
  sequencerInit();
  clearAssetFailure();  // a picture the scenes could do without is no cause of what follows
  musicStart(kMusicPath, 1);
  // Begun elsewhere, the song's opening is never heard: the music waits
  // for the seek.
  const bool startElsewhere = demoOptions.startSeconds > 0 || demoOptions.startPaused;
  if (startElsewhere) musicPause();
  musicPlay();
  clockReset();
  if (demoOptions.startPaused) setPaused(true);
  if (startElsewhere) seekDemo(demoOptions.startSeconds);

  Platform& p = platform();
  while (!exitFlag && !g_signal) {
    if (p.peekMessage(&msg, true)) {
      p.translateMessage(&msg);
      p.dispatchMessage(&msg);
      if (exitFlag) status = static_cast<int>(msg.wParam);
    } else if (demoPaused()) {
      drawPausedFrame();
    } else {
      sequencerStep();
    }
  }

  destroyDemoWindow();
  musicStop();
  if (g_signal) return 128 + g_signal;
  return status;
}
