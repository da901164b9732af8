// The demo's playlist: one row per scene with its four callbacks and its
// duration. The shell's sequencer plays whatever table it is handed.
#pragma once

struct SceneEntry {
  void (*load)();
  void (*start)();
  void (*frame)(float frameDelta);
  void (*release)();
  float durationSeconds;
  // The images its load reads from the archive, in load order; any one
  // missing stops the demo.
  const char* const* imagePaths = nullptr;
  int imageCount = 0;
  // An image it loads without looking at the result (the star sky), or nullptr.
  const char* optionalImage = nullptr;
  // What a paused demo calls the scene, or nullptr.
  const char* name = nullptr;
};

constexpr int kSceneCount = 6;

// Writes the six rows of the demo.
void writeSceneTable(SceneEntry table[kSceneCount]);

// Every scene back to its state before the first load: what the loads made
// is freed (images stay in the image table, for its own release), the
// scenes' times are forgotten and no texture counts as bound.
void resetSceneState();
