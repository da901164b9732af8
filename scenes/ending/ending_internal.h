// The ending scene's state and drawing routines, shared with its tests.
#pragma once

#include "render/camera.h"
#include "render/sprite.h"

constexpr int kEndingImageCount = 8;
constexpr int kEndingPhaseCount = 5;

extern CameraContext* endingCamera;
extern float endingTime;
// Entry i starts phase i + 1; the last phase runs on to the scene's end.
extern float endingPhaseTimes[kEndingPhaseCount + 1];

namespace ending {

// The archive paths in load order.
extern const char* const kImagePaths[kEndingImageCount];
extern int imageIds[kEndingImageCount];
// One sprite per image, in load order: layers 1 to 6, qor, kelvraweb.
extern Sprite sprites[kEndingImageCount];

// The phase (1 to 5) that runs at time t, or 0 before the first.
int phaseAt(float t);
// Images 1 to 3 turning about the view axis, under the base blend function.
void drawSpinningLayers(float angle, float alpha);
// One card with additive weight alpha; the base blend function is restored.
void drawEndingCard(const Sprite& sprite, float alpha);

}  // namespace ending
