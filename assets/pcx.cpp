// PCX decoding. Only the image size and bytes per line are taken from the
// header; the index stream starts at byte 128 and ends where the palette, the
// last 768 bytes of the entry, begins. Every read stays inside that range; a
// stream that ends before the picture is full is refused, and a run that goes
// past the last index is cut there.
#include "assets/pcx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "assets/image_bytes.h"

namespace {
constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
constexpr uint64_t kMaxRun = 63;

uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

// Decodes the stream into `width` x `height` indices at `out`, reading each
// line as `stride` indices of which those past `width` are padding and
// dropped. A byte above 0xC0 is a run header (count in its low six bits);
// 0xC0 itself is a literal. False when the stream ends first.
bool decodeRuns(const uint8_t* p, const uint8_t* end, uint8_t* out, uint64_t width, uint64_t stride, uint64_t height) {
  const uint64_t total = stride * height;
  uint64_t position = 0;  // in the stream's lines, padding included
  while (position < total) {
    if (p == end) return false;
    const uint8_t b = *p++;
    uint64_t count = 1;
    uint8_t value = b;
    if (b > 0xC0) {
      if (p == end) return false;
      count = b & 0x3F;
      value = *p++;
    }
    // A run that goes past the last index is cut at the picture's end.
    if (count > total - position) count = total - position;
    while (count > 0) {
      const uint64_t line = position / stride, column = position % stride;
      const uint64_t n = column < width ? std::min(count, width - column) : std::min(count, stride - column);
      if (column < width) std::memset(out + line * width + column, value, n);
      position += n;
      count -= n;
    }
  }
  return true;
}
}  // namespace

void resampleIndexed(const uint8_t* source, const uint8_t* palette, int sw, int sh, int dw, int dh,
                     uint8_t* destination) {
  if (sw == dw && sh == dh) {  // the decoder's case: a plain lookup
    const size_t n = static_cast<size_t>(sw) * static_cast<size_t>(sh);
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* c = palette + 3 * source[i];
      destination[0] = c[0];
      destination[1] = c[1];
      destination[2] = c[2];
      destination += 3;
    }
    return;
  }
  const int64_t step = static_cast<int64_t>(sw) * 65536 / dw;
  for (int64_t y = 0; y < dh; ++y) {
    const uint8_t* row = source + (y * sh / dh) * sw;
    int64_t pos = step / 2;
    for (int x = 0; x < dw; ++x, pos += step) {
      const uint8_t* c = palette + 3 * row[pos >> 16];
      destination[0] = c[0];
      destination[1] = c[1];
      destination[2] = c[2];
      destination += 3;
    }
  }
}

bool expandPalette(ImageRecord* record, const uint8_t* palette) {
  const size_t n = static_cast<size_t>(record->width) * static_cast<size_t>(record->height);
  auto* rgb = static_cast<uint8_t*>(std::malloc(n * 3));
  if (!rgb) return false;
  resampleIndexed(record->pixels, palette, record->width, record->height, record->width, record->height, rgb);
  std::free(record->pixels);
  record->pixels = rgb;
  record->internalFormat = record->pixelFormat = GL_RGB;
  return true;
}

int loadPcx(const char* path, int fromArchive) {
  ImageBytes bytes;
  if (int r = readImageBytes(path, fromArchive, &bytes); r < 0) return r;
  if (bytes.size < kHeaderSize + kPaletteSize) return kImageDamaged;
  const uint8_t* header = bytes.data.get();
  const uint32_t width = le16(header + 8) + 1;
  const uint32_t height = le16(header + 10) + 1;
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  if (pixels > kMaxImagePixels) return kImageTooLarge;
  const uint8_t* stream = header + kHeaderSize;
  const uint8_t* streamEnd = header + bytes.size - kPaletteSize;
  // Each stream byte yields at most 63 indices; refuse sizes the stream
  // cannot hold before allocating for them.
  if (pixels > static_cast<uint64_t>(streamEnd - stream) * kMaxRun) return kImageDamaged;

  auto* indices = static_cast<uint8_t*>(std::malloc(pixels));
  if (!indices) return kImageOutOfMemory;
  // Standard files pad each line to bytes-per-line; the demo's own have none
  // (the field equals the width), and a smaller value is taken as none. A
  // stream too short for its padded lines is read as unpadded lines, as the
  // demo's original decoder read every file.
  const uint32_t bytesPerLine = le16(header + 66);
  const bool padded = bytesPerLine > width && decodeRuns(stream, streamEnd, indices, width, bytesPerLine, height);
  if (!padded && !decodeRuns(stream, streamEnd, indices, width, width, height)) {
    std::free(indices);
    return kImageDamaged;
  }

  ImageRecord decoded{};
  decoded.width = static_cast<int32_t>(width);
  decoded.height = static_cast<int32_t>(height);
  decoded.pixels = indices;
  if (!expandPalette(&decoded, streamEnd)) {
    std::free(indices);
    return kImageOutOfMemory;
  }
  return addDecodedImage(path, decoded.width, decoded.height, GL_RGB, decoded.pixels);
}
