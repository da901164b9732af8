// The demo watched like a video: pause, seek, start anywhere, screenshots.
// A seek plays the demo again from its start, as a 60 fps capture would, on
// the state-only GL and a virtual clock (nothing is drawn), then draws the
// frame asked for: every frame after a seek is exactly the capture's frame at
// that time. Playing then carries on on the real clock.
#pragma once

#include <cstdint>
#include <string>

// The rate a seek's time is counted at: the capture's default.
constexpr int kSeekFps = 60;

// What a seek calls to take every scene back to its state before the first
// load; the entry point hands it the demo's resetSceneState.
extern void (*sceneStateReset)();

// Seconds of the demo shown: after a seek to T (on a frame), T.
double demoPosition();
// The demo's length: every row's duration.
double demoLength();

bool demoPaused();
// Playing, with nothing asked for: how every run of the program begins.
void resetPlayer();
// Picture and music stop and go together. Paused, the last picture stays on
// screen with a line saying where the demo stands.
void setPaused(bool paused);

// Goes to `seconds` (clamped to the demo's first and last frames) and draws
// that frame; the frame is render --at's at the same time.
void seekDemo(double seconds);
// Goes to the first frame of a row of the scene table.
void seekScene(int row);

// The keys of a playing demo: Space, Left, Right, Page Up, Page Down, Home
// and F12. False for any other key (Escape is the window's).
bool handlePlayerKey(uintptr_t key);

// The shell's end of a frame: counts frames a seek skips, keeps a paused
// picture, takes a screenshot that was asked for, then swaps. 1 on success.
int presentDemoFrame();
// One turn of the paused loop: the held picture, the line over it, a swap.
void drawPausedFrame();

// Saves the next finished picture as a PNG in the pictures folder.
void requestScreenshot();
// Where screenshots go: $XDG_PICTURES_DIR, else the user's pictures folder
// from user-dirs.dirs, else the working folder.
std::string picturesFolder();
// "kelvra-1m23.450s.png" for 83.45 s.
std::string screenshotName(double seconds);
// "1:23.45".
std::string formatDemoTime(double seconds);
