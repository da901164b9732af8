// The title scene: a framed picture swings in, the group logo sharpens over
// "presents", then the production title flies in over a turning background
// and its subtitle fades in. This module owns the scene's images, sprites,
// camera, clock and cue table.
//
// Every window opens only after its cue (strictly greater), so at a cue value
// exactly an element whose two windows both exclude it is not drawn. The
// second-half windows are tested independently and overlap.
#include "assets/images.h"
#include "platform/host.h"
#include "platform/qgl.h"
#include "scenes/scene_kit.h"
#include "scenes/title/title.h"
#include "scenes/title/title_internal.h"

CameraContext* titleCamera = nullptr;
float titleTime = 0.0f;
const float titleCues[kTitleCueCount] = {0.0f, 2.5f, 4.75f, 7.0f, 9.55f, 11.75f, 12.75f, 13.0f, 13.5f, 14.0f, 19.0f};

namespace title {

const char* const kImagePaths[kTitleImageCount] = {
    "textures/intro/rozud.pcx",
    "textures/intro/marcobrillo.pcx",
    "textures/intro/s.pcx",
    "textures/intro/sbrillo.pcx",
    "textures/intro/KelvraEnfoque.pcx",
    "textures/intro/KelvraDesenfoque.pcx",
    "textures/intro/presents.pcx",
    "textures/intro/background.tga",
    "textures/intro/velfront1.pcx",
    "textures/intro/velfront2.pcx",
    "textures/intro/velback1.pcx",
    "textures/intro/velback2.pcx",
    "textures/intro/velmoblur1.pcx",
    "textures/intro/velmoblur2.pcx",
    "textures/intro/subnormal1.pcx",
    "textures/intro/subnormal2.pcx",
    "textures/intro/subblur1.pcx",
    "textures/intro/subblur2.pcx",
};

int imageIds[kTitleImageCount];

Sprite rozud, marcobrillo, s, sbrillo, KelvraEnfoque, KelvraDesenfoque, presents, background;
Sprite velfront1, velfront2, velback1, velback2, velmoblur1, velmoblur2;
Sprite subnormal1, subnormal2, subblur1, subblur2;

namespace {

// Sprites in the order of kImagePaths.
Sprite* const kSprites[kTitleImageCount] = {
    &rozud,     &marcobrillo, &s,          &sbrillo,    &KelvraEnfoque, &KelvraDesenfoque,
    &presents,  &background,  &velfront1,  &velfront2,  &velback1,      &velback2,
    &velmoblur1, &velmoblur2, &subnormal1, &subnormal2, &subblur1,      &subblur2,
};

const float* const C = titleCues;

// An unturned sprite at depth offset z.
void draw(const Sprite& sprite, float alpha, float z) {
  drawSprite(&sprite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, alpha, z);
}

// The framed picture at the end of its swing: angle -90 + 90/2.5 * 2.5 = 0.
void drawRozudSettled(float alpha) { drawSprite(&rozud, 2.5f, 2.5f, -90.0f, 0.0f, 0.0f, 1.0f, 0.0f, alpha, 200.0f); }

// The logo pair 75 units down, "presents" squeezed below it.
void drawLogo(float blurAlpha, float sharpAlpha, bool withBlur, float presentsAlpha, float presentsScaleX, float z) {
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, -75.0f, 0.0f);
  if (withBlur) draw(KelvraDesenfoque, blurAlpha, z);
  draw(KelvraEnfoque, sharpAlpha, z);
  qgl.glPopMatrix();
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, -130.0f, 0.0f);
  qgl.glScalef(presentsScaleX, 0.4f, 1.0f);
  draw(presents, presentsAlpha, z);
  qgl.glPopMatrix();
}

void drawFirstHalf(float t) {
  if (C[0] < t && t < C[1]) {
    // 0.3846154 is the float nearest 1/2.6: the swing ends at alpha 0.96.
    drawSprite(&rozud, 2.5f, t, -90.0f, 0.0f, 0.0f, 1.0f, 0.0f, t * 0.3846154f, 200.0f);
  }
  if (C[1] < t && t < C[3]) drawRozudSettled(1.0f);
  if (C[1] < t && t < C[2]) {
    float a = (C[2] - t) / (C[2] - C[1]);
    float z = 175.0f - 10.0f * a;
    draw(marcobrillo, a, 175.0f);
    drawLogo(a, 1.0f - a, true, 1.0f, 0.75f + 0.05f * a, z);
  }
  if (C[1] < t && t < C[3]) draw(s, 1.0f, 200.0f);
  if (C[2] < t && t < C[3]) drawLogo(0.0f, 1.0f, false, 1.0f, 0.75f, 175.0f);
  if (C[3] < t) {
    float u = (t - C[3]) / (C[4] - C[3]);
    drawLogo(0.0f, 1.0f - 2.0f * u, false, 1.0f - 3.0f * u, 0.75f, 175.0f);
    draw(s, 1.0f - 10.0f * u, 200.0f);
    drawRozudSettled(1.0f - u);
  }
}

