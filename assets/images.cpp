// The image table: records by id, handed out in order and never reused, the
// texture parameters, and the upload of a record's pixels to a GL texture.
// Names and pixel blocks are malloc'd; freeImage releases them with free.
#include "assets/images.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "assets/archive.h"

#include "assets/pcx.h"
#include "assets/sgi.h"
#include "assets/tga.h"

ImageRecord* imageTable[kImageTableSize];
int32_t imageCount = 0;

namespace {
ImageRecord* record(int id) {
  if (id < 0 || id >= imageCount || id >= kImageTableSize) return nullptr;
  return imageTable[id];
}
}  // namespace

int loadImage(const char* path, int fromArchive) {
  int id = kImageUnknownType;
  if (std::strstr(path, ".pcx")) id = loadPcx(path, fromArchive);
  else if (std::strstr(path, ".tga")) id = loadTga(path, fromArchive);
  else if (std::strstr(path, ".sgi")) id = loadSgi(path, fromArchive);
  if (id == kImageCannotOpen)
    setAssetFailure("%s: %s", path, errno == EISDIR ? "is a directory" : std::strerror(errno));
  else if (id == kImageNotInArchive) setAssetFailure("%s: not found in %s", path, archiveFileName);
  else if (id < 0) setAssetFailure("%s: %s", path, imageErrorText(id));
  return id;
}

int newImage() {
  if (imageCount >= kImageTableSize) return kImageTableFull;
  // Zeroed, so a record that was never uploaded has texture name 0, which GL
  // never hands out.
  auto* r = static_cast<ImageRecord*>(std::calloc(1, sizeof(ImageRecord)));
  if (!r) return kImageOutOfMemory;
  imageTable[imageCount] = r;
  return imageCount++;
}

int addDecodedImage(const char* path, int32_t width, int32_t height, GLenum format, uint8_t* pixels) {
  char* name = strdup(path);
  const int id = name ? newImage() : kImageOutOfMemory;
  if (id < 0) {
    std::free(name);
    std::free(pixels);
    return id;
  }
  ImageRecord* r = imageTable[id];
  r->name = name;
  r->width = width;
  r->height = height;
  r->pixels = pixels;
  r->internalFormat = r->pixelFormat = format;
  setTextureParams(id, 0);
  return id;
}

void setTextureParams(int id, int flags) {
  ImageRecord* r = record(id);
  if (!r) return;
  r->filter = (flags & kTextureLinear) ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
  r->wrap = (flags & kTextureClamp) ? GL_CLAMP : GL_REPEAT;
  r->envMode = (flags & kTextureModulate) ? GL_MODULATE : GL_REPLACE;
}

void uploadImage(int id) {
  ImageRecord* r = record(id);
  if (!r) return;
  qgl.glGenTextures(1, &r->textureName);
  qgl.glBindTexture(GL_TEXTURE_2D, r->textureName);
  qgl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(r->wrap));
  qgl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(r->wrap));
  qgl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  qgl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(r->filter));
  qgl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(r->envMode));
  // Our rows are tightly packed. GL's default unpack alignment of 4 only
  // reads them right when a row is a multiple of 4 bytes; otherwise switch
  // to 1 for this upload and put the default back, so that well-aligned
  // images make no extra calls.
  const int bytesPerPixel = r->pixelFormat == GL_RGBA ? 4 : 3;
  const bool unaligned = (static_cast<int64_t>(r->width) * bytesPerPixel) % 4 != 0;
  if (unaligned) qgl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (r->filter == GL_LINEAR_MIPMAP_NEAREST) {
    qgl.gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(r->internalFormat), r->width, r->height,
                          r->pixelFormat, GL_UNSIGNED_BYTE, r->pixels);
  } else {
    qgl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(r->internalFormat), r->width, r->height, 0,
                     r->pixelFormat, GL_UNSIGNED_BYTE, r->pixels);
  }
  if (unaligned) qgl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void freeImage(int id) {
  ImageRecord* r = record(id);
  if (!r) return;
  std::free(r->name);
  std::free(r->pixels);
  std::free(r);
  // The id stays used, but its slot no longer leads to freed memory.
  imageTable[id] = nullptr;
}

void releaseAllImages() {
  for (int id = 0; id < imageCount && id < kImageTableSize; ++id) freeImage(id);
  imageCount = 0;
}

const ImageRecord* imageForTexture(GLuint textureName) {
  if (textureName == 0) return nullptr;
  for (int i = 0; i < imageCount && i < kImageTableSize; ++i)
    if (imageTable[i] && imageTable[i]->textureName == textureName) return imageTable[i];
  return nullptr;
}

const char* imageErrorText(int result) {
  switch (result) {
    case kImageCannotOpen:
      return "cannot open the file";
    case kImageNotInArchive:
      return "the archive cannot be opened or has no such entry";
    case kImageBadType:
      return "unsupported TGA image type (only 2 and 10 are read)";
    case kImageBadFormat:
      return "unsupported TGA format (colour map, or depth other than 24 or 32 bits)";
    case kImageDamaged:
      return "truncated or damaged image data";
    case kImageTableFull:
      return "the image table is full";
    case kImageUnknownType:
      return "unknown image type (the path names no .pcx, .tga or .sgi file)";
    case kImageTooLarge:
      return "the picture has more than 67108864 pixels (8192 x 8192), the decoders' limit";
    case kImageOutOfMemory:
      return "out of memory";
    default:
      return result < 0 ? "unknown error" : "no error";
  }
}
