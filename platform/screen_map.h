// Where the program's picture lands on the screen. The scenes always draw an
// 800 x 600 picture with their viewport at (0, 0, 800, 600); the screen map
// moves and scales that picture to a rectangle of the real drawable, beneath
// the GL dispatch table, so traces never see it. Every entry of the table
// whose arguments are window pixels goes through it:
//   glViewport   the rectangle is scaled from the picture into the map;
//   glClear      limited to the map's rectangle, so bars keep their black;
//   glReadPixels the origin is mapped, the size is the caller's (its buffer),
//                so (0, 0, w, h) reads the map's rectangle of that size.
// The identity map (the picture at (0, 0, 800, 600)) hands every call its
// arguments unchanged, whatever the drawable's size.
#pragma once

#include <GL/gl.h>

struct ScreenMap {
  int drawableW, drawableH;  // the drawable, in pixels (not points)
  int x, y, w, h;            // the picture's rectangle in it, GL's lower-left origin
};

// The size of the picture the program draws.
constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 600;

// The largest rectangle of the picture's aspect that fits the drawable,
// centred: pillarboxed on a wider screen, letterboxed on a taller one. An
// empty drawable gets an empty rectangle.
ScreenMap fitPicture(int drawableW, int drawableH, int pictureW = kPictureWidth, int pictureH = kPictureHeight);

// The map the GL binding applies from now on; identity at start.
void setScreenMap(const ScreenMap& map);
const ScreenMap& screenMap();
bool screenMapIsIdentity();

// A rectangle in picture pixels, in drawable pixels under the current map
// (edges are mapped, so neighbouring rectangles still meet).
void mapPictureRect(int x, int y, int w, int h, int out[4]);

// How the finished picture reaches the screen, for presentPicture():
// drawn in place (the map is where it is shown), or drawn at 800 x 600 in the
// drawable's lower-left corner and then scaled up into `shown` with one
// textured quad (cheaper where filling the screen costs a software renderer
// too much).
void setScaledPresentation(bool scaled, const ScreenMap& shown);
bool scaledPresentation();
// Where the finished picture is on the drawable: `shown` when scaled up, else
// the map.
ScreenMap shownPicture();

// Finishes the frame before the buffer swap, with the real GL (never traced):
// scales the picture up when asked, and paints everything outside the shown
// picture black. GL state the program set is left as it was.
void presentPicture();

// Places the program's last viewport again under the current map, with the
// real GL (the scenes set theirs once per scene, not once per frame, so a
// resized window needs it). Needs a current context.
void reapplyViewport();

// While held, presentPicture() does nothing: frames that nobody sees (a
// capture running on to a later frame without drawing) need no bars.
void holdPresentation(bool held);

// Forgets GL objects of the current context (call before it is deleted).
void releasePresentation();

// The GL binding's entries for the calls above (platform/qgl.cpp binds them).
namespace screen_gl {
void viewport(GLint x, GLint y, GLsizei w, GLsizei h);
void clear(GLbitfield mask);
void readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* pixels);
}  // namespace screen_gl
