// The demo's one window, its display mode and its GL context.
#pragma once

#include <cstdint>

#include "platform/host.h"
#include "platform/win.h"
#include "shell/options.h"

// demoWindow, demoDC, demoGLContext, demoWidth and demoHeight are declared in
// platform/host.h: the window module keeps them current.

// Flags of createDemoWindow. Of the sizes the first one set wins.
constexpr uint8_t kWindow640x480 = 0x01;
constexpr uint8_t kWindow800x600 = 0x02;
constexpr uint8_t kWindow1024x768 = 0x04;
constexpr uint8_t kWindowDepth16 = 0x10;  // a 16-bit depth buffer
constexpr uint8_t kWindowed = 0x80;       // a centred window, no mode switch
// The demo's two attempts: full screen (0x12), then in a window (0x92).
constexpr uint8_t kDemoFullScreen = kWindow800x600 | kWindowDepth16;
constexpr uint8_t kDemoWindowed = kDemoFullScreen | kWindowed;

// 0 on success, -1 when the window class cannot be registered, -2 when no
// display mode or context.
int createDemoWindow(uint8_t flags, const char* name);
// The same start-up, for the screens a modern desktop has: Classic is the
// above; DesktopFullscreen covers the screen at its own mode (no mode
// change, the size bits give only the picture's size); Resizable is a
// decorated window the user may resize (0x80 set), of the options' size.
enum class WindowKind { Classic, DesktopFullscreen, Resizable };
int createDemoWindowAs(uint8_t flags, const char* name, WindowKind kind);
// Takes the screen as the options ask, falling back from the 16-bit mode to
// the desktop's full screen to a window. 0 on success, -1 when none works.
int openDemoScreen();
// Whether the picture is drawn at 800 x 600 and scaled up, for a renderer
// and the largest drawable the window may have: as --render-size says, and
// for auto, only where a software renderer would fill more than twice the
// picture's pixels. Decided once, at the first context.
bool chooseScaleUp(DemoOptions::RenderSize renderSize, const char* renderer, int largestW, int largestH);
// Places the picture for the window's current drawable (after a resize or a
// switch between full screen and window).
void updateScreenMap();
// Alt+Enter: full screen <-> window. False where the platform cannot.
bool toggleFullscreen();
void destroyDemoWindow();
// A new GL context in place of the window's (a seek starts from the state a
// first frame finds); the window, its size and the screen map stay.
bool renewGLContext();
int setDisplayMode(int width, int height, int bitsPerPixel);
HGLRC createGLContext(HDC dc, uint8_t colourBits, uint8_t alphaBits, uint8_t depthBits, uint8_t accumBits,
                      uint8_t stencilBits);
intptr_t demoWindowProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
