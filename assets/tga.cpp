// TGA decoding. The header is checked for the one flavour the demo reads;
// pixel data must lie inside the stored entry, and a run-length stream that
// ends early is refused. A packet reaching past the picture's last pixel
// ends the picture there; the rest of it is never read. The descriptor's
// origin bits are ignored: rows are always taken as stored bottom first.
#include "assets/tga.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr size_t kHeaderSize = 18;
constexpr uint64_t kMaxPacket = 128;

int16_t le16s(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// Copies `n` pixels of `bpp` bytes, all equal to `pixel`.
void fill(uint8_t* out, const uint8_t* pixel, size_t n, int bpp) {
  if (bpp == 4) {
    uint32_t v;
    std::memcpy(&v, pixel, 4);
    for (size_t i = 0; i < n; ++i) std::memcpy(out + 4 * i, &v, 4);
  } else {
    for (size_t i = 0; i < n; ++i, out += 3) {
      out[0] = pixel[0];
      out[1] = pixel[1];
      out[2] = pixel[2];
    }
  }
}
// B, G, R (, A) to R, G, B (, A) for `n` pixels, from `in` to `out` (which
// may be the same place).
void copySwapped(uint8_t* out, const uint8_t* in, size_t n, int bpp) {
  if (bpp == 4) {
    for (size_t i = 0; i < n; ++i) {
      uint32_t v;
      std::memcpy(&v, in + 4 * i, 4);
      v = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;  // byte order does not matter here
      std::memcpy(out + 4 * i, &v, 4);
    }
  } else {
    for (size_t i = 0; i < 3 * n; i += 3) {
      const uint8_t b = in[i], g = in[i + 1], r = in[i + 2];
      out[i] = r;
      out[i + 1] = g;
      out[i + 2] = b;
    }
  }
}
// Exchanges two rows of `n` pixels, converting both to R, G, B (, A).
void swapRows(uint8_t* a, uint8_t* b, size_t n, int bpp) {
  if (bpp == 4) {
    for (size_t i = 0; i < 4 * n; i += 4) {
      uint32_t u, v;
      std::memcpy(&u, a + i, 4);
      std::memcpy(&v, b + i, 4);
      u = (u & 0xFF00FF00u) | (u >> 16 & 0xFFu) | (u & 0xFFu) << 16;
      v = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
      std::memcpy(a + i, &v, 4);
      std::memcpy(b + i, &u, 4);
    }
  } else {
    for (size_t i = 0; i < 3 * n; i += 3) {
      const uint8_t ab = a[i], ag = a[i + 1], ar = a[i + 2];
      a[i] = b[i + 2];
      a[i + 1] = b[i + 1];
      a[i + 2] = b[i];
      b[i] = ar;
      b[i + 1] = ag;
      b[i + 2] = ab;
    }
  }
}
}  // namespace

