// The garden scene. Until its pictures are drawn it only clears the screen.
#include "scenes/garden/garden.h"

#include "platform/qgl.h"
#include "shell/demo.h"

void gardenLoad() {}
void gardenStart() {}

void gardenFrame(float) {
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  qgl.glFlush();
  presentFrame();
}

void gardenRelease() {}
