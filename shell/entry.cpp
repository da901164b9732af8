// The process entry: hands the demo's scene table and control to WinMain;
// arguments are not used.
#include "scenes/scene_table.h"
#include "shell/demo.h"
#include "shell/sequencer.h"

int main() {
  sceneTableWriter = writeSceneTable;
  return WinMain(nullptr, nullptr, nullptr, 0);
}
