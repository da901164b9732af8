// The garden at daybreak: flat layers of sky and plants before a fixed
// camera, insects, jittering words, an animated figure, a sign and the
// graphics credits, on a timeline of twenty 2.4 s windows. This module owns
// the scene's images, sprites, camera, clock and window table; the
// compositions and the moving sprites live beside it.
#include "platform/host.h"
#include "scenes/garden/garden.h"

#include "assets/images.h"
#include "platform/qgl.h"
#include "scenes/scene_kit.h"
#include "scenes/garden/garden_internal.h"

int gardenImages[kGardenImageCount];
CameraContext* gardenCamera = nullptr;
float gardenTime = 0.0f;
float gardenWindowTimes[kGardenWindowCount + 1];

namespace garden {

const char* const kImagePaths[kGardenImageCount] = {
    "textures/plova/estrellas.pcx",    "textures/plova/cielo.tga",       "textures/plova/plantascerca.tga",
    "textures/plova/plantasmedio.tga", "textures/plova/plantasfondo.tga", "textures/plova/nubes.pcx",
    "textures/plova/mosca.tga",        "textures/plova/TheOne1.tga",     "textures/plova/TheOne2.tga",
    "textures/plova/TheOne3.tga",      "textures/plova/TheOne4.tga",     "textures/plova/TheOne5.tga",
    "textures/plova/bichoverde.tga",   "textures/plova/escarabajo.tga",  "textures/plova/mariquita.tga",
    "textures/plova/dorv.pcx",         "textures/plova/burnin.pcx",      "textures/plova/computin.pcx",
    "textures/plova/number1.tga",      "textures/plova/number1sub.tga",  "textures/plova/bannercillo.tga",
    "textures/plova/tembrik.pcx",      "textures/plova/plova.pcx",       "textures/plova/gfxartists.pcx",
};

Sprite estrellas, cielo, plantascerca, plantasmedio, plantasfondo, nubes, mosca;
Sprite theOne[5];
Sprite bichoverde, escarabajo, mariquita, dorv, burnin, computin, number1, number1sub, bannercillo, tembrik, plova,
    gfxartists;

namespace {

// Sprites in the order of kImagePaths.
Sprite* const kSprites[kGardenImageCount] = {
    &estrellas, &cielo,     &plantascerca, &plantasmedio, &plantasfondo, &nubes,      &mosca,       &theOne[0],
    &theOne[1], &theOne[2], &theOne[3],    &theOne[4],    &bichoverde,   &escarabajo, &mariquita,   &dorv,
    &burnin,    &computin,  &number1,      &number1sub,   &bannercillo,  &tembrik,    &plova,       &gfxartists,
};

// Textures are created in this order, which is not the load order.
Sprite* const kUploadOrder[kGardenImageCount] = {
    &estrellas, &cielo,     &plantascerca, &plantasmedio, &plantasfondo, &nubes,      &mosca,      &bichoverde,
    &mariquita, &escarabajo, &theOne[0],   &theOne[1],    &theOne[2],    &theOne[3],  &theOne[4],  &dorv,
    &burnin,    &computin,  &number1,      &number1sub,   &bannercillo,  &plova,      &tembrik,    &gfxartists,
};

struct Window {
  void (*compose)(float t, float L);  // nullptr: the window draws nothing
  bool includesUpperBound;
};

const Window kWindows[kGardenWindowCount] = {
    {drawDawn, false},
    {drawMorning, false},
    {drawGarden, false},
    {drawFirstLadybird, false},
    {drawBugAndLadybird, false},
    {drawThreeBugs, false},
    {drawSwarm, false},
    {drawSwarmComputin, false},
    {drawSpiralSwarmBurnin, true},
    {drawDoubleSpiralDorv, false},
    {drawFlyAndTheOne, false},
    {drawFlyAndTheOne, false},
    {drawNumberOneSign, false},
    {drawNumberOneSign, false},
    {drawFlyAndTheOne, false},
    {drawHandlesFadeIn, false},
    {drawCreditTitleFadeIn, true},
    {drawCreditsHold, true},
    {drawCreditsFadeOut, false},
    {nullptr, false},
};

}  // namespace

int windowAt(float time) {
  for (int k = 0; k < kGardenWindowCount; ++k) {
    const float lower = gardenWindowTimes[k], upper = gardenWindowTimes[k + 1];
    const bool belowUpper = kWindows[k].includesUpperBound ? time <= upper : time < upper;
    if (lower <= time && belowUpper) return k;
  }
  return -1;
}

}  // namespace garden

using namespace garden;

void gardenLoad() {
  for (int k = 0; k <= kGardenWindowCount; ++k) gardenWindowTimes[k] = static_cast<float>(k) * 2.4f;
  gardenTime = 0.0f;

  // Every load is attempted before any result is looked at, so that one
  // message covers however many images are missing.
  loadSceneImages(kImagePaths, kGardenImageCount, gardenImages, "Error loading texture (Plova)");

  for (int i = 0; i < kGardenImageCount; ++i) initSprite(kSprites[i], gardenImages[i]);

  gardenCamera = makeSceneCamera(-10.0f, 0.0f);
}

void gardenStart() {
  qgl.glViewport(0, 0, static_cast<GLsizei>(demoWidth), static_cast<GLsizei>(demoHeight));
  qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  for (const Sprite* sprite : kUploadOrder) uploadImage(sprite->image);
  applyProjection(gardenCamera);
  qgl.glAlphaFunc(GL_LESS, 0.35f);
  qgl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  qgl.glEnable(GL_DEPTH_TEST);
}

void gardenFrame(float frameDelta) {
  gardenTime = gardenTime + frameDelta;
  openFrame(gardenCamera);

  const int k = windowAt(gardenTime);
  if (k >= 0 && kWindows[k].compose) {
    const float t = gardenTime - gardenWindowTimes[k];
    const float L = gardenWindowTimes[k + 1] - gardenWindowTimes[k];
    kWindows[k].compose(t, L);
  }

  closeFrame();
}

void gardenRelease() {
  qgl.glDisable(GL_DEPTH_TEST);
  for (int id : gardenImages) freeImage(id);
  // Nothing draws the garden again; the camera goes with its images.
  cameraFree(gardenCamera);
  gardenCamera = nullptr;
}

void gardenReset() {
  cameraFree(gardenCamera);
  gardenCamera = nullptr;
  gardenTime = 0.0f;
}
