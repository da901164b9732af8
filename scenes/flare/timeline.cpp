// The flare scene's frame: the clock, the four-pass star field and the
// twenty 1.2 s windows with their compositions.
#include "platform/host.h"
#include "platform/qgl.h"
#include "scenes/scene_kit.h"
#include "scenes/flare/flare.h"
#include "scenes/flare/flare_internal.h"
#include "platform/rand.h"

namespace flare {

namespace {

struct Turn {
  float angle, x, y, z;
};

void rotate(const Turn& r) { qgl.glRotatef(r.angle, r.x, r.y, r.z); }

void drawPlain(const Sprite& sprite, float time, float alpha, float z) {
  drawSprite(&sprite, 1.0f, time, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, alpha, z);
}

// Drawn with whatever texture, environment mode and texture coordinate were
// current: after the star field that is the star image and its last corner.
void greenSquare() {
  qgl.glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
  qgl.glBegin(GL_QUADS);
  qgl.glVertex3f(0.0f, 0.0f, -40.0f);
  qgl.glVertex3f(20.0f, 0.0f, -40.0f);
  qgl.glVertex3f(20.0f, 20.0f, -40.0f);
  qgl.glVertex3f(0.0f, 20.0f, -40.0f);
  qgl.glEnd();
}

// The flare fades by up to 4 * k over the window while it recedes 25 units.
void flareStep(float k, float z0, float w, float len) {
  const float r = static_cast<float>(kelvra::rand() % 5);
  drawPlain(orangeflare, 1.0f, 1.0f - r * w * k / len, z0 - w * 25.0f / len);
}

// Starts dark and brightens to at most 0.4.
void dimFlareStep(float w, float len) {
  const float r = static_cast<float>(kelvra::rand() % 5);
  drawPlain(orangeflare, 1.0f, r * w * 0.1f / len, -150.0f - w * 25.0f / len);
}

// The scale counts from cue 8, so the halo keeps widening across windows.
void haloStep(float sigma, float alpha) {
  const float t = flareTime;
  const float s = (t - flareCues[8]) * 5.0f;
  qgl.glPushMatrix();
  qgl.glScalef(s, s, 1.0f);
  qgl.glTranslatef(0.0f, 0.0f, -100.0f);
  qgl.glRotatef(sigma * 2.0f * t, 0.0f, 0.0f, 1.0f);
  qgl.glRotatef(92.0f, 1.0f, 0.0f, 0.0f);
  drawPlain(halo, 1.0f, alpha, 0.0f);
  qgl.glPopMatrix();
}

Turn sparkSpin() { return {flareTime * 100.0f, 0.25f, 0.5f, 0.75f}; }

void sparkSphere(float radius, float r, float g, float b, float alpha, const Turn* tilt, const Turn& spin) {
  placeSphere(sparkSet, radius, 40, r, g, b, alpha, 1);
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, 0.0f, -40.0f);
  if (tilt) rotate(*tilt);
  rotate(spin);
  drawBillboards(sparkSet);
  qgl.glPopMatrix();
}

void drawMicroFlares() {
  greenSquare();
  placeSphere(microFlareSet, 1.0f, 5, 1.0f, 1.0f, 1.0f, 1.0f, 0);
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, 0.0f, -40.0f);
  qgl.glRotatef(flareTime * 100.0f, 0.25f, 0.5f, 0.75f);
  drawBillboards(microFlareSet);
  qgl.glPopMatrix();
}

