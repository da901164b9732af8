// One file as it is stored in an archive: its path inside the archive and
// its bytes. What the archive writer takes and the art generator makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackFile {
  std::string name;  // path inside the archive, '/' separated, at most 63 bytes
  std::vector<uint8_t> bytes;
};
