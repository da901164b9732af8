// The toolkit's one way into the image table: an image id that names no
// decoded image (a failed load's negative result, an id past the table's
// end, a freed slot) gives nullptr, so drawing code never follows it.
#pragma once

#include "assets/images.h"

inline ImageRecord* loadedImage(int imageId) {
  if (imageId < 0 || imageId >= imageCount || imageId >= kImageTableSize) return nullptr;
  return imageTable[imageId];
}
