#include "shell/rand.h"

namespace kelvra {
uint32_t randState = 1;
}  // namespace kelvra
