// What each window of the garden draws: the backdrop layers, the insect
// formations, the jittering words, the sign and the credit block.
//
// The routines leave GL switches for the next one to inherit, and some
// compositions rely on that: the plant layers leave blending off and the
// alpha test on, so the insects drawn between them are cut out the same way.
// Only the dawn switches the depth test off and only the morning switches it
// back on, so a frame that jumps from the dawn past the morning keeps it off.
#include <cmath>

#include "platform/qgl.h"
#include "scenes/garden/garden_internal.h"
#include "platform/rand.h"

namespace garden {

void drawCard(const Sprite& sprite, float alpha, float z) {
  drawSprite(&sprite, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, alpha, z);
}

namespace {

void drawSky(float alpha) {
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, 40.0f, 0.0f);
  qgl.glScalef(1.4f, 1.25f, 1.0f);
  drawCard(cielo, alpha, 120.0f);
  qgl.glPopMatrix();
}

void drawFarPlants() {
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, -50.0f, 0.0f);
  qgl.glScalef(1.3f, 1.0f, 1.0f);
  drawCard(plantasfondo, 1.0f, 114.0f);
  qgl.glPopMatrix();
}

void drawBackdrop() {
  drawSkyAndFarPlants();
  drawMiddlePlants();
  drawNearPlants();
}

// Row i of a formation: alternating sides, stepping outward.
struct Row {
  float x, y;
};

Row formationRow(int i) {
  const double s = std::pow(-1, i);
  return {static_cast<float>(10 * i * s), static_cast<float>(-10 * i * s)};
}

float rowDepth(int i) { return static_cast<float>(0.01 * i); }

void drawSwarmRows(float t, float L) {
  for (int i = 0; i < 10; ++i) {
    const Row r = formationRow(i);
    drawGreenBug(bichoverde, r.x, -80.0f, rowDepth(i), t, L);
    drawBeetle(escarabajo, r.x, r.x, 0.0f, t, L);
    drawLadybird(mariquita, r.x, r.y, 0.0f, t, L);
  }
}

// The turns accumulate without a pop in between: 0, 18, 54, 108, 180.
void turnForPass(int j) { qgl.glRotatef(18.0f * static_cast<float>(j), 0.0f, 0.0f, 1.0f); }

// Fifteen rows whose beetles (and, in the double spiral, ladybirds) are drawn
// five times, turned about the line of sight.
void drawSpiralRows(float t, float L, bool turnLadybirds) {
  for (int i = 0; i < 15; ++i) {
    const Row r = formationRow(i);
    drawGreenBug(bichoverde, r.x, -80.0f, rowDepth(i), t, L);
    qgl.glPushMatrix();
    for (int j = 0; j < 5; ++j) {
      turnForPass(j);
      drawBeetle(escarabajo, r.x, r.x, 0.0f, t, L);
      if (turnLadybirds) drawLadybird(mariquita, r.x, r.y, 0.0f, t, L);
    }
    qgl.glPopMatrix();
    if (!turnLadybirds) drawLadybird(mariquita, r.x, r.y, 0.0f, t, L);
  }
}

void drawFlyAndFigure(float t) {
  drawSkyAndFarPlants();
  drawFly(mosca, -90.0f, 60.0f, 0.0f);
  drawMiddlePlants();
  drawTheOne(-10.0f, 0.0f, 0.0f, t);
  drawNearPlants();
}

// The handles stack downward at half size on the viewer's left of centre;
// the title goes under them when its alpha is given.
void drawCreditBlock(float handlesAlpha, bool withTitle, float titleAlpha) {
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glEnable(GL_BLEND);
  qgl.glPushMatrix();
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  qgl.glTranslatef(80.0f, 80.0f, 0.0f);
  drawCard(tembrik, handlesAlpha, 50.0f);
  qgl.glTranslatef(-4.0f, -30.0f, 0.0f);
  drawCard(plova, handlesAlpha, 48.0f);
  if (withTitle) {
    qgl.glTranslatef(0.0f, -20.0f, 0.0f);
    drawCard(gfxartists, titleAlpha, 46.0f);
  }
  qgl.glPopMatrix();
  // Blending stays on until the next frame's sky switches it.
  qgl.glEnable(GL_ALPHA_TEST);
}

}  // namespace

void drawSkyAndFarPlants() {
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_BLEND);
  qgl.glDisable(GL_ALPHA_TEST);
  drawSky(1.0f);
  qgl.glEnable(GL_ALPHA_TEST);
  qgl.glDisable(GL_BLEND);
  drawFarPlants();
}

void drawMiddlePlants() {
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, -75.0f, 0.0f);
  drawCard(plantasmedio, 1.0f, 112.0f);
  qgl.glPopMatrix();
}

