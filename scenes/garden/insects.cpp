// The garden's moving sprites: a fly that trembles in place, a ladybird that
// drops and spins, a beetle that swings out on a spiral, a green bug that
// hops toward the camera, and the four-frame figure.
//
// The insects draw from the program's one generator, which every later
// scene reads on from; the number of calls and their order are fixed, so
// each value is drawn in a statement of its own.
#include <cmath>

#include "platform/qgl.h"
#include "scenes/garden/garden_internal.h"
#include "platform/rand.h"

namespace garden {

namespace {

int jitter() { return kelvra::rand() % 2; }

// The hop's half-turn uses the single-precision pi.
constexpr float kPi = 3.1415927f;

}  // namespace

void drawFly(const Sprite& sprite, float x, float y, float z) {
  const int a = jitter();
  const int b = jitter();
  const int c = jitter();
  qgl.glPushMatrix();
  qgl.glTranslatef(x + c, y + b, z + a);
  drawCard(sprite, 1.0f, 110.0f);
  qgl.glPopMatrix();
}

void drawLadybird(const Sprite& sprite, float x, float y, float z, float t, float) {
  const int a = jitter();
  const int b = jitter();
  qgl.glPushMatrix();
  qgl.glTranslatef(x + b, y + a, z);
  const double q = std::pow(static_cast<double>(t), 2.0);
  qgl.glTranslatef(0.0f, static_cast<float>(-100 * q), 0.0f);
  qgl.glRotatef(static_cast<float>(200 * q), 0.0f, 0.0f, 1.0f);
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  drawCard(sprite, 1.0f, 111.0f);
  qgl.glPopMatrix();
}

void drawBeetle(const Sprite& sprite, float x, float y, float z, float t, float) {
  const int a = jitter();
  const int b = jitter();
  qgl.glPushMatrix();
  qgl.glTranslatef(x + b, y + a, z);
  const double q = std::pow(static_cast<double>(t), 2.0);
  // Turning before moving out makes the path a spiral; the last quarter
  // turn lays the beetle across its path.
  qgl.glRotatef(static_cast<float>(150 * q), 0.0f, 0.0f, 1.0f);
  qgl.glTranslatef(0.0f, static_cast<float>(-30 * q), 0.0f);
  qgl.glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  drawCard(sprite, 1.0f, 111.0f);
  qgl.glPopMatrix();
}

void drawGreenBug(const Sprite& sprite, float x, float y, float z, float t, float L) {
  const int a = jitter();
  const int b = jitter();
  const int c = jitter();
  qgl.glPushMatrix();
  qgl.glTranslatef(x + c, y + b, z + a);
  const float phase = kPi * t / L;
  qgl.glTranslatef(0.0f, static_cast<float>(150 * std::sin(static_cast<double>(phase))), -20 * t);
  qgl.glScalef(0.5f, 0.5f, 1.0f);
  drawCard(sprite, 1.0f, 123.0f);
  qgl.glPopMatrix();
}

void drawTheOne(float x, float y, float z, float t) {
  qgl.glPushMatrix();
  qgl.glTranslatef(x, y, z);
  // Formed in extended precision; a window whose rounded length exceeds
  // 2.4 reaches index 4 at its very end, and that frame shows no figure.
  const long double index = static_cast<long double>(t) * 4.0f * (1.0 / 2.4);
  // Truncation toward zero, done only on values that fit: anything that
  // would truncate outside 0..3 draws nothing, NaN included.
  if (index > -1.0L && index < 4.0L) drawCard(theOne[static_cast<int>(index)], 1.0f, 111.0f);
  qgl.glPopMatrix();
}

}  // namespace garden
