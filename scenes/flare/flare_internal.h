// The flare scene's state, formation builders and compositions, shared with
// its tests and benchmark.
#pragma once

#include "render/billboard.h"
#include "render/camera.h"
#include "render/skybox.h"
#include "render/sprite.h"

constexpr int kFlareCueCount = 21;
constexpr int kFlareWindowCount = 20;
constexpr int kFlareImageCount = 14;

extern CameraContext* flareCamera;
// The scene's own clock, advanced by every frame.
extern float flareTime;
// Entry k = k * 1.2 in single precision; entry k opens window k.
extern float flareCues[kFlareCueCount];

namespace flare {

// The archive paths in load order, and the star image of the skybox.
extern const char* const kImagePaths[kFlareImageCount];
extern const char* const kStarPath;
extern int imageIds[kFlareImageCount];

extern Skybox* starBox;
extern Sprite orangeflare, halo, trovik, maelo, foldarez, quennet, brusk, ziraduzedud;
extern BillboardSet* microFlareSet;
extern BillboardSet* hazeSet;
extern BillboardSet* sparkSet;
extern BillboardSet* manSet;
extern BillboardSet* handSet;

// Formation builders: they fill the items of a set and draw nothing.
struct Point3 {
  float x, y, z;
};
// a from +y, b about y from +x toward +z; radians.
Point3 sphericalPoint(float r, float a, float b);
// count items on a circle in z = 0, item 0 straight above the centre.
void placeRing(BillboardSet* set, float radius, int count, float r, float g, float b, float alpha);
// n meridian circles of n - 2 points each, poles left out. With `sparse`
// every item takes four rand() values and shows only when all are even.
void placeSphere(BillboardSet* set, float radius, int n, float r, float g, float b, float alpha, int sparse);
// Item `index`, white, showing image slot `index`.
void placeSingle(BillboardSet* set, int index, float x, float y, float z);

// The window whose composition runs at time t, or -1 before the first.
int windowAt(float t);
// Runs window k's composition with window time w and window length len.
void drawWindow(int k, float w, float len);
// The four rotated, twinkling passes of the star skybox.
void drawStarField();

}  // namespace flare
