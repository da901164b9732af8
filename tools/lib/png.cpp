// PNG files through libpng's simplified interface.
#include "tools/lib/png.h"

#include <png.h>

#include <cstring>

#include "tools/lib/outputs.h"

bool encodePng(int width, int height, int channels, const uint8_t* pixels, std::vector<uint8_t>* out,
               std::string* error) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4))
    return *error = "bad image size for PNG", false;
  png_image image;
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
  if (!png_image_write_to_memory(&image, out->data(), &size, 0, pixels, 0, nullptr)) {
    *error = std::string("cannot encode PNG: ") + image.message;
    return false;
  }
  out->resize(size);
  return true;
}

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error) {
  std::vector<uint8_t> bytes;
  return encodePng(width, height, channels, pixels, &bytes, error) && writeOutput(path, bytes, error);
}

bool readPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return *error = path + ": " + image.message, false;
  image.format = PNG_FORMAT_RGBA;
  rgba->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr)) {
    *error = path + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}
