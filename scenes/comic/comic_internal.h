// The comic scene's state and drawing routines, shared with its tests.
#pragma once

#include "render/camera.h"
#include "render/sprite.h"

constexpr int kComicPanelCount = 12;
constexpr int kComicImageCount = 23;

extern CameraContext* comicCamera;
extern float comicTime;
// Entry i starts panel i; the thirteenth closes panel 11.
extern float comicPanelTimes[kComicPanelCount + 1];

namespace comic {

// The archive paths in load order.
extern const char* const kImagePaths[kComicImageCount];
extern int imageIds[kComicImageCount];

// One sprite per image, named after its file.
extern Sprite cuerporobot, cabezarobot, brazo1, brazo2, piernas, ciudad, heroe, aura;
extern Sprite bocadillo[7];
extern Sprite subtitulo[7];
extern Sprite segundos;

// The panel that runs at time t, or -1 before the first one.
int panelAt(float t);
// Draws panel i at local time lt of a panel len seconds long.
void drawPanel(int panel, float lt, float len);

void drawCity(float z);
// walkTime -1 keeps the limbs still; the translation stays on the matrix.
void drawRobot(float x, float y, float z, float walkTime, float headY);
// The translation and scale stay on the matrix; one rand() per call.
void drawHero(float x, float y, float z);
// withHero false is the first talking panel: texturing is not switched on
// and the hero has not arrived yet.
void drawDialoguePanel(const Sprite& bubble, float bubbleX, const Sprite& caption, float captionX, float walkTime,
                       bool withHero = true);

}  // namespace comic
