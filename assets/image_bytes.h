// The stored bytes of one image, read whole from an archive entry or an
// ordinary file, and a cursor over them that never steps outside the range.
// The decoders read through these so that every length is checked before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

struct MallocDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

// A malloc'd block, so that a decoder may keep it as its pixel block.
struct ImageBytes {
  std::unique_ptr<uint8_t, MallocDeleter> data;
  size_t size = 0;
};

// Reads the whole entry (fromArchive non-zero: `path` in the archive named by
// archiveFileName) or the whole ordinary file. 0 on success; -1 when the
// ordinary file cannot be opened or read, or is not a regular file (errno
// EISDIR for a folder); -2 when the archive cannot be opened or read, or has
// no such entry; kImageOutOfMemory when the block cannot be allocated.
int readImageBytes(const char* path, int fromArchive, ImageBytes* out);

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  size_t remaining() const { return static_cast<size_t>(end_ - p_); }
  const uint8_t* position() const { return p_; }
  // Moves the end in, so that later reads stop before it (a trailer).
  void limit(size_t size) {
    if (size < remaining()) end_ = p_ + size;
  }
  bool byte(uint8_t* out) {
    if (p_ == end_) return false;
    *out = *p_++;
    return true;
  }
  bool read(void* out, size_t n) {
    if (n > remaining()) return false;
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  // n bytes in place, or nullptr when fewer are left.
  const uint8_t* take(size_t n) {
    if (n > remaining()) return nullptr;
    const uint8_t* at = p_;
    p_ += n;
    return at;
  }
  bool skip(size_t n) { return take(n) != nullptr; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};
