// Billboard sets: pools of camera-facing, additively blended squares.
#pragma once

#include <cstdint>

struct Billboard {
  int32_t active;
  float position[3];
  float spare1[3];
  float spare2[3];
  float spareScalar;
  float colour[4];
  int32_t imageSlot;
};

struct BillboardSet {
  Billboard* items;
  int32_t itemCount;
  int32_t* images;
  int32_t imageCount;
  float size;
};

// nullptr when memory runs out.
BillboardSet* createBillboardSet(int itemCount, float size);
void uploadBillboardImages(BillboardSet* set);
void setBillboardPosition(BillboardSet* set, int index, float x, float y, float z);
void setBillboardSpare1(BillboardSet* set, int index, float a, float b, float c);
void setBillboardSpare2(BillboardSet* set, int index, float a, float b, float c);
void setBillboardColour(BillboardSet* set, int index, float r, float g, float b, float a);
void drawBillboards(BillboardSet* set);
// Frees the set, its items and its image list; nullptr is ignored.
void freeBillboardSet(BillboardSet* set);
