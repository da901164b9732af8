// Jobs run side by side in forked copies of this process, for work that
// keeps process-wide state (the demo's globals, a GL context of its own)
// and so cannot share a process. A job reports back through lines it writes
// to its report pipe.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// A job's body, run in the child: returns its exit status. `report` is the
// write end of its report pipe; whole lines written there reach the parent's
// onLine as they come.
using ForkedBody = std::function<int(int report)>;
using ForkedLine = std::function<void(size_t job, const std::string& line)>;

// Runs the jobs in order, at most `parallel` at once, and waits for all that
// started. The parent must have no threads of its own: each job is a fork
// that goes on from this call. No further job starts once one has failed
// (exit status not 0, or killed) or stopStarting() says so; the running ones
// finish. Returns every job's exit status, -1 for one never started (or
// killed by a signal).
std::vector<int> runForked(const std::vector<ForkedBody>& jobs, int parallel, const ForkedLine& onLine,
                           const std::function<bool()>& stopStarting = nullptr);

// Sends SIGINT to every running job; safe from a signal handler.
void interruptForked();

// Writes a whole line to a report pipe (the newline is added).
void reportLine(int report, const std::string& line);
