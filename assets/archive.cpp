// Reading the archive's directory and looking paths up in it. The header and
// every record are checked against the file's real size, so a damaged
// archive is refused or its bad entries are not found, never read past.
#include "assets/archive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

ArchiveEntry* archiveDirectory = nullptr;
int32_t archiveEntryCount = 0;
const char* archiveFileName = "data.dat";

namespace {
uint64_t archiveFileSize = 0;

uint32_t le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

int openArchive() {
  FILE* f = std::fopen(archiveFileName, "rb");
  if (!f) return -1;
  unsigned char header[12];
  int result = -2;
  long end = -1;
  if (std::fread(header, 1, 12, f) == 12 && std::memcmp(header, "PACK", 4) == 0 && std::fseek(f, 0, SEEK_END) == 0 &&
      (end = std::ftell(f)) >= 0) {
    const int32_t dirOffset = static_cast<int32_t>(le32(header + 4));
    const uint32_t dirLength = le32(header + 8);
    const uint64_t count = dirLength / 72;  // a remainder is ignored
    const uint64_t fileSize = static_cast<uint64_t>(end);
    // The whole directory must lie inside the file; this also bounds the
    // allocation by the file's size.
    if (dirOffset >= 0 && static_cast<uint64_t>(dirOffset) + count * 72 <= fileSize &&
        std::fseek(f, dirOffset, SEEK_SET) == 0) {
      auto* records = static_cast<ArchiveEntry*>(std::malloc(count ? count * 72 : 1));
      if (records && std::fread(records, 72, count, f) == count) {
        for (uint64_t i = 0; i < count; ++i) {  // stored little-endian
          const auto* raw = reinterpret_cast<const unsigned char*>(&records[i]);
          records[i].offset = le32(raw + 64);
          records[i].size = le32(raw + 68);
        }
        std::free(archiveDirectory);
        archiveDirectory = records;
        archiveEntryCount = static_cast<int32_t>(count);
        archiveFileSize = fileSize;
        result = 0;
      } else {
        std::free(records);
      }
    }
  }
  std::fclose(f);
  return result;
}

int findArchiveEntry(const char* path, uint32_t* offset, uint32_t* size) {
  if (!archiveDirectory) return -1;
  const size_t pathLength = std::strlen(path);
  for (int32_t i = 0; i < archiveEntryCount; ++i) {
    const ArchiveEntry& e = archiveDirectory[i];
    // A name without its NUL inside the record matches nothing.
    const size_t nameLength = strnlen(e.name, sizeof e.name);
    if (nameLength == sizeof e.name || nameLength != pathLength || std::memcmp(e.name, path, pathLength) != 0)
      continue;
    // The first record of that name decides; if its bytes are not all inside
    // the file, the path is not found.
    if (static_cast<uint64_t>(e.offset) + e.size > archiveFileSize) return -2;
    *offset = e.offset;
    *size = e.size;
    return 0;
  }
  return -2;
}
