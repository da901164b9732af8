// The title scene's state, shared with its tests.
#pragma once

#include "render/camera.h"
#include "render/sprite.h"

constexpr int kTitleCueCount = 11;
constexpr int kTitleImageCount = 18;

extern CameraContext* titleCamera;
// The scene's own clock; it starts 4.75 s behind the scene time.
extern float titleTime;
// The times on titleTime at which the timeline's windows open and close.
extern const float titleCues[kTitleCueCount];

namespace title {

// The archive paths in load order.
extern const char* const kImagePaths[kTitleImageCount];
extern int imageIds[kTitleImageCount];

// One sprite per image, named after its file. Halves numbered 1 are drawn at
// +128 and show on the left; halves numbered 2 at -128, on the right.
extern Sprite rozud, marcobrillo, s, sbrillo, KelvraEnfoque, KelvraDesenfoque, presents, background;
extern Sprite velfront1, velfront2, velback1, velback2, velmoblur1, velmoblur2;
extern Sprite subnormal1, subnormal2, subblur1, subblur2;

}  // namespace title
