// PNG encoding through libpng's simplified interface.
#include "platform/png_encode.h"

#include <png.h>

#include <cstring>

// Fails with a reason, leaving *out untouched, when either size is not positive or the channel
// count is neither 3 nor 4.
bool encodePng(int width, int height, int channels, const uint8_t* pixels, std::vector<uint8_t>* out,
               std::string* error) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4))
    return *error = "bad image size for PNG", false;
  png_image image;
  // libpng's simplified interface needs the structure zeroed before use, apart from the version
  // set next.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // Asked once for the size, then written into a buffer that large.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) {
    *error = std::string("cannot encode PNG: ") + image.message;
    return false;
  }
  out->resize(size);
  // Row stride 0 means packed rows of width times channels bytes, so 800 x 600 RGB has 2400 bytes
  // a row; the null colormap suits both RGB and RGBA formats.
  if (!png_image_write_to_memory(&image, out->data(), &size, 0, pixels, 0, nullptr)) {
    *error = std::string("cannot encode PNG: ") + image.message;
    return false;
  }
  // After the write, size holds the number of bytes actually written.
  out->resize(size);
  return true;
}
