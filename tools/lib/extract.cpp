// Extraction in two passes: plan and check every target, then write. Folders
// are made and checked once each, and each file is written straight to its
// place (a temporary name and a rename per entry cost more than the write).
#include "tools/lib/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

// True when `target` stays inside `root` once every existing part of its
// path is resolved (a symlinked folder inside root cannot lead out).
bool staysInside(const fs::path& realRoot, const fs::path& target) {
  std::error_code ec;
  const fs::path realTarget = fs::weakly_canonical(fs::absolute(target, ec), ec);
  if (ec) return false;
  auto r = realRoot.begin(), t = realTarget.begin();
  for (; r != realRoot.end(); ++r, ++t)
    if (t == realTarget.end() || *r != *t) return false;
  return true;
}

bool writeAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool readAll(int fd, uint64_t offset, uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t r = pread(fd, p, n, static_cast<off_t>(offset));
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

std::string parentOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

}  // namespace

bool extractArchive(const std::string& archive, const std::string& dir, const std::vector<std::string>& names,
                    bool overwrite, ExtractResult* result, std::string* error) {
  PackDirectory directory;
  if (!readPackDirectory(archive, &directory, error)) return false;
  result->warnings = std::move(directory.warnings);

  std::vector<const PackEntryInfo*> chosen;
  if (names.empty()) {
    for (const auto& e : directory.entries) chosen.push_back(&e);
  } else {
    std::unordered_map<std::string, const PackEntryInfo*> byName;
    for (const auto& e : directory.entries) byName.emplace(e.name, &e);
    std::unordered_set<std::string> asked;
    for (const auto& n : names) {
      auto it = byName.find(n);
      if (it == byName.end()) return *error = "no entry named " + printableName(n) + " in " + archive, false;
      if (asked.insert(n).second) chosen.push_back(it->second);
    }
  }

  // Names first: safe, and never both a file and the folder of another.
  std::unordered_set<std::string> files, folders;
  for (const PackEntryInfo* e : chosen) {
    std::string why;
    if (!safeEntryName(e->name, &why)) return *error = "refusing " + why, false;
    files.insert(e->name);
  }
  for (const PackEntryInfo* e : chosen)
    for (std::string p = parentOf(e->name); !p.empty(); p = parentOf(p)) {
      if (files.count(p))
        return *error = "refusing " + printableName(p) + ": it is a file and also the folder of " +
                        printableName(e->name),
               false;
      if (!folders.insert(p).second) break;  // its parents are in already
    }

  // Then the disk: the folder, every folder on the way, every target.
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return *error = dir + ": not a directory", false;
  const fs::path root = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec) return *error = dir + ": " + ec.message(), false;
  for (const std::string& f : folders) {
    const fs::path p = fs::path(dir) / f;
    struct stat st;
    if (lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
      return *error = "refusing " + printableName(f) + ": " + printableName(p.string()) + " exists and is not a folder",
             false;
    if (!staysInside(root, p)) return *error = "refusing " + printableName(f) + ": it would land outside " + dir, false;
  }
  for (const PackEntryInfo* e : chosen) {
    const std::string target = (fs::path(dir) / e->name).string();
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) return *error = printableName(target) + ": is a directory", false;
    if (S_ISLNK(st.st_mode))
      return *error = "refusing " + printableName(e->name) + ": " + printableName(target) + " is a symbolic link",
             false;
    if (!overwrite) return *error = printableName(target) + " exists (use --force to overwrite)", false;
  }

  // Everything checked: write. Folders are made parents first.
  std::vector<std::string> ordered(folders.begin(), folders.end());
  std::sort(ordered.begin(), ordered.end());
  if (!fs::create_directories(dir, ec) && ec) return *error = dir + ": " + ec.message(), false;
  for (const std::string& f : ordered) {
    const fs::path p = fs::path(dir) / f;
    if (mkdir(p.c_str(), 0777) != 0 && errno != EEXIST)
      return *error = "cannot make " + printableName(p.string()) + ": " + std::strerror(errno), false;
    // Made now, so a link put in its place since the check is seen here.
    if (!staysInside(root, p)) return *error = "refusing " + printableName(f) + ": it would land outside " + dir, false;
  }
  const int in = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return *error = archive + ": " + std::strerror(errno), false;
  std::vector<uint8_t> buffer;
  bool ok = true;
  for (const PackEntryInfo* e : chosen) {
    const std::string target = (fs::path(dir) / e->name).string();
    buffer.resize(e->size);
    if (!readAll(in, e->offset, buffer.data(), buffer.size())) {
      *error = archive + ": cannot read " + printableName(e->name) + ": " + std::strerror(errno ? errno : EIO);
      ok = false;
      break;
    }
    const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    const bool wrote = out >= 0 && writeAll(out, buffer.data(), buffer.size());
    const int cause = errno;
    if (out >= 0 && close(out) != 0 && wrote) {
      *error = "cannot write " + printableName(target) + ": " + std::strerror(errno);
      ok = false;
      break;
    }
    if (!wrote) {
      *error = "cannot write " + printableName(target) + ": " + std::strerror(cause);
      ok = false;
      break;
    }
    ++result->written;
  }
  close(in);
  return ok;
}
