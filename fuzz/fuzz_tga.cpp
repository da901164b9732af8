// libFuzzer entry for the tga target.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzImage("tga", data, size);
  return 0;
}
