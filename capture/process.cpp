// Child processes for the tools; see process.h.
#include "capture/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

bool programOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // Falls back to /usr/bin:/bin when PATH is unset.
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t colon = p.find(':', start);
    std::string dir = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Skips empty entries. For "/a::/b", only /a and /b are checked, and the current directory
    // never is.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return false;
}

namespace {
bool spawn(const std::vector<std::string>& argv, int stdinFd, pid_t* pid, std::string* error) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Process group 0 gives the child a new group of its own, so a terminal's SIGINT does not reach
  // it.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    // After dup2 the child holds the pipe only as fd 0. Without a pipe, its stdin is /dev/null.
    posix_spawn_file_actions_addclose(&actions, stdinFd);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  int rc = posix_spawnp(pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawnp returns the error number itself rather than setting errno.
  if (rc != 0) *error = "cannot start " + argv[0] + ": " + std::strerror(rc);
  return rc == 0;
}

}  // namespace

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool spawnWithPipe(const std::vector<std::string>& argv, ChildWithPipe* child, std::string* error) {
  int fds[2];
  // O_CLOEXEC keeps both ends out of other children. The fd 0 made by dup2 in the child does not
  // carry the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return *error = "pipe failed", false;
  const bool started = spawn(argv, fds[0], &child->pid, error);
  // The parent drops the read end, so the child sees end of input once the write end is closed.
  close(fds[0]);
  if (!started) {
    close(fds[1]);
    return false;
  }
  child->in = fds[1];
  return true;
}

int finishChild(ChildWithPipe* child) {
  // Closes the pipe before waiting, so a child that reads until end of input can finish.
  if (child->in >= 0) close(child->in);
  child->in = -1;
  return child->pid > 0 ? waitFor(child->pid) : -1;
}

int runProgram(const std::vector<std::string>& argv) {
  pid_t pid;
  std::string error;
  // A spawn failure returns -1, the same as a child ended by a signal.
  if (!spawn(argv, -1, &pid, &error)) return -1;
  return waitFor(pid);
}
