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
#include "shell/sequencer.h"
#include "shell/window.h"

namespace {

bool parseScene(const std::string& text, int* out) {
  if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + kSceneCount) return false;
  *out = text[0] - '0';
  return true;
}

bool parseTime(const std::string& text, float* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  // Straight to single precision, as the sequencer hands frameDelta over.
  float value = std::strtof(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

}  // namespace

bool parseSceneFrameArgs(const std::vector<std::string>& args, bool withOutput, SceneFrameRequest* out,
                         std::string* error) {
  SceneFrameRequest r;
  bool haveScene = false, haveTime = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--scene" && hasValue) {
      if (!parseScene(args[++i], &r.scene))
        return *error = "--scene wants a scene number from 0 to 5, not '" + args[i] + "'", false;
      haveScene = true;
    } else if (a == "--time" && hasValue) {
      if (!parseTime(args[++i], &r.time))
        return *error = "--time wants a number of seconds, not '" + args[i] + "'", false;
      haveTime = true;
    } else if (a == "--data" && hasValue) {
      r.dataFile = args[++i];
      if (r.dataFile.empty()) return *error = "--data wants a file name", false;
    } else if (withOutput && a == "-o" && hasValue) {
      r.output = args[++i];
      if (r.output.empty()) return *error = "-o wants a file name", false;
    } else {
      return *error = "unexpected argument " + a, false;
    }
  }
  if (!haveScene) return *error = "--scene N is required", false;
  if (!haveTime) return *error = "--time T is required", false;
  if (withOutput && r.output.empty()) return *error = "-o FILE is required", false;
  *out = r;
  return true;
}

bool openHeadlessWindow(std::string* error) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (!driver || !*driver) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Windowed 800x600 with a 16-bit depth buffer: the demo's own fallback.
  installShellServices();
  if (createDemoWindow(kDemoWindowed, "Kelvra") < 0) {
    destroyDemoWindow();
    return *error = "cannot create an 800x600 OpenGL window", false;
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
