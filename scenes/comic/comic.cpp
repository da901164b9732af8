// The comic scene. Until its pictures are drawn it only clears the screen.
#include "scenes/comic/comic.h"

#include "platform/qgl.h"
#include "shell/demo.h"

void comicLoad() {}
void comicStart() {}

void comicFrame(float) {
  qgl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  qgl.glFlush();
  presentFrame();
}

void comicRelease() {}
