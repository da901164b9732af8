// Sprites: textured quads as large in world units as their images in pixels.
#pragma once

#include <cstdint>

struct Sprite {
  int32_t image;
  float left, bottom, right, top;
  float corners[4][3];
  float texCoords[4][2];
};

// The texture name bindImage bound last; -1 before the first bind.
extern int32_t lastBoundTexture;

void initSprite(Sprite* sprite, int imageId);
void drawSprite(const Sprite* sprite, float duration, float time, float angleFrom, float angleTo, float axisX,
                float axisY, float axisZ, float alpha, float z);
void bindImage(int imageId);
