// The title scene. Until its pictures are drawn it only clears the screen.
#include "scenes/title/title.h"

#include "platform/qgl.h"
#include "shell/demo.h"

void titleLoad() {}
void titleStart() {}

void titleFrame(float) {
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  qgl.glFlush();
  presentFrame();
}

void titleRelease() {}
