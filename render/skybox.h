// The skybox: a 20-unit cube around the eye, drawn first, without depth.
#pragma once

#include <cstdint>

#include "render/camera.h"

struct SkyboxFace {
  int32_t corners[4];
  float s[4];
  float t[4];
  int32_t image;
};

struct Skybox {
  float vertices[8][3];
  SkyboxFace faces[6];
  int32_t separateFaces;
};

// nullptr for a null base path or when memory runs out. Format code 8, 16
// or 32 picks .pcx, .tga or .sgi faces when separateFaces is non-zero; with
// any other code no face loads a picture. A face whose image fails to load
// keeps the negative id and is left out of every later step.
constexpr int kSkyboxPcx = 8;
constexpr int kSkyboxTga = 16;
constexpr int kSkyboxSgi = 32;
constexpr int kSkyboxOneImage = 0;  // separateFaces: one picture for all six faces
constexpr int kSkyboxSixImages = 1;
Skybox* createSkybox(const char* basePath, int formatCode, int separateFaces, int fromArchive);
void uploadSkybox(Skybox* sky);
void drawSkybox(Skybox* sky, const CameraContext* camera);
void freeSkybox(Skybox* sky);