void drawIgnition(float w, float len) {
  placeRing(hazeSet, w * 75.0f, 50, 1.0f, 1.0f, 1.0f, 1.0f - w / len);
  const float spin = w * 100.0f;
  const Turn planes[4] = {{75.0f, 1.0f, 1.0f, 0.0f},
                          {-75.0f, -1.0f, 1.0f, 0.0f},
                          {-75.0f, 1.0f, -1.0f, 0.0f},
                          {75.0f, -1.0f, -1.0f, 0.0f}};
  for (const Turn& plane : planes) {
    qgl.glPushMatrix();
    qgl.glTranslatef(0.0f, 0.0f, -40.0f);
    rotate(plane);
    qgl.glRotatef(spin, 0.0f, 0.0f, 1.0f);
    drawBillboards(hazeSet);
    qgl.glPopMatrix();
  }
  drawPlain(orangeflare, 1.0f, 1.0f, -100.0f);
  const Turn spin3 = sparkSpin();
  const Turn tiltX{90.0f, 1.0f, 0.0f, 0.0f};
  const Turn tiltZ{90.0f, 0.0f, 0.0f, 1.0f};
  sparkSphere(w * 20.0f, 1.0f, 1.0f, 1.0f, 1.0f, nullptr, spin3);
  sparkSphere(w * 30.0f, 1.0f, 1.0f, 1.0f, 1.0f, &tiltX, spin3);
  sparkSphere(w * 40.0f, 1.0f, 1.0f, 1.0f, 1.0f, &tiltZ, spin3);
}

void drawSparksFading(float w, float len) {
  flareStep(0.025f, -100.0f, w, len);
  // The radii carry on from where the ignition's spheres stopped.
  const float u = flareTime - flareCues[1];
  const float fade = 1.0f - w / len;
  const Turn spin = sparkSpin();
  const Turn tiltX{90.0f, 1.0f, 0.0f, 0.0f};
  const Turn tiltZ{90.0f, 0.0f, 0.0f, 1.0f};
  sparkSphere(u * 20.0f, 1.0f, 1.0f, 0.0f, fade, nullptr, spin);
  sparkSphere(u * 30.0f, 1.0f, 1.0f, 0.0f, fade, &tiltX, spin);
  sparkSphere(u * 40.0f, 1.0f, 1.0f, 0.0f, fade, &tiltZ, spin);
}

void drawFlareDrift(float w, float len, float z0) { flareStep(0.025f, z0, w, len); }

void drawShockwave(float w, float len) {
  const float fade = 1.0f - w / len;
  const Turn tilt{flareTime * 100.0f, 1.0f, 0.0f, 0.0f};
  const Turn spin = sparkSpin();
  sparkSphere(w * 40.0f, 1.0f, 1.0f, 0.0f, fade, &tilt, spin);
  sparkSphere(w * 20.0f, 1.0f, 1.0f, 0.0f, fade, &tilt, spin);
  sparkSphere(w * 10.0f, 1.0f, 1.0f, 0.0f, fade, &tilt, spin);
  flareStep(0.05f, -75.0f, w, len);
  haloStep(1.0f, 1.0f);
  haloStep(-1.0f, 1.0f - w / len);
}

void drawHaloGrow(float w, float len) {
  flareStep(0.075f, -100.0f, w, len);
  haloStep(1.0f, 1.0f);
}

void drawHaloFade(float w, float len) {
  greenSquare();
  flareStep(0.095f, -125.0f, w, len);
  haloStep(1.0f, 1.0f - w / len);
}

void drawFlareDying(float w, float len) { dimFlareStep(w, len); }

// This camera looks toward -z, so each caption turns about y to read right.
void caption(const Sprite& sprite, float y, float scale) {
  qgl.glPushMatrix();
  qgl.glTranslatef(0.0f, y, -40.0f);
  qgl.glScalef(scale, scale, 1.0f);
  qgl.glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
  drawPlain(sprite, 0.0f, 1.0f, 0.0f);
  qgl.glPopMatrix();
}

void drawCredits1() {
  qgl.glEnable(GL_TEXTURE_2D);
  qgl.glEnable(GL_BLEND);
  qgl.glDisable(GL_ALPHA_TEST);
  caption(maelo, 20.0f, 0.5f);
  caption(brusk, 10.0f, 0.25f);
}

