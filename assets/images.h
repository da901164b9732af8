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

// Decodes by the path's extension (".pcx", ".tga", ".sgi", searched in that
// order anywhere in the path). Returns the new id or a negative error.
int loadImage(const char* path, int fromArchive);
// Allocates the next record; negative when the table is full.
int newImage();
// Bit 1: GL_LINEAR (else mipmapped); bit 2: GL_CLAMP (else repeat);
// bit 4: GL_MODULATE (else replace).
void setTextureParams(int id, int flags);
void uploadImage(int id);
void freeImage(int id);
// The image whose texture has this GL name, or nullptr.
const ImageRecord* imageForTexture(GLuint textureName);
