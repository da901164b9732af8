// The robot comic: twelve 2.4 s panels over a blue sky. A five-part robot
// walks in over the city, a hero with a flickering aura flies down, the two
// talk in bubbles with captions, and one black interlude card. This module
// owns the scene's images, sprites, camera and clock.
//
// Panels deliberately leave some transforms and GL switches behind: the
// robot's translation places the bubble, caption and hero that follow it,
// and the blending switched on by the interlude is still on for the first
// city and robot drawn after it.
#include <cmath>

#include "assets/images.h"
#include "platform/host.h"
#include "platform/qgl.h"
#include "scenes/scene_kit.h"
#include "scenes/comic/comic.h"
#include "scenes/comic/comic_internal.h"
#include "platform/rand.h"

CameraContext* comicCamera = nullptr;
float comicTime = 0.0f;
float comicPanelTimes[kComicPanelCount + 1];

namespace comic {

const char* const kImagePaths[kComicImageCount] = {
    "textures/tembrik/cuerporobot.tga",
    "textures/tembrik/cabezarobot.tga",
    "textures/tembrik/brazo1.tga",
    "textures/tembrik/brazo2.tga",
    "textures/tembrik/piernas.tga",
    "textures/tembrik/ciudad.tga",
    "textures/tembrik/heroe.tga",
    "textures/tembrik/aura.pcx",
    "textures/tembrik/bocadillos/bocadillo1.tga",
    "textures/tembrik/bocadillos/bocadillo2.tga",
    "textures/tembrik/bocadillos/bocadillo3.tga",
    "textures/tembrik/bocadillos/bocadillo4.tga",
    "textures/tembrik/bocadillos/bocadillo5.tga",
    "textures/tembrik/bocadillos/bocadillo6.tga",
    "textures/tembrik/bocadillos/bocadillo7.tga",
    "textures/tembrik/subtitles/subtitulo1.tga",
    "textures/tembrik/subtitles/subtitulo2.tga",
    "textures/tembrik/subtitles/subtitulo3.tga",
    "textures/tembrik/subtitles/subtitulo4.tga",
    "textures/tembrik/subtitles/subtitulo5.tga",
    "textures/tembrik/subtitles/subtitulo6.tga",
    "textures/tembrik/subtitles/subtitulo7.tga",
    "textures/tembrik/segundos.pcx",
};

int imageIds[kComicImageCount];

Sprite cuerporobot, cabezarobot, brazo1, brazo2, piernas, ciudad, heroe, aura;
Sprite bocadillo[7];
Sprite subtitulo[7];
Sprite segundos;

namespace {

// Sprites in the order of kImagePaths.
Sprite* const kSprites[kComicImageCount] = {
    &cuerporobot,  &cabezarobot,  &brazo1,       &brazo2,       &piernas,      &ciudad,
    &heroe,        &aura,         &bocadillo[0], &bocadillo[1], &bocadillo[2], &bocadillo[3],
    &bocadillo[4], &bocadillo[5], &bocadillo[6], &subtitulo[0], &subtitulo[1], &subtitulo[2],
    &subtitulo[3], &subtitulo[4], &subtitulo[5], &subtitulo[6], &segundos,
};

// An unturned card at depth offset z.
void draw(const Sprite& sprite, float alpha, float z) {
  drawSprite(&sprite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, alpha, z);
}

void setSkyClearColour() { qgl.glClearColor(0.0f, 0.3f, 0.5f, 1.0f); }

// The limbs swap poses every eighth of a second: 0 or 1, or -1 for the still
// robot. Worked out in floating point so that any clock value, however
// large, gives a pose rather than an overflowing integer conversion.
int walkPhase(float walkTime) {
  if (walkTime == -1.0f) return -1;
  float steps = std::trunc(8.0f * walkTime);
  return std::fabs(std::fmod(steps, 2.0f)) == 1.0f ? 1 : 0;
}

// The arms share their swing; only the phase-0 offset differs between them.
void armPose(int phase, float restX, float restY) {
  if (phase == 1) {
    qgl.glRotatef(10.0f, 0.0f, 0.0f, 1.0f);
    qgl.glTranslatef(0.0f, -10.0f, 0.0f);
  } else if (phase == 0) {
    qgl.glRotatef(-10.0f, 0.0f, 0.0f, 1.0f);
    qgl.glTranslatef(restX, restY, 0.0f);
  }
}

void legPose(int phase) {
  if (phase == 1) qgl.glRotatef(-10.0f, 0.0f, 0.0f, 1.0f);
  else if (phase == 0) qgl.glRotatef(10.0f, 0.0f, 0.0f, 1.0f);
}

void drawInterlude() {
  qgl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_BLEND);
  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, 0.0f, -40.0f);
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  draw(segundos, 1.0f, 0.0f);
  qgl.glPopMatrix();
  setSkyClearColour();
}

}  // namespace

