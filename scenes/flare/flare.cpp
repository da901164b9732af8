// The flare scene. Until its pictures are drawn it only clears the screen.
#include "scenes/flare/flare.h"

#include "platform/qgl.h"
#include "shell/demo.h"

void flareLoad() {}
void flareStart() {}

void flareFrame(float) {
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  qgl.glFlush();
  presentFrame();
}

void flareRelease() {}
