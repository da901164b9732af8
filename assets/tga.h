// True-colour TGA images: uncompressed (type 2) or run-length (type 10), 24
// or 32 bits per pixel, rows stored bottom first.
#pragma once

#include <cstdint>

#include "assets/image_bytes.h"
#include "assets/images.h"

// The new image id, or kImageCannotOpen (-1), kImageNotInArchive (-2),
// kImageBadType (-3), kImageBadFormat (-4), kImageDamaged (-5, truncated or
// inconsistent data), kImageTableFull, kImageTooLarge or kImageOutOfMemory.
// A failed load takes no id.
int loadTga(const char* path, int fromArchive);
// Decodes the run-length pixel data at `in` into a new malloc'd block of
// width x height x bpp bytes, top row first, channels still as stored (B, G,
// R, A). A packet that runs past the last pixel ends the picture there.
// nullptr, with kImageDamaged or kImageOutOfMemory in `error`, when the data
// ends early or memory runs out.
uint8_t* decodeTgaRle(const ImageRecord* record, ByteReader& in, int bpp, int* error);
// Exchanges the first and third byte of each of the width x height pixels,
// `stride` bytes apart.
void swapRedBlue(ImageRecord* record, int stride);
