// What the presentation draws with the real GL, beside the program's own
// drawing and never through the dispatch table: a texture for copies of the
// picture, and a state for its quads that the program never sees.
#pragma once

#include <GL/gl.h>

// A size x size RGB texture (GL 1.1 wants a power of two) with linear
// filtering and clamped edges, left bound; its pixels are undefined.
GLuint makeCopyTexture(int size);

// Keeps every attribute and the three matrices aside, turns off what the
// scenes may have left on, fills polygons, writes all colour channels, sets
// the viewport and loads identity matrices. endUntracedDrawing restores it
// all, so the program's next frame finds its GL state as it left it.
void beginUntracedDrawing(int x, int y, int w, int h);
void endUntracedDrawing();
