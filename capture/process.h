// Running helper programs (ffmpeg) from the tools.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// True when `program` is found on PATH.
bool programOnPath(const std::string& program);

// Starts argv[0] in its own process group (so a Ctrl-C at the terminal
// reaches only us, and we can finish its file) with a pipe to its stdin. A
// writer may take the pipe's end (and the duty to close it) by setting `in`
// to -1 here.
struct ChildWithPipe {
  pid_t pid = -1;
  int in = -1;
};
bool spawnWithPipe(const std::vector<std::string>& argv, ChildWithPipe* child, std::string* error);
// Closes the pipe's end if still held and waits; the exit status, or -1.
int finishChild(ChildWithPipe* child);
// Waits for a child to end: its exit status, or -1 when a signal ended it.
int waitFor(pid_t pid);
// Runs to completion in its own process group, stdin closed; the exit status.
int runProgram(const std::vector<std::string>& argv);
