// The demo's playlist: one row per scene with its four callbacks and its
// duration. The shell's sequencer plays whatever table it is handed.
#pragma once

struct SceneEntry {
  void (*load)();
  void (*start)();
  void (*frame)(float frameDelta);
  void (*release)();
  float durationSeconds;
};

constexpr int kSceneCount = 6;

// Writes the six rows of the demo.
void writeSceneTable(SceneEntry table[kSceneCount]);
