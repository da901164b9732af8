// libFuzzer entry for the sgi target.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzImage("sgi", data, size);
  return 0;
}
