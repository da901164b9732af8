// Billboard sets: fixed pools of squares that always face the viewer, drawn
// additively without depth writes.
#include "render/billboard.h"

#include <cstdlib>

#include "assets/images.h"
#include "platform/qgl.h"
#include "render/loaded_image.h"
#include "render/sprite.h"

namespace {

// The three vector operations of the draw, in single precision.
struct Vec3 {
  float x, y, z;
};
Vec3 sum(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// b - a: the second operand minus the first.
Vec3 difference(Vec3 a, Vec3 b) { return {b.x - a.x, b.y - a.y, b.z - a.z}; }
Vec3 scaled(float s, Vec3 v) { return {s * v.x, s * v.y, s * v.z}; }

Billboard* item(BillboardSet* set, int index) {
  if (!set || !set->items || index < 0 || index >= set->itemCount) return nullptr;
  return &set->items[index];
}

void emit(float s, float t, Vec3 v) {
  const float vertex[3] = {v.x, v.y, v.z};
  qgl.glTexCoord2f(s, t);
  qgl.glVertex3fv(vertex);
}

}  // namespace

BillboardSet* createBillboardSet(int itemCount, float size) {
  if (itemCount < 0) return nullptr;
  auto* set = static_cast<BillboardSet*>(std::calloc(1, sizeof(BillboardSet)));
  if (!set) return nullptr;
  if (itemCount > 0) {
    set->items = static_cast<Billboard*>(std::calloc(static_cast<size_t>(itemCount), sizeof(Billboard)));
    if (!set->items) {
      std::free(set);
      return nullptr;
    }
  }
  set->itemCount = itemCount;
  set->size = size;
  return set;
}

void freeBillboardSet(BillboardSet* set) {
  if (!set) return;
  std::free(set->items);
  std::free(set->images);
  std::free(set);
}

void uploadBillboardImages(BillboardSet* set) {
  if (!set || !set->images) return;
  for (int i = 0; i < set->imageCount; ++i)
    if (loadedImage(set->images[i])) uploadImage(set->images[i]);
}

void setBillboardPosition(BillboardSet* set, int index, float x, float y, float z) {
  if (Billboard* b = item(set, index)) {
    b->position[0] = x;
    b->position[1] = y;
    b->position[2] = z;
  }
}

void setBillboardSpare1(BillboardSet* set, int index, float a, float b, float c) {
  if (Billboard* it = item(set, index)) {
    it->spare1[0] = a;
    it->spare1[1] = b;
    it->spare1[2] = c;
  }
}

void setBillboardSpare2(BillboardSet* set, int index, float a, float b, float c) {
  if (Billboard* it = item(set, index)) {
    it->spare2[0] = a;
    it->spare2[1] = b;
    it->spare2[2] = c;
  }
}

void setBillboardColour(BillboardSet* set, int index, float r, float g, float b, float a) {
  if (Billboard* it = item(set, index)) {
    it->colour[0] = r;
    it->colour[1] = g;
    it->colour[2] = b;
    it->colour[3] = a;
  }
}

void drawBillboards(BillboardSet* set) {
  if (!set) return;
  GLfloat m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  qgl.glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // The first two rows of the matrix's 3x3 block: the viewer's right and up
  // directions expressed in the current frame.
  const Vec3 right = scaled(set->size, {m[0], m[4], m[8]});
  const Vec3 up = scaled(set->size, {m[1], m[5], m[9]});

  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_BLEND);
  qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  qgl.glDepthMask(GL_FALSE);
  qgl.glMatrixMode(GL_MODELVIEW);

  for (int i = 0; i < set->itemCount; ++i) {
    const Billboard& b = set->items[i];
    if (!b.active) continue;
    // An item whose slot names no entry of the image list has no picture.
    if (!set->images || b.imageSlot < 0 || b.imageSlot >= set->imageCount) continue;
    bindImage(set->images[b.imageSlot]);
    qgl.glBegin(GL_QUADS);
    qgl.glColor4f(b.colour[0], b.colour[1], b.colour[2], b.colour[3]);
    const Vec3 p = {b.position[0], b.position[1], b.position[2]};
    const Vec3 leftOfP = difference(right, p);  // P - right
    const Vec3 rightOfP = sum(right, p);        // right + P
    emit(0.0f, 0.0f, sum(leftOfP, up));
    emit(1.0f, 0.0f, sum(rightOfP, up));
    emit(1.0f, 1.0f, difference(up, rightOfP));
    emit(0.0f, 1.0f, difference(up, leftOfP));
    qgl.glEnd();
  }
}
