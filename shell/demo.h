// Program-wide services of the shell: the exit flag, the fatal-error exit and
// the buffer swap that ends every frame.
#pragma once

#include <cstdint>

extern uint8_t exitFlag;

// Formats the message, takes the display down, shows the message and ends
// the process with status 1. Never returns.
[[noreturn]] void fatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the finished frame.
int presentFrame();

// The program: start-up, the main loop and shutdown. Returns the exit status.
int WinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);