uint8_t* decodeTgaRle(const ImageRecord* record, ByteReader& in, int bpp, int* error) {
  const size_t width = static_cast<size_t>(record->width);
  const size_t height = static_cast<size_t>(record->height);
  const uint64_t pixelCount = static_cast<uint64_t>(width) * height;
  *error = kImageDamaged;
  // The stream needs at least one header and one pixel per 128 pixels;
  // refuse sizes it cannot hold before allocating for them.
  if ((pixelCount + kMaxPacket - 1) / kMaxPacket * (1 + bpp) > in.remaining()) return nullptr;
  auto* block = static_cast<uint8_t*>(std::malloc(pixelCount * bpp));
  if (!block) {
    *error = kImageOutOfMemory;
    return nullptr;
  }

  const uint8_t* p = in.position();
  const uint8_t* const end = p + in.remaining();
  // Stored rows run bottom to top: the first pixel starts the last row.
  size_t row = height - 1, column = 0;
  uint64_t left = pixelCount;
  while (left > 0) {
    if (p == end) break;
    const uint8_t header = *p++;
    // The picture is complete after its last pixel: the rest of a longer
    // packet is not read.
    size_t count = std::min<uint64_t>((header & 0x7F) + 1, left);
    const bool run = header & 0x80;
    if (static_cast<size_t>(end - p) < (run ? 1 : count) * bpp) break;
    left -= count;
    const uint8_t* pixel = p;
    p += (run ? 1 : count) * bpp;
    while (count > 0) {  // packets run across row ends
      const size_t n = count < width - column ? count : width - column;
      uint8_t* out = block + (row * width + column) * bpp;
      if (run) {
        fill(out, pixel, n, bpp);
      } else {
        std::memcpy(out, pixel, n * bpp);
        pixel += n * bpp;
      }
      count -= n;
      column += n;
      if (column == width) {
        column = 0;
        if (row > 0) --row;
      }
    }
  }
  if (left > 0) {
    std::free(block);
    return nullptr;
  }
  in.skip(static_cast<size_t>(p - in.position()));
  *error = 0;
  return block;
}

void swapRedBlue(ImageRecord* record, int stride) {
  uint8_t* p = record->pixels;
  const size_t n = static_cast<size_t>(record->width) * static_cast<size_t>(record->height);
  if (stride == 3 || stride == 4) {
    copySwapped(p, p, n, stride);
    return;
  }
  for (size_t i = 0; i < n; ++i, p += stride) {
    const uint8_t b = p[0];
    p[0] = p[2];
    p[2] = b;
  }
}

int loadTga(const char* path, int fromArchive) {
  ImageBytes bytes;
  if (int r = readImageBytes(path, fromArchive, &bytes); r < 0) return r;
  ByteReader in(bytes.data.get(), bytes.size);
  const uint8_t* header = in.take(kHeaderSize);
  if (!header) return kImageDamaged;
  const uint8_t idLength = header[0], colourMapType = header[1], imageType = header[2], depth = header[16];
  if (imageType != 2 && imageType != 10) return kImageBadType;
  if (colourMapType != 0) return kImageBadFormat;
  if (depth != 24 && depth != 32) return kImageBadFormat;
  const int bpp = depth / 8;
  ImageRecord decoded{};
  decoded.width = le16s(header + 12);
  decoded.height = le16s(header + 14);
  if (decoded.width <= 0 || decoded.height <= 0) return kImageDamaged;
  if (static_cast<uint64_t>(decoded.width) * static_cast<uint64_t>(decoded.height) > kMaxImagePixels)
    return kImageTooLarge;
  if (!in.skip(idLength)) return kImageDamaged;

  const size_t rowBytes = static_cast<size_t>(decoded.width) * bpp;
  const size_t height = static_cast<size_t>(decoded.height);
  if (imageType == 2) {
    // The entry's own block becomes the pixel block: the pixels move to its
    // start, then rows are reversed and red and blue exchanged in one pass.
    const size_t size = rowBytes * height;
    const uint8_t* stored = in.take(size);
    if (!stored) return kImageDamaged;
    uint8_t* block = bytes.data.get();
    std::memmove(block, stored, size);
    for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
      swapRows(block + top * rowBytes, block + bottom * rowBytes, decoded.width, bpp);
    if (height % 2) copySwapped(block + height / 2 * rowBytes, block + height / 2 * rowBytes, decoded.width, bpp);
    auto* shrunk = static_cast<uint8_t*>(std::realloc(bytes.data.release(), size));
    decoded.pixels = shrunk ? shrunk : block;
  } else {
    int error = 0;
    decoded.pixels = decodeTgaRle(&decoded, in, bpp, &error);
    if (!decoded.pixels) return error;
    swapRedBlue(&decoded, bpp);
  }
  return addDecodedImage(path, decoded.width, decoded.height, bpp == 3 ? GL_RGB : GL_RGBA, decoded.pixels);
}
