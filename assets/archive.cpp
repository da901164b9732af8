// Reading the archive's directory and looking paths up in it. The header and
// every record are checked against the file's real size, so a damaged
// archive is refused or its bad entries are not found, never read past.
#include "assets/archive.h"

#include "platform/host.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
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

// The cause is kept with the host's, so that the fatal error that follows
// prints it under its message whatever layer failed.
const char* assetFailure() { return fatalCause(); }
void clearAssetFailure() { setFatalCause(nullptr); }
void setAssetFailure(const char* format, ...) {
  char failure[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(failure, sizeof failure, format, args);
  va_end(args);
  setFatalCause(failure);
}

int openArchive() {
  FILE* f = std::fopen(archiveFileName, "rb");
  if (!f) {
    setAssetFailure("%s: %s", archiveFileName, std::strerror(errno));
    return -1;
  }
  // A folder opens, and reports an enormous size: only a regular file will do.
  struct stat st;
  const bool stated = fstat(fileno(f), &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    setAssetFailure("%s: %s", archiveFileName,
                    !stated ? std::strerror(errno) : S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file");
    std::fclose(f);
    return -1;
  }
  unsigned char header[12];
  int result = -2;
  const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  if (std::fread(header, 1, 12, f) != 12) {
    setAssetFailure("%s: not an archive: shorter than its 12-byte header", archiveFileName);
  } else if (std::memcmp(header, "PACK", 4) != 0) {
    char magic[17];  // printable bytes as they are, others as \xNN
    char* m = magic;
    for (int i = 0; i < 4; ++i)
      m += header[i] >= 32 && header[i] < 127 && header[i] != '\\' ? std::snprintf(m, 2, "%c", header[i])
                                                                  : std::snprintf(m, 5, "\\x%02x", header[i]);
    setAssetFailure("%s: not an archive: magic \"%s\", expected \"PACK\"", archiveFileName, magic);
  } else {
    const int32_t dirOffset = static_cast<int32_t>(le32(header + 4));
    const uint32_t dirLength = le32(header + 8);
    const uint64_t count = dirLength / 72;  // a remainder is ignored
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
        setAssetFailure("%s: %s", archiveFileName, records ? "cannot read its directory" : "out of memory");
        std::free(records);
      }
    } else {
      setAssetFailure("%s: not an archive: its directory lies outside the file", archiveFileName);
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
