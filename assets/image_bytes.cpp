// Reading an image's stored bytes from the archive or from a plain file.
#include "assets/image_bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "assets/archive.h"
#include "assets/images.h"

namespace {
// The bytes go in one read straight into our own block, so the stream needs
// no buffer of its own.
std::FILE* openUnbuffered(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// Reads `size` bytes at `offset` into a new block: 0, `failure` on a short
// read or seek failure, or kImageOutOfMemory.
int readRange(std::FILE* f, uint64_t offset, uint64_t size, int failure, ImageBytes* out) {
  if (size > SIZE_MAX || offset > static_cast<uint64_t>(LONG_MAX)) return failure;
  if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return failure;
  std::unique_ptr<uint8_t, MallocDeleter> data(static_cast<uint8_t*>(std::malloc(size ? size : 1)));
  if (!data) return kImageOutOfMemory;
  if (std::fread(data.get(), 1, size, f) != size) return failure;
  out->data = std::move(data);
  out->size = static_cast<size_t>(size);
  return 0;
}
}  // namespace

int readImageBytes(const char* path, int fromArchive, ImageBytes* out) {
  if (fromArchive) {
    uint32_t offset = 0, size = 0;
    if (findArchiveEntry(path, &offset, &size) != 0) return kImageNotInArchive;
    std::FILE* f = openUnbuffered(archiveFileName);
    if (!f) return kImageNotInArchive;
    const int r = readRange(f, offset, size, kImageNotInArchive, out);
    std::fclose(f);
    return r;
  }
  std::FILE* f = openUnbuffered(path);
  if (!f) return kImageCannotOpen;
  // Only a regular file has a size worth believing: seeking to the end of a
  // folder reports an enormous position, and a pipe reports none.
  struct stat st;
  int r = kImageCannotOpen, cause = 0;
  if (fstat(fileno(f), &st) != 0) cause = errno;
  else if (!S_ISREG(st.st_mode)) cause = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else r = readRange(f, 0, static_cast<uint64_t>(st.st_size), kImageCannotOpen, out);
  std::fclose(f);
  if (cause) errno = cause;
  return r;
}
