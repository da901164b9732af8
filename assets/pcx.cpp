// PCX decoding. Only the image size and bytes per line are taken from the
// header; the index stream starts at byte 128 and ends where the palette, the
// last 768 bytes of the entry, begins. Every read stays inside that range,
// and a stream that ends early or runs past the picture is refused.
#include "assets/pcx.h"

#include <cstdlib>
#include <cstring>

#include "assets/image_bytes.h"

namespace {
constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
constexpr uint64_t kMaxRun = 63;

uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

// Decodes exactly `total` indices from the stream into `out`. A byte above
// 0xC0 is a run header (count in its low six bits); 0xC0 itself is a literal.
bool decodeRuns(ByteReader& in, uint8_t* out, uint64_t total) {
  uint64_t written = 0;
  const uint8_t* p = in.position();
  const uint8_t* end = p + in.remaining();
  while (written < total) {
    if (p == end) return false;
    uint8_t b = *p++;
    if (b > 0xC0) {
      const uint64_t count = b & 0x3F;
      if (p == end || count > total - written) return false;
      std::memset(out + written, *p++, count);
      written += count;
    } else {
      out[written++] = b;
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
  // Standard files pad each line to bytes-per-line; the demo's own have
  // none (the field equals the width) and a smaller value is taken as none.
  const uint32_t bytesPerLine = le16(header + 66);
  const uint64_t stride = bytesPerLine > width ? bytesPerLine : width;
  const uint64_t total = stride * height;

  ByteReader in(header + kHeaderSize, bytes.size - kHeaderSize);
  in.limit(bytes.size - kHeaderSize - kPaletteSize);
  // Each stream byte yields at most 63 indices; refuse sizes the stream
  // cannot hold before allocating for them.
  if (total > in.remaining() * kMaxRun) return kImageDamaged;

  auto* indices = static_cast<uint8_t*>(std::malloc(total));
  if (!indices) return kImageDamaged;
  if (!decodeRuns(in, indices, total)) {
    std::free(indices);
    return kImageDamaged;
  }
  if (stride != width)
    for (uint32_t y = 1; y < height; ++y) std::memmove(indices + static_cast<size_t>(y) * width, indices + y * stride, width);

  ImageRecord decoded{};
  decoded.width = static_cast<int32_t>(width);
  decoded.height = static_cast<int32_t>(height);
  decoded.pixels = indices;
  if (!expandPalette(&decoded, header + bytes.size - kPaletteSize)) {
    std::free(indices);
    return kImageDamaged;
  }
  return addDecodedImage(path, decoded.width, decoded.height, GL_RGB, decoded.pixels);
}
