// The greetings scene: a slide show of cards on black, one image per 1.2 s
// slot, drawn additively. This module owns the scene's images, sprites,
// camera, clock and slot table.
#include "platform/host.h"
#include "scenes/greetings/greetings.h"

#include "assets/images.h"
#include "platform/qgl.h"
#include "scenes/scene_kit.h"
#include "scenes/greetings/greetings_internal.h"

CameraContext* greetsCamera = nullptr;
float greetsTime = 0.0f;
float greetsSlotTimes[kGreetsSlotCount + 1];

namespace greets {

const char* const kImagePaths[kGreetsImageCount] = {
    "textures/greets/greet01.pcx",         "textures/greets/greet02.pcx",
    "textures/greets/greet03.pcx",         "textures/greets/greet04.pcx",
    "textures/greets/greet05.pcx",         "textures/greets/greet06.pcx",
    "textures/greets/greet07.pcx",         "textures/greets/greet08.pcx",
    "textures/greets/greet09.pcx",         "textures/greets/greet10.pcx",
    "textures/greets/greet11.pcx",         "textures/greets/greet12.pcx",
    "textures/greets/greet13.pcx",         "textures/greets/greet14.pcx",
    "textures/greets/greet15.pcx",         "textures/greets/greet16.pcx",
    "textures/greets/greet17.pcx",         "textures/greets/greet18.pcx",
    // The same file again, with an id of its own for the second time it shows.
    "textures/greets/greet09.pcx",
    "textures/greets/special/coke.pcx",    "textures/greets/special/coffee.pcx",
    "textures/greets/special/pizza.pcx",   "textures/greets/special/glue.pcx",
    "textures/greets/special/friend.pcx",  "textures/greets/special/pelu.pcx",
    "textures/greets/special/greetings.pcx",
};

int imageIds[kGreetsImageCount];
Sprite sprites[kGreetsImageCount];

// The four specials, the greetings card, greet02 to greet18, the second
// greet09, greet01 and finally pelu. friend.pcx (23) is never shown.
const int kSlotImage[kGreetsSlotCount] = {19, 20, 21, 22, 25, 1,  2,  3,  4,  5,  6,  7, 8,
                                          9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 24};

namespace {

// These slots also hold at their upper bound, which they take from the slot
// after them.
bool includesUpperBound(int slot) { return slot == 8 || slot == 11 || slot == 12 || slot == 20 || slot == 23; }

}  // namespace

int slotAt(float t) {
  const float* G = greetsSlotTimes;
  for (int i = 0; i < kGreetsSlotCount - 1; ++i) {
    if (G[i] <= t && (t < G[i + 1] || (includesUpperBound(i) && t == G[i + 1]))) return i;
  }
  if (t >= G[kGreetsSlotCount - 1]) return kGreetsSlotCount - 1;
  return -1;
}

void drawGreetCard(const Sprite& sprite) {
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, 0.0f, -40.0f);
  qgl.glScalef(0.25f, 0.25f, 1.0f);
  qgl.glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
  drawSprite(&sprite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
  qgl.glPopMatrix();
}

}  // namespace greets

void greetsLoad() {
  using namespace greets;
  for (int i = 0; i <= kGreetsSlotCount; ++i) greetsSlotTimes[i] = static_cast<float>(i) * 1.2f;
  greetsTime = 0.0f;
  loadSceneImages(kImagePaths, kGreetsImageCount, imageIds, "Error loading texture in greets");
  for (int i = 0; i < kGreetsImageCount; ++i) initSprite(&sprites[i], imageIds[i]);

  greetsCamera = makeSceneCamera(10.0f, 0.0f);
}

void greetsStart() {
  qgl.glViewport(0, 0, static_cast<GLsizei>(demoWidth), static_cast<GLsizei>(demoHeight));
  qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  applyProjection(greetsCamera);
  for (int i = 0; i < kGreetsImageCount; ++i) uploadImage(greets::imageIds[i]);
  qgl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glEnable(GL_BLEND);
}

void greetsFrame(float frameDelta) {
  greetsTime += frameDelta;
  openFrame(greetsCamera);
  int slot = greets::slotAt(greetsTime);
  if (slot >= 0) greets::drawGreetCard(greets::sprites[greets::kSlotImage[slot]]);
  closeFrame();
}

void greetsRelease() {
  cameraFree(greetsCamera);
  greetsCamera = nullptr;
}

void greetsReset() {
  cameraFree(greetsCamera);
  greetsCamera = nullptr;
  greetsTime = 0.0f;
}
