// The flare scene: flares, haze rings, spark spheres and a halo in a
// twinkling star field, then the code credits and a figure with two hands.
// This module owns the scene's images, star skybox, sprites, billboard sets,
// camera, clock and cue table, and its load, start and release callbacks;
// the frame lives in timeline.cpp, the formation builders in formations.cpp.
#include <cstdlib>
#include <initializer_list>

#include "assets/images.h"
#include "platform/host.h"
#include "platform/qgl.h"
#include "scenes/scene_kit.h"
#include "scenes/flare/flare.h"
#include "scenes/flare/flare_internal.h"

CameraContext* flareCamera = nullptr;
float flareTime = 0.0f;
float flareCues[kFlareCueCount];

namespace flare {

const char* const kImagePaths[kFlareImageCount] = {
    "textures/foldarez/hombre.pcx",
    "textures/foldarez/mano1.pcx",
    "textures/foldarez/mano2.pcx",
    "textures/foldarez/MicroFlare.pcx",
    "textures/foldarez/HazeHorizQuad.pcx",
    "textures/foldarez/circleflare.pcx",
    "textures/foldarez/orangeflare.pcx",
    "textures/foldarez/halo.pcx",
    "textures/foldarez/coders/trovik.pcx",
    "textures/foldarez/coders/maelo.pcx",
    "textures/foldarez/coders/foldarez.pcx",
    "textures/foldarez/coders/quennet.pcx",
    "textures/foldarez/coders/brusk.pcx",
    "textures/foldarez/coders/ziraduzedud.pcx",
};
const char* const kStarPath = "skybox/stars/stars.pcx";

int imageIds[kFlareImageCount];

Skybox* starBox = nullptr;
Sprite orangeflare, halo, trovik, maelo, foldarez, quennet, brusk, ziraduzedud;
BillboardSet* microFlareSet = nullptr;
BillboardSet* hazeSet = nullptr;
BillboardSet* sparkSet = nullptr;
BillboardSet* manSet = nullptr;
BillboardSet* handSet = nullptr;

namespace {

enum ImageIndex {
  kHombre,
  kMano1,
  kMano2,
  kMicroFlare,
  kHaze,
  kCircleFlare,
  kOrangeFlare,
  kHalo,
  kTrovik,
  kMaelo,
  kFoldarez,
  kQuennet,
  kBrusk,
  kZiraduzedud,
};

BillboardSet* makeSet(int itemCount, float size) {
  BillboardSet* set = createBillboardSet(itemCount, size);
  if (!set) fatalError("Out of memory");
  return set;
}

// The set's image list, with each image's texture flags set as it is added.
void giveImages(BillboardSet* set, std::initializer_list<int> images, int flags) {
  set->imageCount = static_cast<int32_t>(images.size());
  set->images = static_cast<int32_t*>(std::malloc(images.size() * sizeof(int32_t)));
  if (!set->images) fatalError("Out of memory");
  int i = 0;
  for (int id : images) {
    set->images[i++] = id;
    setTextureParams(id, flags);
  }
}

}  // namespace

}  // namespace flare

using namespace flare;

void flareLoad() {
  for (int k = 0; k < kFlareCueCount; ++k) flareCues[k] = static_cast<float>(k) * 1.2f;
  flareTime = 2.0f * flareCues[0];

  loadSceneImages(kImagePaths, kFlareImageCount, imageIds, "Error loading texture");
  setTextureParams(imageIds[kHalo], kTextureLinear | kTextureModulate);

  // Its result is not examined: the skybox keeps a failed id out of upload,
  // drawing and release, so without stars the scene plays on a black sky.
  starBox = createSkybox(kStarPath, kSkyboxPcx, kSkyboxOneImage, kFromArchive);

  initSprite(&orangeflare, imageIds[kOrangeFlare]);
  initSprite(&halo, imageIds[kHalo]);
  initSprite(&trovik, imageIds[kTrovik]);
  initSprite(&maelo, imageIds[kMaelo]);
  initSprite(&foldarez, imageIds[kFoldarez]);
  initSprite(&quennet, imageIds[kQuennet]);
  initSprite(&brusk, imageIds[kBrusk]);
  initSprite(&ziraduzedud, imageIds[kZiraduzedud]);

  flareCamera = makeSceneCamera(10.0f, 0.0f);

  microFlareSet = makeSet(50, 3.0f);
  hazeSet = makeSet(50, 8.0f);
  sparkSet = makeSet(1600, 1.0f);
  manSet = makeSet(1, 60.0f);
  handSet = makeSet(2, 20.0f);

  giveImages(microFlareSet, {imageIds[kMicroFlare]}, kTextureLinear | kTextureModulate);
  giveImages(hazeSet, {imageIds[kHaze]}, kTextureLinear);
  giveImages(sparkSet, {imageIds[kCircleFlare]}, kTextureLinear | kTextureModulate);
  giveImages(handSet, {imageIds[kMano1], imageIds[kMano2]}, kTextureLinear);
  giveImages(manSet, {imageIds[kHombre]}, kTextureLinear);
}

void flareStart() {
  qgl.glViewport(0, 0, static_cast<GLsizei>(demoWidth), static_cast<GLsizei>(demoHeight));
  qgl.glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  applyProjection(flareCamera);

  uploadBillboardImages(microFlareSet);
  uploadBillboardImages(hazeSet);
  uploadBillboardImages(sparkSet);
  uploadBillboardImages(manSet);
  uploadBillboardImages(handSet);

  for (const Sprite* s : {&orangeflare, &halo, &foldarez, &trovik, &maelo, &quennet, &brusk, &ziraduzedud})
    uploadImage(s->image);
  uploadSkybox(starBox);

  qgl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  qgl.glDisable(GL_ALPHA_TEST);
}

void flareRelease() {
  cameraFree(flareCamera);
  flareCamera = nullptr;
  freeSkybox(starBox);
  starBox = nullptr;
  for (int id : imageIds) freeImage(id);
}

void flareReset() {
  cameraFree(flareCamera);
  flareCamera = nullptr;
  freeSkybox(flare::starBox);
  flare::starBox = nullptr;
  for (BillboardSet** set : {&flare::microFlareSet, &flare::hazeSet, &flare::sparkSet, &flare::manSet, &flare::handSet}) {
    freeBillboardSet(*set);
    *set = nullptr;
  }
  flareTime = 0.0f;
}
