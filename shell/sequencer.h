// The frame clock and the playlist of six scenes.
#pragma once

#include <cstdint>

#include "scenes/scene_table.h"

// Everything the sequencer keeps between frames, in one place.
struct SequencerState {
  SceneEntry table[kSceneCount];
  int32_t index = 0;        // the row playing
  float sceneTime = 0.0f;   // seconds into that row, as a float
  float frameDelta = 0.0f;  // the last frame's seconds, as handed to the scene
  int64_t counterFrequency = 0;
  int64_t lastCounter = 0;  // the performance counter at the last tick
};
extern SequencerState sequencer;

// The names the rest of the program and the tests use for its fields.
extern SceneEntry (&sceneTable)[kSceneCount];
extern int32_t& sceneIndex;
extern float& sceneTime;
extern float& frameDelta;

// Back to the state before the first sequencerInit (the table is kept).
void sequencerReset();

// What sequencerInit writes the table with. The program's entry point hands
// it the demo's writeSceneTable; tests script their own rows.
extern void (*sceneTableWriter)(SceneEntry table[kSceneCount]);

// Fills the table, runs every load callback in order, then starts row 0.
void sequencerInit();
// The same, with the rows written by `write` (tests script their own).
void sequencerInitWith(void (*write)(SceneEntry table[kSceneCount]));
void clockReset();
long double clockTick();
void sequencerStep();
