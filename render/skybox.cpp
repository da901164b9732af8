// The skybox: a 20-unit cube of one or six images around the eye, drawn
// first and without depth writes so that it never hides anything.
#include "render/skybox.h"

#include <cstdlib>
#include <string>

#include "assets/images.h"
#include "platform/qgl.h"
#include "render/loaded_image.h"
#include "render/sprite.h"

namespace {

const float kVertices[8][3] = {{10, -10, 10},  {10, -10, -10}, {-10, -10, -10}, {-10, -10, 10},
                               {10, 10, 10},   {10, 10, -10},  {-10, 10, -10},  {-10, 10, 10}};
const int32_t kFaceCorners[6][4] = {{2, 1, 0, 3}, {5, 6, 7, 4}, {6, 2, 3, 7},
                                    {1, 5, 4, 0}, {0, 4, 7, 3}, {2, 6, 5, 1}};
const char kSuffixes[] = "rtlfbkftupdn";

const char* extensionFor(int formatCode) {
  switch (formatCode) {
    case kSkyboxPcx: return ".pcx";
    case kSkyboxTga: return ".tga";
    case kSkyboxSgi: return ".sgi";
    default: return nullptr;
  }
}

// Only an image that really loaded is given parameters, uploaded, bound or
// released: a failed load's negative result names no record.
int loadFace(const std::string& path, int fromArchive) {
  int id = loadImage(path.c_str(), fromArchive);
  if (loadedImage(id)) setTextureParams(id, kTextureLinear);
  return id;
}

}  // namespace

Skybox* createSkybox(const char* basePath, int formatCode, int separateFaces, int fromArchive) {
  if (!basePath) return nullptr;
  auto* sky = static_cast<Skybox*>(std::calloc(1, sizeof(Skybox)));
  if (!sky) return nullptr;
  for (int v = 0; v < 8; ++v)
    for (int k = 0; k < 3; ++k) sky->vertices[v][k] = kVertices[v][k];
  const float s[4] = {1, 0, 0, 1};
  const float t[4] = {1, 1, 0, 0};
  for (int f = 0; f < 6; ++f)
    for (int c = 0; c < 4; ++c) {
      sky->faces[f].corners[c] = kFaceCorners[f][c];
      sky->faces[f].s[c] = s[c];
      sky->faces[f].t[c] = t[c];
    }
  sky->separateFaces = separateFaces;

  if (!separateFaces) {
    const int id = loadFace(basePath, fromArchive);
    for (auto& face : sky->faces) face.image = id;
    return sky;
  }
  // An unknown format code names no face files: the skybox has no pictures,
  // but drawing it still leaves depth writes on.
  const char* extension = extensionFor(formatCode);
  if (!extension) {
    for (auto& face : sky->faces) face.image = kImageUnknownType;
    return sky;
  }
  // The face name is appended whole, however long the base path.
  for (int f = 0; f < 6; ++f) {
    std::string path = basePath;
    path += kSuffixes[2 * f];
    path += kSuffixes[2 * f + 1];
    path += extension;
    sky->faces[f].image = loadFace(path, fromArchive);
  }
  return sky;
}

void uploadSkybox(Skybox* sky) {
  if (!sky) return;
  const int count = sky->separateFaces ? 6 : 1;
  for (int f = 0; f < count; ++f)
    if (loadedImage(sky->faces[f].image)) uploadImage(sky->faces[f].image);
}

void drawSkybox(Skybox* sky, const CameraContext* camera) {
  if (!sky || !camera) return;
  qgl.glDepthMask(GL_FALSE);
  qgl.glMatrixMode(GL_MODELVIEW);
  qgl.glPushMatrix();
  qgl.glTranslatef(camera->position[0], camera->position[1], camera->position[2]);
  // Turns the cube's own z axis up: (x, y, z) goes to (x, z, -y).
  qgl.glRotatef(270.0f, 1.0f, 0.0f, 0.0f);
  if (!sky->separateFaces) bindImage(sky->faces[0].image);
  for (const SkyboxFace& face : sky->faces) {
    // A face without a picture is left out rather than drawn with whatever
    // texture happens to be bound.
    if (!loadedImage(face.image)) continue;
    if (sky->separateFaces) bindImage(face.image);
    qgl.glBegin(GL_QUADS);
    for (int c = 0; c < 4; ++c) {
      qgl.glTexCoord2f(face.s[c], face.t[c]);
      qgl.glVertex3fv(sky->vertices[face.corners[c]]);
    }
    qgl.glEnd();
  }
  qgl.glPopMatrix();
  qgl.glDepthMask(GL_TRUE);
}

void freeSkybox(Skybox* sky) {
  if (!sky) return;
  const int count = sky->separateFaces ? 6 : 1;
  for (int f = 0; f < count; ++f)
    if (loadedImage(sky->faces[f].image)) freeImage(sky->faces[f].image);
  std::free(sky);
}