void drawCity(float z) {
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, -20.0f, 0.0f);
  qgl.glScalef(1.0f, 0.75f, 0.75f);
  draw(ciudad, 1.0f, z);
  qgl.glPopMatrix();
}

void drawRobot(float x, float y, float z, float walkTime, float headY) {
  qgl.glTranslatef(x, y, z);
  int phase = walkPhase(walkTime);

  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, headY, 0.0f);
  qgl.glScalef(0.7f, 0.7f, 1.0f);
  draw(cabezarobot, 1.0f, 0.0f);
  qgl.glPopMatrix();

  qgl.glPushMatrix();
  qgl.glTranslatef(-60.0f, -5.0f, 0.0f);
  armPose(phase, -3.0f, 0.0f);
  qgl.glScalef(0.7f, 0.7f, 1.0f);
  draw(brazo2, 1.0f, 0.0f);
  qgl.glPopMatrix();

  qgl.glPushMatrix();
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  draw(cuerporobot, 1.0f, 0.0f);
  qgl.glPopMatrix();

  qgl.glPushMatrix();
  legPose(phase);
  qgl.glTranslatef(-12.0f, -60.0f, 0.0f);
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  draw(piernas, 1.0f, 0.0f);
  qgl.glPopMatrix();

  qgl.glPushMatrix();
  armPose(phase, -3.0f, 8.0f);
  qgl.glTranslatef(55.0f, -15.0f, 0.0f);
  qgl.glScalef(0.7f, 0.7f, 1.0f);
  draw(brazo1, 1.0f, 0.0f);
  qgl.glPopMatrix();
}

void drawHero(float x, float y, float z) {
  qgl.glEnable(GL_ALPHA_TEST);
  qgl.glTranslatef(x, y, z);
  qgl.glScalef(1.2f, 1.2f, 1.0f);

  qgl.glPushMatrix();
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  draw(heroe, 1.0f, 50.0f);
  qgl.glPopMatrix();

  // The glow is added onto the picture, its strength drawn anew each frame.
  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glEnable(GL_BLEND);
  qgl.glPushMatrix();
  qgl.glScalef(0.7f, 0.7f, 1.0f);
  int r = kelvra::rand() % 6;
  draw(aura, 0.5f + 0.1f * static_cast<float>(r), 50.0f);
  qgl.glPopMatrix();
  qgl.glEnable(GL_ALPHA_TEST);
  qgl.glDisable(GL_BLEND);

  // Drawn again so the hero stays solid in front of its glow.
  qgl.glPushMatrix();
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  draw(heroe, 1.0f, 50.0f);
  qgl.glPopMatrix();
}

void drawDialoguePanel(const Sprite& bubble, float bubbleX, const Sprite& caption, float captionX, float walkTime,
                       bool withHero) {
  if (withHero) qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_ALPHA_TEST);
  drawCity(115.0f);
  // Everything after the robot is placed relative to it.
  drawRobot(40.0f, -18.0f, 100.0f, walkTime, 45.0f);
  if (withHero) {
    qgl.glPushMatrix();
    drawHero(-190.0f, 20.0f, 40.0f);
    qgl.glPopMatrix();
  }

  qgl.glPushMatrix();
  qgl.glTranslatef(bubbleX, 55.0f, -40.0f);
  qgl.glScalef(0.2f, 0.2f, 1.0f);
  draw(bubble, 1.0f, 0.0f);
  qgl.glPopMatrix();

  // The caption is drawn opaque: no alpha test (blending is already off).
  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glPushMatrix();
  qgl.glTranslatef(captionX, -40.0f, -40.0f);
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  draw(caption, 1.0f, 0.0f);
  qgl.glPopMatrix();
  qgl.glEnable(GL_ALPHA_TEST);
}

