// The checks every command makes before it does any work, and the one way
// they write their results, so the rules hold for all of them:
//   - an existing output is never replaced without --force;
//   - "-" as the output means standard output where the command allows it;
//   - the output's extension must name the format written;
//   - a file is written whole through a temporary and a rename, so a failure
//     leaves no partial or empty file (and an older one untouched).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/parser.h"

struct OutputRule {
  std::vector<std::string> extensions;  // lower case with the dot; empty: any name
  const char* format = "";              // "PNG", shown when the extension is wrong
  bool stdoutAllowed = false;           // "-" writes to standard output
};

// cli::kRun when `path` can be written under `rule`; otherwise the status
// after printing why (kUsage for a wrong name, kFailure for the file system).
int checkOutputPath(const cli::Parser& p, const std::string& path, const OutputRule& rule, bool force);

// cli::kRun when `path` is an archive the tools can read (present, a file,
// and its directory intact); otherwise kFailure after printing why.
int checkArchivePath(const cli::Parser& p, const std::string& path);

// A folder the command will fill: it may be missing (its parent must exist);
// refused when it is not a folder, or holds anything and force is off.
int checkOutputFolder(const cli::Parser& p, const std::string& dir, bool force);

// Writes bytes to path ("-": standard output). On failure *error names the
// file and the cause.
bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// A file name that cannot be mistaken for an option by another program:
// "-x.mp4" becomes "./-x.mp4".
std::string safeArgument(const std::string& path);

// The demo's length in seconds at its natural end: the scenes' durations.
double demoLengthSeconds();
// "2:41.54": a demo time as M:SS.ss.
std::string demoClock(double seconds);
