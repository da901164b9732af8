// The garden scene's state and drawing routines, shared with its tests.
#pragma once

#include "render/camera.h"
#include "render/sprite.h"

constexpr int kGardenImageCount = 24;
constexpr int kGardenWindowCount = 20;

// Image ids in load order (garden::kImagePaths).
extern int gardenImages[kGardenImageCount];
extern CameraContext* gardenCamera;
extern float gardenTime;
// Entry k opens window k; entry 20 closes window 19.
extern float gardenWindowTimes[kGardenWindowCount + 1];

namespace garden {

extern const char* const kImagePaths[kGardenImageCount];

// One sprite per image, named after its file.
extern Sprite estrellas, cielo, plantascerca, plantasmedio, plantasfondo, nubes, mosca;
extern Sprite theOne[5];  // TheOne1 to TheOne5
extern Sprite bichoverde, escarabajo, mariquita, dorv, burnin, computin, number1, number1sub, bannercillo,
    tembrik, plova, gfxartists;

// drawSprite as the whole scene uses it: no rotation, only alpha and depth.
void drawCard(const Sprite& sprite, float alpha, float z);

// The window that holds `time`, or -1 when none does (at 48 s and later).
int windowAt(float time);

// Backdrop layers, back to front.
void drawSkyAndFarPlants();
void drawMiddlePlants();
void drawNearPlants();

// Window compositions: t is the time since the window opened, L its length.
void drawDawn(float t, float L);
void drawMorning(float t, float L);
void drawGarden(float t, float L);
void drawFirstLadybird(float t, float L);
void drawBugAndLadybird(float t, float L);
void drawThreeBugs(float t, float L);
void drawSwarm(float t, float L);
void drawSwarmComputin(float t, float L);
void drawSpiralSwarmBurnin(float t, float L);
void drawDoubleSpiralDorv(float t, float L);
void drawFlyAndTheOne(float t, float L);
void drawNumberOneSign(float t, float L);
void drawHandlesFadeIn(float t, float L);
void drawCreditTitleFadeIn(float t, float L);
void drawCreditsHold(float t, float L);
void drawCreditsFadeOut(float t, float L);

// A word that shakes and flickers in size; five rand() calls.
void drawJitterWord(const Sprite& word, int spread);

// The moving sprites. Each draws one sprite inside its own push and pop and
// changes no GL switch. rand() calls: fly 3, ladybird 2, beetle 2, green
// bug 3, figure none.
void drawFly(const Sprite& sprite, float x, float y, float z);
void drawLadybird(const Sprite& sprite, float x, float y, float z, float t, float L);
void drawBeetle(const Sprite& sprite, float x, float y, float z, float t, float L);
void drawGreenBug(const Sprite& sprite, float x, float y, float z, float t, float L);
void drawTheOne(float x, float y, float z, float t);

}  // namespace garden
