// One frame of one scene, outside the demo's main loop: the archive and all
// six scenes are loaded as start-up does, the chosen scene is started, and
// its frame callback runs once with a chosen frameDelta. The trace and
// render tools are built on it.
#pragma once

#include <string>
#include <vector>

struct SceneFrameRequest {
  int scene = -1;      // row of the scene table, 0 to 5
  float time = 0.0f;   // the frameDelta handed to the frame callback
  std::string dataFile = "data.dat";
  std::string output;  // the file the frame goes to, for the commands that write one
};

// The demo's 800x600 window and GL context, with no display needed: SDL's
// offscreen driver unless SDL_VIDEODRIVER names another one.
bool openHeadlessWindow(std::string* error);
// The same, drawing into a width x height drawable through the screen map:
// the 800x600 picture 4:3 and centred between black bars, at full size.
bool openHeadlessWindowSized(int width, int height, std::string* error);
void closeHeadlessWindow();

// Opens the archive, writes the scene table, runs all six load callbacks in
// table order and starts the requested scene. A scene that cannot load its
// images ends the process through fatalError, as the demo would.
bool loadAndStartScene(const SceneFrameRequest& request, std::string* error);
// Calls the started scene's frame callback once.
void runSceneFrame(const SceneFrameRequest& request);

// While alive, anything written to standard output goes to standard error,
// so a tool can keep its own output clean of what libraries print.
class StdoutToStderr {
 public:
  StdoutToStderr();
  ~StdoutToStderr();
  StdoutToStderr(const StdoutToStderr&) = delete;
  StdoutToStderr& operator=(const StdoutToStderr&) = delete;

 private:
  int saved_;
};
