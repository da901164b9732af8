// The program's one pseudo-random generator: the classic linear
// congruential generator, never seeded, so one sequence runs through the
// whole demo and every scene's draws depend on all earlier frames.
#pragma once

#include <cstdint>

namespace kelvra {

// Defined here rather than in the shell library so that a scene linked
// without the rest of the shell still finds it.
inline uint32_t randState = 1;

// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF.
inline int rand() {
  randState = randState * 214013u + 2531011u;
  return static_cast<int>((randState >> 16) & 0x7FFF);
}

}  // namespace kelvra
