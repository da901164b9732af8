// Sprites: textured quads as large in world units as their images in
// pixels, and bindImage, the toolkit's one place that binds a texture.
#include "render/sprite.h"

#include "platform/qgl.h"
#include "render/loaded_image.h"

int32_t lastBoundTexture = -1;

void initSprite(Sprite* sprite, int imageId) {
  if (!sprite) return;
  sprite->image = imageId;
  const ImageRecord* record = loadedImage(imageId);
  const float w = record ? static_cast<float>(record->width) : 0.0f;
  const float h = record ? static_cast<float>(record->height) : 0.0f;
  sprite->left = w * -0.5f;
  sprite->right = w * 0.5f;
  sprite->bottom = h * -0.5f;
  sprite->top = h * 0.5f;
  const float corners[4][3] = {{sprite->left, sprite->bottom, 0.0f},
                               {sprite->right, sprite->bottom, 0.0f},
                               {sprite->right, sprite->top, 0.0f},
                               {sprite->left, sprite->top, 0.0f}};
  // s runs from 1 at the left edge to 0 at the right: the picture reads
  // correctly to a camera looking toward +z, which has world +x on its left.
  const float texCoords[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 3; ++k) sprite->corners[i][k] = corners[i][k];
    for (int k = 0; k < 2; ++k) sprite->texCoords[i][k] = texCoords[i][k];
  }
}

void drawSprite(const Sprite* sprite, float duration, float time, float angleFrom, float angleTo, float axisX,
                float axisY, float axisZ, float alpha, float z) {
  if (!sprite) return;
  qgl.glColor4f(1.0f, 1.0f, 1.0f, alpha);
  qgl.glPushMatrix();
  bindImage(sprite->image);
  qgl.glTranslatef(0.0f, 0.0f, z);
  // A zero duration would make the angle NaN and the whole matrix with it;
  // such a swing is over before it starts.
  const float angle = duration != 0.0f ? angleFrom + (angleTo - angleFrom) / duration * time : angleTo;
  qgl.glRotatef(angle, axisX, axisY, axisZ);
  qgl.glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    qgl.glTexCoord2f(sprite->texCoords[i][0], sprite->texCoords[i][1]);
    qgl.glVertex3f(sprite->corners[i][0], sprite->corners[i][1], sprite->corners[i][2]);
  }
  qgl.glEnd();
  qgl.glPopMatrix();
}

void bindImage(int imageId) {
  const ImageRecord* record = loadedImage(imageId);
  if (!record) return;
  const int32_t name = static_cast<int32_t>(record->textureName);
  if (name == lastBoundTexture) return;
  // The environment mode is global GL state, not part of the texture
  // object, so it travels with every bind.
  qgl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(record->envMode));
  qgl.glBindTexture(GL_TEXTURE_2D, record->textureName);
  lastBoundTexture = name;
}
