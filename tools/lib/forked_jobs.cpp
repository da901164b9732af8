// Forked jobs and their report pipes; see forked_jobs.h.
#include "tools/lib/forked_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "capture/process.h"

namespace {

constexpr int kSlots = 64;
// The running children, for a signal handler to reach: 0 is a free slot.
volatile std::sig_atomic_t g_running[kSlots];

struct Running {
  size_t job;
  pid_t pid;
  int fd;
  int slot;
  std::string pending;  // a line not yet ended
};

}  // namespace

void interruptForked() {
  for (int i = 0; i < kSlots; ++i)
    if (g_running[i] > 0) kill(static_cast<pid_t>(g_running[i]), SIGINT);
}

void reportLine(int report, const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(report, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the parent is gone: nobody to tell
    done += static_cast<size_t>(n);
  }
}

std::vector<int> runForked(const std::vector<ForkedBody>& jobs, int parallel, const ForkedLine& onLine,
                           const std::function<bool()>& stopStarting) {
  const size_t most = static_cast<size_t>(std::clamp(parallel, 1, kSlots));
  std::vector<int> status(jobs.size(), -1);
  std::vector<Running> running;
  size_t next = 0;
  bool failed = false;
  for (;;) {
    while (!failed && next < jobs.size() && running.size() < most && !(stopStarting && stopStarting())) {
      int fds[2];
      // Close-on-exec: a program a job starts must not hold the pipe open
      // past the job's end.
      if (pipe2(fds, O_CLOEXEC) != 0) {
        failed = true;
        break;
      }
      std::fflush(nullptr);  // or the child would write the parent's buffered output again
      const pid_t pid = fork();
      if (pid == 0) {
        for (int i = 0; i < kSlots; ++i) g_running[i] = 0;  // its siblings are not its own
        close(fds[0]);
        for (const Running& r : running) close(r.fd);
        int rc = 1;
        try {
          rc = jobs[next](fds[1]);
        } catch (...) {
          rc = 1;
        }
        std::fflush(nullptr);
        _exit(rc);  // not the parent's exit handlers and static destructors
      }
      close(fds[1]);
      if (pid < 0) {
        close(fds[0]);
        failed = true;
        break;
      }
      int slot = 0;
      while (g_running[slot] != 0) ++slot;  // fewer running than slots
      g_running[slot] = pid;
      running.push_back({next, pid, fds[0], slot, {}});
      ++next;
    }
    if (running.empty()) break;
    std::vector<pollfd> watched;
    for (const Running& r : running) watched.push_back({r.fd, POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = running.size(); i-- > 0;) {
      if (!watched[i].revents) continue;
      Running& r = running[i];
      char buffer[4096];
      const ssize_t n = read(r.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        r.pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = r.pending.find('\n')) != std::string::npos) {
          const std::string line = r.pending.substr(0, end);
          r.pending.erase(0, end + 1);
          if (onLine) onLine(r.job, line);
        }
        continue;
      }
      // End of the pipe: the job has ended (or closed it on its way out).
      close(r.fd);
      status[r.job] = waitFor(r.pid);
      g_running[r.slot] = 0;
      if (status[r.job] != 0) failed = true;
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (const Running& r : running) {  // only after poll itself failed
    close(r.fd);
    status[r.job] = waitFor(r.pid);
    g_running[r.slot] = 0;
  }
  return status;
}
