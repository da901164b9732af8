// The image table: every decoded picture of the demo, by image id, and its
// upload to a GL texture.
#pragma once

#include <cstdint>

#include "platform/qgl.h"

struct ImageRecord {
  char* name;             // owned copy of the path
  int32_t width;
  int32_t height;
  GLuint textureName;     // written by uploadImage
  uint8_t* pixels;        // owned; rows tightly packed, RGB or RGBA bytes
  GLenum internalFormat;
  GLenum pixelFormat;     // GL_RGB or GL_RGBA
  GLenum filter;          // GL_LINEAR or GL_LINEAR_MIPMAP_NEAREST
  GLenum wrap;            // GL_CLAMP or GL_REPEAT
  GLenum envMode;         // GL_MODULATE or GL_REPLACE
};

constexpr int kImageTableSize = 1024;
extern ImageRecord* imageTable[kImageTableSize];
extern int32_t imageCount;

// Where loadImage and the decoders read: the demo's archive, or a file.
constexpr int kFromFile = 0;
constexpr int kFromArchive = 1;

// Decodes by the path's extension (".pcx", ".tga", ".sgi", searched in that
// order anywhere in the path). Returns the new id or a negative error.
int loadImage(const char* path, int fromArchive);
// Allocates the next record; kImageTableFull or kImageOutOfMemory on failure.
int newImage();
// Flags of setTextureParams; 0 is mipmapped, repeating, replacing.
constexpr int kTextureLinear = 1;    // GL_LINEAR, no mipmaps
constexpr int kTextureClamp = 2;     // GL_CLAMP
constexpr int kTextureModulate = 4;  // GL_MODULATE
void setTextureParams(int id, int flags);
void uploadImage(int id);
void freeImage(int id);
// Frees every record and starts the table again from id 0, as before the
// first load. The GL textures are the caller's (a seek drops them with the
// GL context).
void releaseAllImages();
// For the decoders, after a successful decode: a new record holding a copy of
// `path`, the picture (a malloc'd block whose ownership passes here, also on
// failure) and the texture parameters of flags 0. The new id or a negative
// error.
int addDecodedImage(const char* path, int32_t width, int32_t height, GLenum format, uint8_t* pixels);
// The image whose texture has this GL name, or nullptr.
const ImageRecord* imageForTexture(GLuint textureName);

// Negative results of loadImage and the decoders. The decoders keep their own
// meanings for -1 to -4; the rest are shared.
enum ImageError : int {
  kImageCannotOpen = -1,    // the ordinary file cannot be opened
  kImageNotInArchive = -2,  // the archive cannot be opened, or has no such entry
  kImageBadType = -3,       // TGA: image type neither 2 nor 10
  kImageBadFormat = -4,     // TGA: a colour map, or a depth other than 24 or 32
  kImageDamaged = -5,       // truncated or inconsistent data
  kImageTableFull = -6,     // all kImageTableSize slots have been handed out
  kImageUnknownType = -7,   // loadImage: none of ".pcx", ".tga", ".sgi" in the path
  kImageTooLarge = -8,      // more than kMaxImagePixels pixels; refused before any allocation
  kImageOutOfMemory = -9,   // an allocation failed
};
// The most pixels any decoder accepts: 8192 x 8192. A few bytes of run-length
// data can claim a picture of gigabytes; nothing the demo shows comes near.
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 26;
// A short English reason for a negative result ("truncated or damaged data").
const char* imageErrorText(int result);
