// The picture of a paused demo and the demo's screenshots. A pause keeps a
// copy of the finished picture and shows it again, bars and all, until the
// demo plays on; a screenshot reads the whole drawable. Real GL only, never
// through the dispatch table, so nothing here reaches a trace or a capture.
#pragma once

#include <cstdint>
#include <vector>

// Copies the shown picture (see shownPicture) into the held texture: from
// the back buffer before a swap, or from the front buffer, which holds what
// the screen shows after one.
void holdShownPicture(bool fromFront);
bool havePicture();
// Clears the drawable to black and draws the held picture over the shown
// rectangle, at the drawable's current size.
void drawHeldPicture();
// Forgets the held texture; with `contextAlive` false its GL context is
// already gone, so there is nothing to delete.
void releaseHeldPicture(bool contextAlive = true);

// The drawable's RGB pixels from the back buffer, rows bottom first.
bool readDrawable(int width, int height, std::vector<uint8_t>* rgb);

// A line of text in a dark box at the lower left of the shown picture, in
// capitals and digits (other characters are blanks); sized from the
// picture's height.
void drawOverlayText(const char* text);
