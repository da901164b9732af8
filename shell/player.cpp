// Pause, seek, restart and screenshots: the keys of a playing demo and the
// fast-forward that makes a seek frame-exact.
#include "shell/player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "assets/images.h"
#include "audio/music.h"
#include "platform/held_picture.h"
#include "platform/png_encode.h"
#include "platform/rand.h"
#include "platform/screen_map.h"
#include "platform/state_only_gl.h"
#include "platform/win.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/sequencer.h"
#include "shell/window.h"

void (*sceneStateReset)() = nullptr;

namespace {

constexpr uintptr_t kKeySpace = 0x20;
constexpr uintptr_t kKeyPageUp = 0x21;
constexpr uintptr_t kKeyPageDown = 0x22;
constexpr uintptr_t kKeyHome = 0x24;
constexpr uintptr_t kKeyLeft = 0x25;
constexpr uintptr_t kKeyRight = 0x27;
constexpr uintptr_t kKeyF12 = 0x7B;
constexpr double kSeekStep = 5.0;
// A scene switch takes one step without a frame; far more means none comes.
constexpr int kMostStepsWithoutAFrame = 1000;

bool g_paused = false;
bool g_fastForward = false;  // frames are counted, not shown
bool g_screenshot = false;

bool isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs, with $HOME expanded.
std::string userDirsPictures() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return "";
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string file = (config && *config ? std::string(config) : std::string(home) + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    return value;
  }
  return "";
}

// Writes the bytes to a new file: an existing screenshot is never replaced.
bool writeNewFile(const std::string& path, const std::vector<uint8_t>& bytes, int* error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return *error = errno, false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = errno ? errno : EIO;
      close(fd);
      unlink(path.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) return *error = errno, false;
  return true;
}

// Reads the finished picture (bars and all, at the drawable's size) before
// the swap and saves it; says where on standard error.
void saveScreenshot() {
  g_screenshot = false;
  const ScreenMap shown = shownPicture();
  std::vector<uint8_t> rgb;
  if (!readDrawable(shown.drawableW, shown.drawableH, &rgb)) {
    std::fprintf(stderr, "kelvra: cannot read the picture for a screenshot\n");
    return;
  }
  const int w = shown.drawableW, h = shown.drawableH;
  const size_t row = static_cast<size_t>(w) * 3;
  std::vector<uint8_t> topFirst(rgb.size());
  for (int y = 0; y < h; ++y)
    std::memcpy(&topFirst[static_cast<size_t>(y) * row], &rgb[static_cast<size_t>(h - 1 - y) * row], row);
  std::vector<uint8_t> png;
  std::string why;
  if (!encodePng(w, h, 3, topFirst.data(), &png, &why)) {
    std::fprintf(stderr, "kelvra: cannot save a screenshot: %s\n", why.c_str());
    return;
  }
  const std::string folder = picturesFolder();
  const std::string name = screenshotName(demoPosition());
  const std::string stem = folder + "/" + name.substr(0, name.size() - 4);
  for (int n = 1; n < 1000; ++n) {
    const std::string path = n == 1 ? stem + ".png" : stem + "-" + std::to_string(n) + ".png";
    int error = 0;
    if (writeNewFile(path, png, &error)) {
      std::fprintf(stderr, "kelvra: screenshot saved to %s\n", path.c_str());
      return;
    }
    if (error != EEXIST) {
      std::fprintf(stderr, "kelvra: cannot save a screenshot to %s: %s\n", path.c_str(), std::strerror(error));
      return;
    }
  }
  std::fprintf(stderr, "kelvra: cannot save a screenshot: too many in %s\n", folder.c_str());
}

// The demo from its start again, on the state-only GL and the virtual clock,
// until `frame` frames are presented (frame >= 0) or `row` has started; then
// the next frame is drawn and shown. False when the demo ends first; *shown
// is then the number of frames it has.
bool replayTo(int64_t frame, int row, int64_t* shown) {
  Platform& p = platform();
  if (sceneStateReset) sceneStateReset();
  releaseAllImages();
  kelvra::randState = 1;
  sequencerReset();
  // A new context: the GL state a first frame finds, and no textures left.
  if (!renewGLContext()) fatalError("Can't create an 800x600 OpenGL window with a 16-bit depth buffer");

  const Qgl drawing = qgl;
  qgl = stateOnlyGl(drawing);
  g_fastForward = true;
  useVirtualClock(kSeekFps);
  sequencerInit();
  clockReset();
  auto arrived = [&] { return frame >= 0 ? sequencer.virtualFrames >= frame : sceneIndex >= row; };
  // Time moves only when a frame is shown: a scene that never shows one
  // would hold the seek for ever.
  int idle = 0;
  for (int64_t last = -1; !exitFlag && !arrived() && idle < kMostStepsWithoutAFrame;) {
    sequencerStep();
    idle = sequencer.virtualFrames == last ? idle + 1 : 0;
    last = sequencer.virtualFrames;
  }
  qgl = drawing;
  g_fastForward = false;

  // The real clock starts before the frame is drawn: its drawing is part of
  // the next frame's time, as for any frame.
  int64_t frequency = 0, now = 0;
  p.queryPerformanceFrequency(&frequency);
  p.queryPerformanceCounter(&now);
  const int64_t before = sequencer.virtualFrames;
  for (int i = 0; !exitFlag && sequencer.virtualFrames == before && i < kMostStepsWithoutAFrame; ++i) sequencerStep();
  *shown = sequencer.virtualFrames;
  sequencer.virtualClock = false;
  sequencer.counterFrequency = frequency;
  sequencer.lastCounter = now;
  if (!exitFlag) return true;
  exitFlag = 0;
  return false;
}