void drawCredits2() {
  drawCredits1();
  caption(quennet, 0.0f, 0.5f);
  caption(trovik, -10.0f, 0.5f);
}

void drawCredits3() {
  drawCredits2();
  caption(foldarez, -20.0f, 0.5f);
  caption(ziraduzedud, -30.0f, 0.5f);
}

void drawFigure(float w, float len) {
  qgl.glEnable(GL_TEXTURE_2D);
  // Refilled but not drawn here; it only moves the shared random sequence.
  placeSphere(microFlareSet, 20.0f, 3, 1.0f, 1.0f, 1.0f, 1.0f, 1);
  placeSingle(manSet, 0, -8.0f, 0.0f, -50.0f);
  placeSingle(handSet, 0, -19.0f, -13.0f, -25.0f);
  placeSingle(handSet, 1, 16.0f, 5.0f, -25.0f);
  drawBillboards(manSet);
  dimFlareStep(w, len);
  drawBillboards(handSet);
}

// Windows whose upper cue still belongs to them.
bool closedAbove(int k) { return k == 8 || k == 11 || k == 12 || k == 14 || k == 17 || k == 18; }

}  // namespace

int windowAt(float t) {
  for (int k = 0; k < kFlareWindowCount - 1; ++k) {
    const float lower = flareCues[k];
    const float upper = flareCues[k + 1];
    if (lower <= t && (closedAbove(k) ? t <= upper : t < upper)) return k;
  }
  if (t >= flareCues[kFlareWindowCount - 1]) return kFlareWindowCount - 1;
  return -1;
}

void drawWindow(int k, float w, float len) {
  switch (k) {
    case 0:
    case 1:
    case 2:
    case 3: drawMicroFlares(); break;
    case 4: drawIgnition(w, len); break;
    case 5: drawSparksFading(w, len); break;
    case 6: drawFlareDrift(w, len, -125.0f); break;
    case 7: drawFlareDrift(w, len, -150.0f); break;
    case 8: drawShockwave(w, len); break;
    case 9: drawHaloGrow(w, len); break;
    case 10: drawHaloFade(w, len); break;
    case 11: drawFlareDying(w, len); break;
    case 14: drawCredits1(); break;
    case 15: drawCredits2(); break;
    case 16: drawCredits3(); break;
    case 18:
    case 19: drawFigure(w, len); break;
    default: break;  // 12, 13 and 17: the star field alone
  }
}

void drawStarField() {
  const float t = flareTime;
  // The axes are all along z: the layers turn by t/10 + 10, -20, t/10 + 75
  // and -60 degrees in all, two drifting and two standing still.
  const Turn passes[4] = {{t * 0.1f + 10.0f, 0.0f, 0.0f, 1.0f},
                          {t * 0.1f + 30.0f, 0.0f, 0.0f, -1.0f},
                          {t * 0.1f + 95.0f, 0.0f, 0.0f, 3.0f},
                          {t * 0.1f + 135.0f, 0.0f, 0.0f, -4.0f}};
  for (const Turn& pass : passes) {
    qgl.glColor4f(1.0f, 1.0f, 1.0f, static_cast<float>(kelvra::rand() % 2) * 0.1f + 0.5f);
    rotate(pass);
    drawSkybox(starBox, flareCamera);
  }
}

}  // namespace flare

void flareFrame(float frameDelta) {
  using namespace flare;
  flareTime = flareTime + frameDelta;
  openFrame(flareCamera);
  qgl.glEnable(GL_BLEND);
  qgl.glEnable(GL_TEXTURE_2D);

  qgl.glPushMatrix();
  drawStarField();
  qgl.glPopMatrix();

  const int k = windowAt(flareTime);
  if (k >= 0) {
    // Window 19 has no upper limit, but its length is still cue 20 - cue 19.
    drawWindow(k, flareTime - flareCues[k], flareCues[k + 1] - flareCues[k]);
  }

  closeFrame();
}
