// libFuzzer entry for the mp3 target.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzMp3(data, size);
  return 0;
}
