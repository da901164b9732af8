// 256-colour PCX images: 8 bits per pixel, one plane, run-length encoded,
// with the 768-byte palette at the end of the stored file.
#pragma once

#include <cstdint>

#include "assets/images.h"

// The new image id, or kImageCannotOpen (-1), kImageNotInArchive (-2),
// kImageDamaged (-5, a stream that ends before the picture is full),
// kImageTableFull, kImageTooLarge or kImageOutOfMemory.
// A failed load takes no id.
int loadPcx(const char* path, int fromArchive);
// Replaces the record's block of width x height palette indices by RGB bytes.
// False (record unchanged) when memory runs out.
bool expandPalette(ImageRecord* record, const uint8_t* palette);
// Nearest-neighbour resampling with palette lookup: rows sampled at their top
// edge, columns at their centres, in 16.16 fixed point.
void resampleIndexed(const uint8_t* source, const uint8_t* palette, int sw, int sh, int dw, int dh,
                     uint8_t* destination);