void drawNearPlants() {
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, -55.0f, 0.0f);
  qgl.glScalef(1.3f, 1.0f, 1.0f);
  drawCard(plantascerca, 1.0f, 110.0f);
  qgl.glPopMatrix();
}

void drawDawn(float t, float L) {
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_BLEND);
  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glDisable(GL_DEPTH_TEST);

  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, -20.0f, 0.0f);
  drawCard(estrellas, 1 - t / L, 85.0f);
  qgl.glPopMatrix();

  drawSky(t / L);

  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glEnable(GL_BLEND);
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, 10.0f, 0.0f);
  qgl.glScalef(2.0f, 0.7f, 1.0f);
  drawCard(nubes, static_cast<float>(0.7 - 0.7 * t / L), 110.0f);
  qgl.glPopMatrix();

  qgl.glEnable(GL_ALPHA_TEST);
  qgl.glDisable(GL_BLEND);
  drawFarPlants();
  drawMiddlePlants();
  drawNearPlants();
}

void drawMorning(float, float) {
  qgl.glEnable(GL_DEPTH_TEST);
  drawBackdrop();
}

void drawGarden(float, float) { drawBackdrop(); }

void drawFirstLadybird(float t, float L) {
  drawSkyAndFarPlants();
  drawMiddlePlants();
  drawLadybird(mariquita, 50.0f, 30.0f, 0.0f, t, L);
  drawNearPlants();
}

void drawBugAndLadybird(float t, float L) {
  drawSkyAndFarPlants();
  drawGreenBug(bichoverde, -80.0f, -80.0f, 0.0f, t, L);
  drawMiddlePlants();
  drawLadybird(mariquita, -50.0f, 30.0f, 0.0f, t, L);
  drawNearPlants();
}

void drawThreeBugs(float t, float L) {
  drawSkyAndFarPlants();
  drawGreenBug(bichoverde, 80.0f, -80.0f, 0.0f, t, L);
  drawMiddlePlants();
  drawLadybird(mariquita, -100.0f, 70.0f, 0.0f, t, L);
  drawNearPlants();
  drawBeetle(escarabajo, 0.0f, 0.0f, 0.0f, t, L);
}

void drawSwarm(float t, float L) {
  drawBackdrop();
  drawSwarmRows(t, L);
}

void drawSwarmComputin(float t, float L) {
  drawBackdrop();
  drawSwarmRows(t, L);
  drawJitterWord(computin, 2);
}

void drawSpiralSwarmBurnin(float t, float L) {
  drawBackdrop();
  drawSpiralRows(t, L, false);
  drawJitterWord(burnin, 3);
}

void drawDoubleSpiralDorv(float t, float L) {
  drawBackdrop();
  drawSpiralRows(t, L, true);
  drawJitterWord(dorv, 4);
}

void drawJitterWord(const Sprite& word, int spread) {
  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_BLEND);
  qgl.glPushMatrix();
  // Each draw is its own statement: the order of the rand() calls decides
  // which value lands on which axis.
  const float sy = static_cast<float>(0.8 + 0.1 * (kelvra::rand() % spread));
  const float sx = static_cast<float>(0.8 + 0.1 * (kelvra::rand() % spread));
  qgl.glScalef(sx, sy, 1.0f);
  const int dz = kelvra::rand() % 2;
  const int dy = kelvra::rand() % 2;
  const int dx = kelvra::rand() % 2;
  qgl.glTranslatef(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz));
  drawCard(word, 1.0f, 50.0f);
  drawCard(word, 1.0f, 50.0f);
  qgl.glPopMatrix();
  qgl.glDisable(GL_BLEND);
  qgl.glEnable(GL_ALPHA_TEST);
}

void drawFlyAndTheOne(float t, float) { drawFlyAndFigure(t); }

void drawNumberOneSign(float t, float) {
  drawFlyAndFigure(t);
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_ALPHA_TEST);
  qgl.glPushMatrix();
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  qgl.glTranslatef(80.0f, 0.0f, 0.0f);
  drawCard(number1, 1.0f, 50.0f);
  qgl.glDisable(GL_ALPHA_TEST);
  qgl.glTranslatef(-80.0f, -100.0f, 0.0f);
  drawCard(number1sub, 1.0f, 50.0f);
  qgl.glPopMatrix();
}

void drawHandlesFadeIn(float t, float L) {
  drawFlyAndFigure(t);
  drawCreditBlock(t / L, false, 0.0f);
}

void drawCreditTitleFadeIn(float t, float L) {
  drawFlyAndFigure(t);
  drawCreditBlock(1.0f, true, t / L);
}

void drawCreditsHold(float t, float) {
  drawFlyAndFigure(t);
  drawCreditBlock(1.0f, true, 1.0f);
}

void drawCreditsFadeOut(float t, float L) {
  drawFlyAndFigure(t);
  const float alpha = 1 - t / L;
  drawCreditBlock(alpha, true, alpha);
}

}  // namespace garden
