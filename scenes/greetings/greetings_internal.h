// The greetings scene's state and card routine, shared with its tests.
#pragma once

#include "render/camera.h"
#include "render/sprite.h"

constexpr int kGreetsImageCount = 26;
constexpr int kGreetsSlotCount = 25;

extern CameraContext* greetsCamera;
extern float greetsTime;
// Entry i starts slot i; the last entry is the end of slot 24's nominal span.
extern float greetsSlotTimes[kGreetsSlotCount + 1];

namespace greets {

// The archive paths in load order.
extern const char* const kImagePaths[kGreetsImageCount];
extern int imageIds[kGreetsImageCount];
// One sprite per image, in load order.
extern Sprite sprites[kGreetsImageCount];
// The load index of the image each slot shows.
extern const int kSlotImage[kGreetsSlotCount];

// The slot that holds at time t, or -1 (before the first slot).
int slotAt(float t);
// One centred card, turned to read unmirrored from the camera looking to -z.
void drawGreetCard(const Sprite& sprite);

}  // namespace greets
