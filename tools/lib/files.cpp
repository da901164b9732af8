// File helpers for the tools.
#include "tools/lib/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// `out` is cleared first and filled in 64 KiB chunks; ferror after the loop tells a read error
// from the end of the file, and a failed read may leave part of the data in `out`.
bool readWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return *error = path + ": " + std::strerror(errno), false;
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) *error = "read error: " + path;
  return ok;
}

bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool overwrite, std::string* error) {
  struct stat st;
  // lstat makes a symbolic link count as existing too.
  if (!overwrite && lstat(path.c_str(), &st) == 0)
    return *error = path + " exists (use --force to overwrite)", false;
  std::string tmp = path + ".tmp" + std::to_string(getpid());
  // O_EXCL makes a leftover temporary of the same name an error, never a file that is reused.
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (fd < 0) return *error = "cannot write " + path + ": " + std::strerror(errno), false;
  size_t done = 0;
  int cause = 0;
  while (done < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 has no errno of its own, so it is reported as ENOSPC.
      cause = w < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(w);
  }
  // A close error is kept only when no earlier failure is already the cause.
  if (close(fd) != 0 && !cause) cause = errno;
  // The rename happens only after every byte is written and closed, so the target is replaced
  // whole or not at all.
  if (!cause && std::rename(tmp.c_str(), path.c_str()) != 0) cause = errno;
  const bool ok = cause == 0;
  if (!ok) {
    // The temporary is ours alone: it goes, and its name is never shown.
    unlink(tmp.c_str());
    *error = "cannot write " + path + ": " + std::strerror(cause);
  }
  return ok;
}
