// The shell's side of the program: the exit flag, its implementation of the
// host services (platform/host.h) and the program itself.
#pragma once

#include <cstdint>

#include "platform/host.h"

extern uint8_t exitFlag;

// Fills the host import table with the shell's own services: a fatal error
// takes the display down and shows the message in a box where someone can
// see it; presenting swaps the demo window's buffers.
void installShellServices();

// Ctrl-C and SIGTERM end the demo at any moment: the main loop takes the
// display down and WinMain returns 128 + the signal; during an error box
// (display already restored) the process ends at once.
void installSignalHandlers();
// The signal that ended the demo, 0 when none.
int endingSignal();

// The program: start-up, the main loop and shutdown. Returns the exit status.
// The scene table must have been chosen (sceneTableWriter) before.
int WinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);