int panelAt(float t) {
  const float* p = comicPanelTimes;
  for (int i = 0; i < 8; ++i)
    if (p[i] <= t && t < p[i + 1]) return i;
  if (p[8] <= t && t <= p[9]) return 8;
  if (p[9] <= t && t < p[10]) return 9;
  if (p[10] <= t && t < p[11]) return 10;
  if (t >= p[11]) return 11;
  return -1;
}

void drawPanel(int panel, float lt, float len) {
  switch (panel) {
    case 0:
      qgl.glEnable(GL_TEXTURE_2D);
      qgl.glEnable(GL_ALPHA_TEST);
      qgl.glDisable(GL_BLEND);
      drawCity(115.0f);
      drawRobot(200.0f - 160.0f * lt / len, -18.0f, 100.0f, lt, 37.0f);
      break;
    case 1:
      drawCity(115.0f);
      drawRobot(40.0f, -18.0f, 100.0f, -1.0f, 37.0f + 8.0f * lt / len);
      break;
    case 2: drawDialoguePanel(bocadillo[0], -30.0f, subtitulo[0], -40.0f, -1.0f, false); break;
    case 3:
      qgl.glEnable(GL_TEXTURE_2D);
      qgl.glEnable(GL_ALPHA_TEST);
      drawCity(115.0f);
      drawRobot(40.0f, -18.0f, 100.0f, -1.0f, 45.0f);
      drawHero(-190.0f, 450.0f - 430.0f * lt / len, 40.0f);
      break;
    case 4: drawDialoguePanel(bocadillo[1], -85.0f, subtitulo[1], -40.0f, -1.0f); break;
    case 5: drawDialoguePanel(bocadillo[2], -30.0f, subtitulo[2], -40.0f, -1.0f); break;
    case 6: drawDialoguePanel(bocadillo[3], -85.0f, subtitulo[3], -40.0f, -1.0f); break;
    case 7: drawInterlude(); break;
    case 8: drawDialoguePanel(bocadillo[4], -30.0f, subtitulo[4], -40.0f, lt); break;
    case 9:
    case 11: drawDialoguePanel(bocadillo[5], -85.0f, subtitulo[5], -40.0f, lt); break;
    case 10: drawDialoguePanel(bocadillo[6], -40.0f, subtitulo[6], -30.0f, lt); break;
    default: break;
  }
}

}  // namespace comic

void comicLoad() {
  for (int i = 0; i <= kComicPanelCount; ++i) comicPanelTimes[i] = static_cast<float>(i) * 2.4f;
  comicTime = 0.0f;

  loadSceneImages(comic::kImagePaths, kComicImageCount, comic::imageIds, "Error loading texture in Tembrik module");
  for (int i = 0; i < kComicImageCount; ++i) initSprite(comic::kSprites[i], comic::imageIds[i]);

  comicCamera = makeSceneCamera(-10.0f, 0.0f);
}

void comicStart() {
  qgl.glViewport(0, 0, static_cast<GLsizei>(demoWidth), static_cast<GLsizei>(demoHeight));
  for (int i = 0; i < kComicImageCount; ++i) uploadImage(comic::imageIds[i]);
  qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  qgl.glAlphaFunc(GL_LESS, 0.35f);
  applyProjection(comicCamera);
  comic::setSkyClearColour();
  qgl.glDisable(GL_BLEND);
}

void comicFrame(float frameDelta) {
  comicTime += frameDelta;
  openFrame(comicCamera);

  int panel = comic::panelAt(comicTime);
  if (panel >= 0) {
    float start = comicPanelTimes[panel];
    comic::drawPanel(panel, comicTime - start, comicPanelTimes[panel + 1] - start);
  }

  closeFrame();
}

void comicRelease() {}

void comicReset() {
  cameraFree(comicCamera);
  comicCamera = nullptr;
  comicTime = 0.0f;
}
