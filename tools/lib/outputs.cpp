// Output and archive checks made before any work, and writing results.
#include "tools/lib/outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "scenes/scene_table.h"
#include "tools/lib/files.h"
#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

// Checks a command's arguments before any work starts, and writes finished results. The three
// check functions each return cli::kRun when the command may go on; otherwise they return what the
// parser's usageError (bad name or syntax) or failure (file-system problem) gives after reporting
// why. writeOutput sends files to writeWholeFile and streams "-" to standard output. The demo
// helpers add up the scene table's durations and format a time as minutes and seconds.
std::string lowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// An empty parent, as for a bare name like "out.png", becomes "." so that stat and access test the
// current folder.
std::string parentOf(const std::string& path) {
  const std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace

int checkOutputPath(const cli::Parser& p, const std::string& path, const OutputRule& rule, bool force) {
  if (path.empty()) return p.usageError("--output needs a value");
  // "-" is accepted before any extension or folder check, since standard output has neither.
  if (path == "-") {
    if (!rule.stdoutAllowed) return p.usageError("this command cannot write to standard output (-o -)");
    return cli::kRun;
  }
  // The comparison ignores case because lowerExtension folds it, so rule.extensions must hold
  // lower-case entries with the dot; "Out.PNG" matches ".png".
  if (!rule.extensions.empty() &&
      std::find(rule.extensions.begin(), rule.extensions.end(), lowerExtension(path)) == rule.extensions.end()) {
    std::string list;
    // Joins the allowed names with commas, e.g. {".png", ".ppm"} gives ".png, .ppm".
    for (const auto& e : rule.extensions) list += (list.empty() ? "" : ", ") + e;
    return p.usageError("'" + path + "': this command writes " + rule.format + "; name the output " + list);
  }
  const std::string parent = parentOf(path);
  struct stat st;
  if (stat(parent.c_str(), &st) != 0)
    return p.failure("cannot write " + path + ": folder " + parent + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return p.failure("cannot write " + path + ": " + parent + " is not a folder");
  // errno from access names the cause, such as a read-only folder.
  if (access(parent.c_str(), W_OK) != 0) return p.failure("cannot write " + path + ": " + std::strerror(errno));
  // lstat looks at the path itself, not a symlink's target, so a dangling link still counts as an
  // existing output.
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return p.failure("cannot write " + path + ": it is a folder");
    if (!force) return p.failure(path + " exists (use --force to replace it)");
  }
  return cli::kRun;
}

int checkArchivePath(const cli::Parser& p, const std::string& path) {
  if (path.empty()) return p.usageError("--data needs a value");
  std::vector<PackEntryInfo> entries;
  std::string error;
  // Reading the directory checks that the file opens as a regular file and that its header and
  // directory fit; the entries are dropped and only the failure text is used.
  if (!readPackDirectory(path, &entries, &error)) return p.failure(error);
  return cli::kRun;
}

int checkOutputFolder(const cli::Parser& p, const std::string& dir, bool force) {
  if (dir.empty()) return p.usageError("the output folder needs a name");
  std::error_code ec;
  // With an error_code, fs::status does not throw; on an error the status reads as not existing
  // and the parent check decides.
  const fs::file_status status = fs::status(dir, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) return p.failure("cannot write into " + dir + ": it is not a folder");
    // fs::is_empty with ec returns false on an error, so an unreadable folder is refused as not
    // empty unless force is on.
    if (!force && !fs::is_empty(dir, ec)) return p.failure(dir + " is not empty (use --force to write into it)");
    if (access(dir.c_str(), W_OK) != 0) return p.failure("cannot write into " + dir + ": " + std::strerror(errno));
    return cli::kRun;
  }
  // Normalising first removes "." and ".." steps, e.g. "a/./b/../c" gives the parent "a".
  const std::string parent = parentOf(fs::path(dir).lexically_normal().string());
  if (!fs::is_directory(parent, ec)) return p.failure("cannot make " + dir + ": folder " + parent + " does not exist");
  if (access(parent.c_str(), W_OK) != 0) return p.failure("cannot make " + dir + ": " + std::strerror(errno));
  return cli::kRun;
}

bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  if (path != "-") return writeWholeFile(path, bytes, true, error);
  // The flush is checked as well as the count, since buffered bytes can still fail when flushed.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
    return *error = std::string("cannot write to standard output: ") + std::strerror(errno), false;
  return true;
}

std::string safeArgument(const std::string& path) {
  // Only a leading '-' matters; "-" alone becomes "./-".
  return !path.empty() && path[0] == '-' ? "./" + path : path;
}

std::string demoClock(double seconds) {
  char text[32];
  const int minutes = static_cast<int>(seconds / 60);
  // %05.2f pads the seconds to two digits: 161.54 gives minutes 2, then 41.54, so "2:41.54".
  std::snprintf(text, sizeof text, "%d:%05.2f", minutes, seconds - minutes * 60);
  return text;
}

double demoLengthSeconds() {
  // The array holds kSceneCount rows, all filled by writeSceneTable before the sum.
  SceneEntry table[kSceneCount];
  writeSceneTable(table);
  double total = 0;
  for (const SceneEntry& row : table) total += row.durationSeconds;
  return total;
}
