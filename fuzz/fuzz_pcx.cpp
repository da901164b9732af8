// libFuzzer entry for the pcx target.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzImage("pcx", data, size);
  return 0;
}