// The scene on screen, for the paused line and --verbose; nullptr unnamed.
const char* currentSceneName() {
  const int row = sceneIndex < kSceneCount ? sceneIndex : kSceneCount - 1;
  return sceneTable[row].name;
}

// Replays to `frame` (or to the start of `row`), or to the demo's last frame
// where it ends first. The music is quiet while the picture catches up, then
// plays from there.
void seekTo(int64_t frame, int row) {
  const auto began = std::chrono::steady_clock::now();
  musicPause();
  int64_t shown = 0;
  if (!replayTo(frame, row, &shown) && shown > 0) replayTo(shown - 1, -1, &shown);
  musicSeek(demoPosition());
  if (!g_paused) musicResume();
  if (demoOptions.verbose) {
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const char* name = currentSceneName();
    std::fprintf(stderr, "kelvra: at %s%s%s, reached in %.2f s\n", formatDemoTime(demoPosition()).c_str(),
                 name ? " in the " : "", name ? name : "", took);
  }
}

}  // namespace

// A frame counts as shown once its time is up, as for render --at: the first
// frame of the demo stands at one frame, and the frame after a seek to T at T.
double demoPosition() { return static_cast<double>(sequencer.elapsed) + 1.0 / kSeekFps; }

double demoLength() {
  double total = 0;
  for (const SceneEntry& row : sceneTable) total += row.durationSeconds;
  return total;
}

bool demoPaused() { return g_paused; }

void resetPlayer() {
  g_paused = false;
  g_fastForward = false;
  g_screenshot = false;
}

void setPaused(bool paused) {
  if (paused == g_paused) return;
  g_paused = paused;
  if (paused) {
    musicPause();
    // After the swap the front buffer holds what the screen shows.
    holdShownPicture(true);
  } else {
    useRealClock();  // the time spent paused is nobody's frame
    musicResume();
  }
}

void seekDemo(double seconds) {
  if (!(seconds > 0)) seconds = 0;  // also NaN
  if (seconds > demoLength() + 1) seconds = demoLength() + 1;
  // Frame n is the one shown at (n + 1) / fps, as for render --at.
  seekTo(std::max<int64_t>(0, std::llround(seconds * kSeekFps) - 1), -1);
}

void seekScene(int row) {
  if (row < 0) row = 0;
  if (row >= kSceneCount) return;
  seekTo(-1, row);
}

bool handlePlayerKey(uintptr_t key) {
  switch (key) {
    case kKeySpace: setPaused(!g_paused); return true;
    case kKeyLeft: seekDemo(demoPosition() - kSeekStep); return true;
    case kKeyRight: seekDemo(demoPosition() + kSeekStep); return true;
    case kKeyPageUp: seekScene(sceneIndex - 1); return true;
    case kKeyPageDown:
      if (sceneIndex + 1 < kSceneCount) seekScene(sceneIndex + 1);
      return true;
    case kKeyHome: seekDemo(0); return true;
    case kKeyF12: requestScreenshot(); return true;
    default: return false;
  }
}

int presentDemoFrame() {
  if (g_fastForward) {
    virtualFramePresented();
    return 1;
  }
  presentPicture();
  if (g_screenshot) saveScreenshot();
  if (g_paused) holdShownPicture(false);
  const bool swapped = platform().swapBuffers(demoDC);
  virtualFramePresented();
  return swapped ? 1 : 0;
}

void drawPausedFrame() {
  drawHeldPicture();
  if (g_screenshot) saveScreenshot();
  const char* name = currentSceneName();
  const std::string line = "PAUSED  " + formatDemoTime(demoPosition()) + " / " + formatDemoTime(demoLength()) +
                           (name ? std::string("  ") + name : std::string());
  drawOverlayText(line.c_str());
  platform().swapBuffers(demoDC);
  // Nothing moves: a few redraws a second keep the window whole.
  usleep(30000);
}

void requestScreenshot() { g_screenshot = true; }

std::string picturesFolder() {
  const char* env = std::getenv("XDG_PICTURES_DIR");
  if (env && isDirectory(env)) return env;
  std::string fromFile = userDirsPictures();
  if (isDirectory(fromFile)) return fromFile;
  return ".";
}

std::string screenshotName(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  const long long ms = std::llround(seconds * 1000);
  char buf[64];
  std::snprintf(buf, sizeof buf, "kelvra-%lldm%02lld.%03llds.png", ms / 60000, ms / 1000 % 60, ms % 1000);
  return buf;
}

std::string formatDemoTime(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  const long long cs = std::llround(seconds * 100);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", cs / 6000, cs / 100 % 60, cs % 100);
  return buf;
}
