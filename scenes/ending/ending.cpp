// The ending scene. Until its pictures are drawn it only clears the screen.
#include "scenes/ending/ending.h"

#include "platform/qgl.h"
#include "shell/demo.h"

void endingLoad() {}
void endingStart() {}

void endingFrame(float) {
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  qgl.glFlush();
  presentFrame();
}

void endingRelease() {}
