// The ending scene: three counter-rotating layers that fade, a card that
// fades in and out, and the closing card. This module owns the scene's
// images, sprites, camera, clock and phase table.
//
// The scene's base blend function is (1 - alpha, one): a layer drawn with
// alpha 1 adds nothing. Cards switch to the ordinary additive weight only
// while they draw.
#include "platform/host.h"
#include "scenes/ending/ending.h"

#include "assets/images.h"
#include "platform/qgl.h"
#include "scenes/scene_kit.h"
#include "scenes/ending/ending_internal.h"

CameraContext* endingCamera = nullptr;
float endingTime = 0.0f;
float endingPhaseTimes[kEndingPhaseCount + 1];

namespace ending {

const char* const kImagePaths[kEndingImageCount] = {
    "textures/ending/1.pcx", "textures/ending/2.pcx", "textures/ending/3.pcx",   "textures/ending/4.pcx",
    "textures/ending/5.pcx", "textures/ending/6.pcx", "textures/ending/qor.pcx", "textures/ending/kelvraweb.pcx",
};

int imageIds[kEndingImageCount];
Sprite sprites[kEndingImageCount];

namespace {

constexpr int kQor = 6;
constexpr int kKelvraWeb = 7;

void setBaseBlend() { qgl.glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_ONE); }

}  // namespace

int phaseAt(float t) {
  const float* E = endingPhaseTimes;
  for (int i = 0; i < kEndingPhaseCount - 1; ++i)
    if (E[i] <= t && t < E[i + 1]) return i + 1;
  if (t >= E[kEndingPhaseCount - 1]) return kEndingPhaseCount;
  return 0;
}

void drawSpinningLayers(float angle, float alpha) {
  const float rotations[3] = {angle, -angle, 2.0f * angle};
  for (int i = 0; i < 3; ++i) {
    qgl.glPushMatrix();
    qgl.glTranslatef(0.0f, 0.0f, -30.0f);
    qgl.glRotatef(rotations[i], 0.0f, 0.0f, 1.0f);
    qgl.glScalef(0.5f, 0.5f, 1.0f);
    drawSprite(&sprites[i], 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, alpha, 0.0f);
    qgl.glPopMatrix();
  }
}

void drawEndingCard(const Sprite& sprite, float alpha) {
  qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, 0.0f, -30.0f);
  qgl.glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
  qgl.glScalef(0.25f, 0.25f, 1.0f);
  drawSprite(&sprite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, alpha, 0.0f);
  qgl.glPopMatrix();
  setBaseBlend();
}

namespace {

void drawPhase(int phase, float t) {
  const float* E = endingPhaseTimes;
  float lt = t - E[phase - 1];
  float len = E[phase] - E[phase - 1];
  switch (phase) {
    case 1:
      drawSpinningLayers(lt, lt / len);
      break;
    case 2:
      // The scene clock itself is the angle here, not the phase's own time.
      drawSpinningLayers(t, 1.0f);
      drawEndingCard(sprites[kQor], lt / len);
      break;
    case 3:
      drawSpinningLayers(lt, lt / len);
      drawEndingCard(sprites[kQor], 1.0f);
      break;
    case 4:
      drawEndingCard(sprites[kQor], 1.0f - lt / len);
      break;
    case 5:
      drawEndingCard(sprites[kKelvraWeb], 1.0f);
      break;
    default:
      break;
  }
}

}  // namespace
}  // namespace ending

void endingLoad() {
  using namespace ending;
  for (int i = 0; i <= kEndingPhaseCount; ++i) endingPhaseTimes[i] = static_cast<float>(i) * 2.4f;
  endingTime = 0.0f;
  loadSceneImages(kImagePaths, kEndingImageCount, imageIds, "Error loading texture in ending");
  for (int i = 0; i < kEndingImageCount; ++i) initSprite(&sprites[i], imageIds[i]);

  endingCamera = makeSceneCamera(10.0f, 0.0f);
}

void endingStart() {
  qgl.glViewport(0, 0, static_cast<GLsizei>(demoWidth), static_cast<GLsizei>(demoHeight));
  ending::setBaseBlend();
  applyProjection(endingCamera);
  for (int i = 0; i < kEndingImageCount; ++i) uploadImage(ending::imageIds[i]);
  qgl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_BLEND);
  qgl.glDisable(GL_ALPHA_TEST);
}

void endingFrame(float frameDelta) {
  endingTime += frameDelta;
  openFrame(endingCamera);
  int phase = ending::phaseAt(endingTime);
  if (phase > 0) ending::drawPhase(phase, endingTime);
  closeFrame();
}

void endingRelease() {
  cameraFree(endingCamera);
  endingCamera = nullptr;
  for (int i = 0; i < kEndingImageCount; ++i) freeImage(ending::imageIds[i]);
}

void endingReset() {
  cameraFree(endingCamera);
  endingCamera = nullptr;
  endingTime = 0.0f;
}
