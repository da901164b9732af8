// SGI decoding in three layers: the file reader (openSgi, readSgiRow,
// closeSgi), the whole picture as RGBA (readSgi) and the bordered copy
// (readSgiBordered) that loadSgi registers. Before any pixel is read, the
// header and row tables are checked against the file's size; each row must
// decode to exactly the image's width. Every failure ends in sgiFail.
#include "assets/sgi.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "assets/images.h"

SgiExitHandler sgiExitHandler = [](int status) { std::exit(status); };

namespace {
constexpr uint64_t kHeaderSize = 512;
constexpr uint64_t kRowBufferFactor = 256;  // a compressed row is at most xsize x 256 bytes
// Run-length rows may share their data, so the file's size does not bound
// the picture's: the decoders' common pixel limit applies.
constexpr uint64_t kMaxPixels = kMaxImagePixels;

[[noreturn]] void sgiExit() {
  sgiExitHandler(1);
  std::exit(1);  // a handler that returned
}

[[noreturn]] void sgiFail(const char* path, const char* reason) {
  std::fprintf(stderr, "%s: %s\n", path, reason);
  sgiExit();
}

[[noreturn]] void outOfMemory() {
  std::fputs("Out of memory!\n", stderr);
  sgiExit();
}

void* allocate(uint64_t size) {
  void* p = size <= SIZE_MAX ? std::malloc(size ? size : 1) : nullptr;
  if (!p) outOfMemory();
  return p;
}

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeDeleter>;

struct ReaderCloser {
  void operator()(SgiReader* r) const { closeSgi(r); }
};
using OpenReader = std::unique_ptr<SgiReader, ReaderCloser>;

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

bool runLength(const SgiReader* r) { return (r->storage & 0xFF00) == 0x0100; }

bool readAt(SgiReader* r, uint64_t offset, void* out, size_t size) {
  return offset <= static_cast<uint64_t>(LONG_MAX) && std::fseek(r->file, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(out, 1, size, r->file) == size;
}

void readRowTables(SgiReader* r) {
  const uint64_t n = static_cast<uint64_t>(r->ysize) * r->zsize;
  if (kHeaderSize + 8 * n > r->fileSize) sgiFail(r->path, "row tables run past the end of the file");
  Owned<uint8_t> raw(static_cast<uint8_t*>(allocate(8 * n)));
  if (!readAt(r, kHeaderSize, raw.get(), 8 * n)) sgiFail(r->path, "cannot read the row tables");
  r->rowStart = static_cast<uint32_t*>(allocate(4 * n));
  r->rowSize = static_cast<uint32_t*>(allocate(4 * n));
  uint32_t longest = 0;
  for (uint64_t k = 0; k < n; ++k) {
    const uint32_t start = be32(raw.get() + 4 * k), size = be32(raw.get() + 4 * (n + k));
    if (static_cast<uint64_t>(start) + size > r->fileSize) sgiFail(r->path, "a row table entry points outside the file");
    if (size > kRowBufferFactor * r->xsize) sgiFail(r->path, "a compressed row is longer than its buffer");
    r->rowStart[k] = start;
    r->rowSize[k] = size;
    if (size > longest) longest = size;
  }
  r->rowBufferSize = longest;
  r->rowBuffer = static_cast<uint8_t*>(allocate(longest));
}

// One compressed row into exactly `width` bytes: a count of 0 (or the end
// of the row's data) ends it; the high bit marks literal bytes.
void expandRow(const SgiReader* r, const uint8_t* p, const uint8_t* end, uint8_t* out, size_t width) {
  size_t done = 0;
  while (p != end) {
    const uint8_t b = *p++;
    const size_t count = b & 0x7F;
    if (count == 0) break;
    if (count > width - done) sgiFail(r->path, "a row decodes to more bytes than the image is wide");
    if (b & 0x80) {
      if (static_cast<size_t>(end - p) < count) sgiFail(r->path, "a row's data ends inside a packet");
      std::memcpy(out + done, p, count);
      p += count;
    } else {
      if (p == end) sgiFail(r->path, "a row's data ends inside a packet");
      std::memset(out + done, *p++, count);
    }
    done += count;
  }
  if (done != width) sgiFail(r->path, "a row decodes to fewer bytes than the image is wide");
}
}  // namespace

SgiReader* openSgi(const char* path) {
  OpenReader r(static_cast<SgiReader*>(std::calloc(1, sizeof(SgiReader))));
  if (!r) outOfMemory();
  r->file = std::fopen(path, "rb");
  if (!r->file) {
    std::perror(path);
    sgiExit();
  }
  r->path = strdup(path);
  if (!r->path) outOfMemory();
  // Only a regular file has a size worth believing (a folder's end is an
  // enormous position).
  struct stat st;
  if (fstat(fileno(r->file), &st) != 0) sgiFail(path, "cannot read the file");
  if (S_ISDIR(st.st_mode)) sgiFail(path, "is a directory");
  if (!S_ISREG(st.st_mode)) sgiFail(path, "not a regular file");
  r->fileSize = static_cast<uint64_t>(st.st_size);
  uint8_t header[12];
  if (r->fileSize < kHeaderSize || !readAt(r.get(), 0, header, sizeof header))
    sgiFail(path, "the file is shorter than its 512-byte header");
  r->magic = be16(header);
  r->storage = be16(header + 2);
  r->dimension = be16(header + 4);
  r->xsize = be16(header + 6);
  r->ysize = be16(header + 8);
  r->zsize = be16(header + 10);

  // The bytes-per-channel value is not checked: one byte is assumed, as the
  // format's readers always did. An empty (0 x n) picture decodes to nothing.
  if (static_cast<uint64_t>(r->xsize) * r->ysize > kMaxPixels)
    sgiFail(path, "the picture has more than 67108864 pixels (8192 x 8192), the decoders' limit");
  if (runLength(r.get())) {
    // Channel 0 is read even with zsize 0, and a run-length file has no row
    // table entry for it then.
    if (r->zsize == 0 && r->xsize != 0 && r->ysize != 0) sgiFail(path, "a run-length image with no channels");
    readRowTables(r.get());
  } else if (kHeaderSize + static_cast<uint64_t>(r->xsize) * r->ysize * (r->zsize ? r->zsize : 1) > r->fileSize) {
    sgiFail(path, "the pixel data runs past the end of the file");
  }
  return r.release();
}

void readSgiRow(SgiReader* r, uint8_t* destination, int y, int z) {
  // A verbatim file of zsize 0 still has its channel 0 read (checked
  // against the file's size by openSgi).
  const int channels = r->zsize == 0 && !runLength(r) ? 1 : r->zsize;
  if (y < 0 || y >= r->ysize || z < 0 || z >= channels) sgiFail(r->path, "row out of range");
  const uint64_t k = static_cast<uint64_t>(y) + static_cast<uint64_t>(z) * r->ysize;
  if (runLength(r)) {
    const uint32_t size = r->rowSize[k];
    if (!readAt(r, r->rowStart[k], r->rowBuffer, size)) sgiFail(r->path, "cannot read a row");
    expandRow(r, r->rowBuffer, r->rowBuffer + size, destination, r->xsize);
  } else if (!readAt(r, kHeaderSize + k * r->xsize, destination, r->xsize)) {
    sgiFail(r->path, "cannot read a row");
  }
}

void closeSgi(SgiReader* r) {
  if (!r) return;
  if (r->file) std::fclose(r->file);
  std::free(r->path);
  std::free(r->rowBuffer);
  std::free(r->rowStart);
  std::free(r->rowSize);
  std::free(r);
}

uint8_t* readSgi(const char* path, int* width, int* height, int* channels) {
  OpenReader r(openSgi(path));
  const size_t w = r->xsize, h = r->ysize;
  const int zsize = r->zsize;
  Owned<uint8_t> result(static_cast<uint8_t*>(allocate(static_cast<uint64_t>(w) * h * 4)));
  Owned<uint8_t> rows(static_cast<uint8_t*>(allocate(static_cast<uint64_t>(w) * 4)));
  uint8_t* red = rows.get();
  uint8_t* green = red + w;
  uint8_t* blue = green + w;
  uint8_t* alpha = blue + w;
  for (size_t y = 0; y < h; ++y) {
    uint8_t* out = result.get() + y * w * 4;
    const int row = static_cast<int>(y);
    if (zsize >= 3) {
      readSgiRow(r.get(), red, row, 0);
      readSgiRow(r.get(), green, row, 1);
      readSgiRow(r.get(), blue, row, 2);
      if (zsize >= 4) readSgiRow(r.get(), alpha, row, 3);
      for (size_t x = 0; x < w; ++x, out += 4) {
        out[0] = red[x];
        out[1] = green[x];
        out[2] = blue[x];
        out[3] = zsize >= 4 ? alpha[x] : 255;
      }
    } else {  // one channel, or two taken as one
      readSgiRow(r.get(), red, row, 0);
      for (size_t x = 0; x < w; ++x, out += 4) {
        out[0] = out[1] = out[2] = red[x];
        out[3] = 255;
      }
    }
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  *channels = zsize;
  return result.release();
}

void readSgiBordered(const char* path, int border, const float* colour, int* width, int* height,
                     uint8_t** pixels) {
  int w = 0, h = 0, channels = 0;
  Owned<uint8_t> image(readSgi(path, &w, &h, &channels));
  const int64_t b = border > 0 ? border : 0;
  if (b == 0) {  // only the alpha bytes change
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; ++i) image.get()[4 * i + 3] = 255;
    *width = w;
    *height = h;
    *pixels = image.release();
    return;
  }
  const int64_t outW = w + 2 * b, outH = h + 2 * b;
  if (outW > 0xFFFF || outH > 0xFFFF || static_cast<uint64_t>(outW) * static_cast<uint64_t>(outH) > kMaxPixels)
    sgiFail(path, "the bordered picture has more than 67108864 pixels (8192 x 8192), the decoders' limit");
  uint8_t fillColour[4];
  for (int k = 0; k < 4; ++k) {
    const double v = colour[k] * 255.0;  // truncated toward zero, kept inside a byte
    fillColour[k] = static_cast<uint8_t>(v <= 0.0 ? 0 : v >= 255.0 ? 255 : static_cast<int>(v));
  }
  Owned<uint8_t> out(static_cast<uint8_t*>(allocate(static_cast<uint64_t>(outW) * static_cast<uint64_t>(outH) * 4)));
  uint8_t* o = out.get();
  for (int64_t i = -b; i < h + b; ++i) {
    for (int64_t j = -b; j < w + b; ++j, o += 4) {
      if (i >= 0 && i < h && j >= 0 && j < w) {
        const uint8_t* src = image.get() + (i * w + j) * 4;
        o[0] = src[0];
        o[1] = src[1];
        o[2] = src[2];
        o[3] = 255;
      } else {
        std::memcpy(o, fillColour, 4);
      }
    }
  }
  *width = static_cast<int>(outW);
  *height = static_cast<int>(outH);
  *pixels = out.release();
}

int loadSgi(const char* path, int /*fromArchive*/) {
  int width = 0, height = 0;
  uint8_t* pixels = nullptr;
  readSgiBordered(path, 0, nullptr, &width, &height, &pixels);
  return addDecodedImage(path, width, height, GL_RGBA, pixels);
}
