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
  long double elapsed = 0;  // seconds of the demo played: every tick's delta
  // While set, the clock is a capture's: the counter moves one frame per
  // presented frame at `virtualFps`, whatever the real time.
  bool virtualClock = false;
  int virtualFps = 60;
  int64_t virtualFrames = 0;  // frames presented since the virtual clock began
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
// Runs the clock on virtual time (see SequencerState) from frame 0, or back
// on the performance counter from now.
void useVirtualClock(int fps);
void useRealClock();
// Counts one presented frame on the virtual clock.
void virtualFramePresented();
long double clockTick();
void sequencerStep();