// The title at its resting scale, both layers and halves; the motion-blur
// flash is drawn three times over each half while it fades.
void drawSettledTitle(bool withFlash, float flashAlpha) {
  qgl.glPushMatrix();
  qgl.glScalef(0.35f, 0.35f, 1.0f);
  qgl.glTranslatef(128.0f, 0.0f, 0.0f);
  draw(velback1, 1.0f, 95.0f);
  draw(velfront1, 1.0f, 95.0f);
  if (withFlash)
    for (int i = 0; i < 3; ++i) draw(velmoblur1, flashAlpha, 95.0f);
  qgl.glTranslatef(-256.0f, 0.0f, 0.0f);
  draw(velback2, 1.0f, 95.0f);
  draw(velfront2, 1.0f, 95.0f);
  if (withFlash)
    for (int i = 0; i < 3; ++i) draw(velmoblur2, flashAlpha, 95.0f);
  qgl.glPopMatrix();
}

void drawSubtitle(float normalAlpha, bool withBlur, float blurAlpha) {
  qgl.glPushMatrix();
  qgl.glScalef(0.35f, 0.35f, 1.0f);
  qgl.glTranslatef(128.0f, -100.0f, 0.0f);
  draw(subnormal1, normalAlpha, 90.0f);
  if (withBlur) draw(subblur1, blurAlpha, 90.0f);
  qgl.glTranslatef(-256.0f, 0.0f, 0.0f);
  draw(subnormal2, normalAlpha, 90.0f);
  if (withBlur) draw(subblur2, blurAlpha, 90.0f);
  qgl.glPopMatrix();
}

void drawSecondHalf(float t) {
  if (C[4] < t && t <= C[10]) {
    float k = t / C[4] + 0.5f;
    qgl.glPushMatrix();
    qgl.glScalef(k, k, 1.0f);
    qgl.glRotatef(t, 0.0f, 0.0f, 1.0f);
    draw(background, 1.0f, 100.0f);
    qgl.glPopMatrix();
  }
  if (C[4] < t && t <= C[5]) {
    float f = (t - C[4]) / (C[5] - C[4]);
    // Grows without bound towards the window's start: the front layer flies
    // in from far larger than the screen.
    float g = (C[5] - C[4]) / (t - C[4]);
    qgl.glPushMatrix();
    qgl.glScalef(0.35f, 0.35f, 1.0f);
    qgl.glTranslatef(128.0f, 0.0f, 0.0f);
    draw(velback1, f, 95.0f);
    qgl.glTranslatef(-256.0f, 0.0f, 0.0f);
    draw(velback2, f, 95.0f);
    qgl.glPopMatrix();
    qgl.glPushMatrix();
    qgl.glScalef(g, g, 1.0f);
    qgl.glScalef(0.35f * g, 0.35f * g, 1.0f);
    qgl.glRotatef((1.0f - f) * 180.0f, 0.0f, 0.0f, 1.0f);
    qgl.glTranslatef(128.0f, 0.0f, 0.0f);
    draw(velfront1, 0.5f * f, 95.0f);
    qgl.glTranslatef(-256.0f, 0.0f, 0.0f);
    draw(velfront2, 0.5f * f, 95.0f);
    qgl.glPopMatrix();
  }
  if (C[5] < t && t < C[6]) drawSettledTitle(true, 1.0f - (t - C[5]) / (C[6] - C[5]));
  if (C[6] < t && t < C[10]) drawSettledTitle(false, 0.0f);
  if (C[7] < t && t < C[8]) {
    float p = (t - C[7]) / (C[8] - C[7]);
    drawSubtitle(p, true, p);
  }
  if (C[8] < t && t < C[9]) drawSubtitle(1.0f, true, 1.0f - (t - C[8]) / (C[9] - C[8]));
  if (C[9] < t && t < C[10]) drawSubtitle(1.0f, false, 0.0f);
}

}  // namespace
}  // namespace title

void titleLoad() {
  using namespace title;
  loadSceneImages(kImagePaths, kTitleImageCount, imageIds, "Error loading texture");
  for (int i = 0; i < kTitleImageCount; ++i) initSprite(kSprites[i], imageIds[i]);

  titleCamera = makeSceneCamera(0.0f, 250.0f);
}

void titleStart() {
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glViewport(0, 0, static_cast<GLsizei>(demoWidth), static_cast<GLsizei>(demoHeight));
  for (int i = 0; i < kTitleImageCount; ++i) uploadImage(title::imageIds[i]);
  qgl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  applyProjection(titleCamera);
  titleTime = titleCues[0] - 4.75f;
}

void titleFrame(float frameDelta) {
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_BLEND);
  qgl.glShadeModel(GL_SMOOTH);
  titleTime += frameDelta;
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  applyView(titleCamera);
  if (titleTime < titleCues[4]) title::drawFirstHalf(titleTime);
  else title::drawSecondHalf(titleTime);
  closeFrame();
}

void titleRelease() {
  for (int i = 0; i < kTitleImageCount; ++i) freeImage(title::imageIds[i]);
  qgl.glDisable(GL_TEXTURE_2D);
  qgl.glDisable(GL_BLEND);
}

void titleReset() {
  cameraFree(titleCamera);
  titleCamera = nullptr;
  titleTime = 0.0f;
}
