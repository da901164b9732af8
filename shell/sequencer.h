// The frame clock and the playlist of six scenes.
#pragma once

#include <cstdint>

#include "scenes/scene_table.h"

extern SceneEntry sceneTable[kSceneCount];
extern int32_t sceneIndex;
extern float sceneTime;
extern float frameDelta;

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
