// The dispatch table of frames that move time but show nothing (a seek's
// fast-forward, a capture's skipped frames).
#pragma once

#include "platform/qgl.h"

// The GL of a frame nobody sees: every state call (textures, matrices,
// switches, blending, queries) reaches the driver as usual, so the state a
// later frame starts from is exactly what drawing would have left; primitives,
// clears, flushes and read-backs are dropped. Every frame of the demo clears
// its colour buffer, and the depth buffer whenever depth testing is on, so a
// drawn frame never depends on the pixels of skipped ones.
Qgl stateOnlyGl(const Qgl& real);
