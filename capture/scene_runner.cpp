// Loading, starting and stepping one scene for the frame tools.
#include "capture/scene_runner.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "assets/archive.h"
#include "platform/win.h"
#include "scenes/scene_table.h"
#include "shell/demo.h"
#include "shell/options.h"
#include "shell/sequencer.h"
#include "shell/window.h"

namespace {
// SDL's offscreen driver unless the caller chose one.
void useOffscreenUnlessChosen() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || !*driver) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}
}  // namespace

bool openHeadlessWindow(std::string* error) {
  useOffscreenUnlessChosen();
  // Windowed 800x600 with a 16-bit depth buffer: the demo's own fallback.
  installShellServices();
  if (createDemoWindow(kDemoWindowed, "Kelvra") < 0) {
    destroyDemoWindow();
    return *error = "cannot create an 800x600 OpenGL window", false;
  }
  return true;
}

bool openHeadlessWindowSized(int width, int height, std::string* error) {
  useOffscreenUnlessChosen();
  installShellServices();
  // A window of exactly that size, drawn at its full size: never drawn small
  // and scaled up, whatever the renderer.
  const DemoOptions before = demoOptions;
  demoOptions.screen = DemoOptions::Screen::Window;
  demoOptions.windowWidth = width, demoOptions.windowHeight = height;
  demoOptions.renderSize = DemoOptions::RenderSize::Native;
  const bool ok = createDemoWindowAs(kDemoWindowed, "Kelvra", WindowKind::Resizable) == 0;
  demoOptions = before;
  if (!ok) {
    destroyDemoWindow();
    return *error = "cannot create a " + std::to_string(width) + "x" + std::to_string(height) + " OpenGL window", false;
  }
  return true;
}

void closeHeadlessWindow() { destroyDemoWindow(); }

bool loadAndStartScene(const SceneFrameRequest& request, std::string* error) {
  if (request.scene < 0 || request.scene >= kSceneCount) return *error = "no such scene", false;
  // archiveFileName keeps the pointer; the name must outlive the run.
  static std::string archiveName;
  archiveName = request.dataFile;
  archiveFileName = archiveName.c_str();
  switch (openArchive()) {
    case 0: break;
    case -1: return *error = "cannot open " + archiveName, false;
    default: return *error = archiveName + " is not an archive", false;
  }
  writeSceneTable(sceneTable);
  for (int i = 0; i < kSceneCount; ++i) sceneTable[i].load();
  sceneIndex = request.scene;
  sceneTime = 0.0f;
  sceneTable[sceneIndex].start();
  return true;
}

void runSceneFrame(const SceneFrameRequest& request) {
  frameDelta = request.time;
  sceneTime = request.time;
  sceneTable[request.scene].frame(frameDelta);
}

StdoutToStderr::StdoutToStderr() {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  if (saved_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

StdoutToStderr::~StdoutToStderr() {
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
}
