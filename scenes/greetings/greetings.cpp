// The greetings scene. Until its pictures are drawn it only clears the screen.
#include "scenes/greetings/greetings.h"

#include "platform/qgl.h"
#include "shell/demo.h"

void greetsLoad() {}
void greetsStart() {}

void greetsFrame(float) {
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  qgl.glFlush();
  presentFrame();
}

void greetsRelease() {}
