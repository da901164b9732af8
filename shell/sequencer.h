// The frame clock and the playlist of six scenes.
#pragma once

#include <cstdint>

struct SceneEntry {
  void (*load)();
  void (*start)();
  void (*frame)(float frameDelta);
  void (*release)();
  float durationSeconds;
};

constexpr int kSceneCount = 6;

extern SceneEntry sceneTable[kSceneCount];
extern int32_t sceneIndex;
extern float sceneTime;
extern float frameDelta;

// Writes the six rows of the demo (scenes/scene_table.cpp).
void writeSceneTable(SceneEntry table[kSceneCount]);
// What sequencerInit writes the table with: writeSceneTable, unless a test
// scripts its own rows.
extern void (*sceneTableWriter)(SceneEntry table[kSceneCount]);

// Fills the table, runs every load callback in order, then starts row 0.
void sequencerInit();
// The same, with the rows written by `write` (tests script their own).
void sequencerInitWith(void (*write)(SceneEntry table[kSceneCount]));
void clockReset();
long double clockTick();
void sequencerStep();
