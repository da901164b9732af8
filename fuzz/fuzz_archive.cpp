// libFuzzer entry for the archive target.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzArchive(data, size);
  return 0;
}
