// The flare scene's formation builders. Every frame rebuilds its rings and
// spheres from scratch in the sets' existing pools: nothing is simulated and
// nothing is allocated. Items a builder does not reach keep what they held.
#include <cmath>

#include "scenes/flare/flare_internal.h"
#include "platform/rand.h"

namespace flare {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

void writeItem(BillboardSet* set, int index, float x, float y, float z, float r, float g, float b, float alpha,
               int32_t imageSlot) {
  setBillboardPosition(set, index, x, y, z);
  setBillboardSpare1(set, index, 0.0f, 0.0f, 0.0f);
  setBillboardSpare2(set, index, 0.0f, 0.0f, 0.0f);
  setBillboardColour(set, index, r, g, b, alpha);
  Billboard& item = set->items[index];
  item.spareScalar = 100.0f;
  item.imageSlot = imageSlot;
}

}  // namespace

Point3 sphericalPoint(float r, float a, float b) {
  const double sa = std::sin(static_cast<double>(a));
  const double ca = std::cos(static_cast<double>(a));
  const double sb = std::sin(static_cast<double>(b));
  const double cb = std::cos(static_cast<double>(b));
  return {static_cast<float>(r * sa * cb), static_cast<float>(r * ca), static_cast<float>(r * sa * sb)};
}

void placeRing(BillboardSet* set, float radius, int count, float r, float g, float b, float alpha) {
  if (count <= 0) return;
  const float step = kTwoPi / static_cast<float>(count);
  for (int i = 0; i < count; ++i) {
    const Point3 p = sphericalPoint(radius, static_cast<float>(i) * step, 0.0f);
    writeItem(set, i, p.x, p.y, 0.0f, r, g, b, alpha, 0);
    set->items[i].active = 1;
  }
}

void placeSphere(BillboardSet* set, float radius, int n, float r, float g, float b, float alpha, int sparse) {
  if (n <= 0) return;
  const float azStep = kTwoPi / static_cast<float>(n);
  const float polStep = kPi / static_cast<float>(n);
  int f = 0;
  for (int i = 0; i < n; ++i) {
    const float turn = static_cast<float>(i) * polStep;
    for (int j = 1; j < n; ++j) {
      if (j == n / 2) continue;
      const Point3 p = sphericalPoint(radius, static_cast<float>(j) * azStep, turn);
      writeItem(set, f, p.x, p.y, p.z, r, g, b, alpha, 0);
      int32_t active = 1;
      if (sparse) {
        // Four draws for every item, whatever the first ones say: the count
        // is part of the shared sequence that later scenes see.
        int bits = kelvra::rand() % 2;
        bits |= kelvra::rand() % 2;
        bits |= kelvra::rand() % 2;
        bits |= kelvra::rand() % 2;
        active = bits == 0 ? 1 : 0;
      }
      set->items[f].active = active;
      ++f;
    }
  }
}

void placeSingle(BillboardSet* set, int index, float x, float y, float z) {
  writeItem(set, index, x, y, z, 1.0f, 1.0f, 1.0f, 1.0f, index);
  set->items[index].active = 1;
}

}  // namespace flare
