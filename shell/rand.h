// The program's one pseudo-random generator: the classic linear
// congruential generator, never seeded, so one sequence runs through the
// whole demo and every scene's draws depend on all earlier frames.
#pragma once

#include <cstdint>

namespace kelvra {

extern uint32_t randState;  // starts at 1

// state = state * 214013 + 2531011; result = (state >> 16) & 0x7FFF.
inline int rand() {
  randState = randState * 214013u + 2531011u;
  return static_cast<int>((randState >> 16) & 0x7FFF);
}

}  // namespace kelvra
