// PNG files through libpng's simplified interface.
#include "tools/lib/png.h"

#include <png.h>

#include <cstring>

#include "tools/lib/outputs.h"

// Writes PNGs by encoding in memory with encodePng and handing the bytes to writeOutput, stopping
// at the first failure so a failed encode writes nothing. Reads any PNG through libpng's
// simplified png_image interface.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string* error) {
  std::vector<uint8_t> bytes;
  return encodePng(width, height, channels, pixels, &bytes, error) && writeOutput(path, bytes, error);
}

bool readPngRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* rgba, std::string* error) {
  png_image image;
  // The simplified API expects the struct zeroed, with only version set, before the read begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return *error = path + ": " + image.message, false;
  // Setting format after the header is read asks libpng to convert any pixel layout to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE uses that format, so the buffer holds width × height × 4 bytes.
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
