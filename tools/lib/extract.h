// Writing an archive's entries out as files, safely: every target is checked
// before the first byte is written, so a refused extraction leaves nothing.
#pragma once

#include <string>
#include <vector>

struct ExtractResult {
  std::vector<std::string> warnings;  // oddities of the archive, one line each
  size_t written = 0;
};

// Writes the entries the demo's reader would find (the first record of each
// name), or only those named in `names`, under `dir`, which is made when
// missing. Refused up front, with nothing written: a name that is unsafe or
// holds control characters, a name that is both a file and a folder, a target
// that would land outside `dir` (a symbolic link on the way), a target that
// is a folder, and without `overwrite` a target that exists. False with a
// one-line reason.
bool extractArchive(const std::string& archive, const std::string& dir, const std::vector<std::string>& names,
                    bool overwrite, ExtractResult* result, std::string* error);
