// Reading an image's stored bytes from the archive or from a plain file.
#include "assets/image_bytes.h"

#include <climits>
#include <cstdio>

#include "assets/archive.h"

namespace {
// The bytes go in one read straight into our own block, so the stream needs
// no buffer of its own.
std::FILE* openUnbuffered(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// Reads `size` bytes at `offset`; false on any short read or seek failure.
bool readRange(std::FILE* f, uint64_t offset, uint64_t size, ImageBytes* out) {
  if (size > SIZE_MAX || offset > static_cast<uint64_t>(LONG_MAX)) return false;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
  std::unique_ptr<uint8_t, MallocDeleter> data(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
  if (!data) return false;
  if (std::fread(data.get(), 1, size, f) != size) return false;
  out->data = std::move(data);
  out->size = static_cast<size_t>(size);
  return true;
}
}  // namespace

int readImageBytes(const char* path, int fromArchive, ImageBytes* out) {
  if (fromArchive) {
    uint32_t offset = 0, size = 0;
    if (findArchiveEntry(path, &offset, &size) != 0) return -2;
    std::FILE* f = openUnbuffered(archiveFileName);
    if (!f) return -2;
    const bool ok = readRange(f, offset, size, out);
    std::fclose(f);
    return ok ? 0 : -2;
  }
  std::FILE* f = openUnbuffered(path);
  if (!f) return -1;
  long end = -1;
  bool ok = std::fseek(f, 0, SEEK_END) == 0 && (end = std::ftell(f)) >= 0 &&
            readRange(f, 0, static_cast<uint64_t>(end), out);
  std::fclose(f);
  return ok ? 0 : -1;
}
