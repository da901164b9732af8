// Writing and inspecting archives for the tools. The demo's own reader is
// assets/archive; this side explains what is wrong with a bad file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/archive_file.h"

struct PackEntryInfo {
  std::string name;
  uint32_t offset;
  uint32_t size;
};

// Writes header, data and directory. False with a reason on a bad name or
// a write error.
bool writePack(const std::vector<PackFile>& files, const std::string& path, std::string* error);
// Same layout, to memory.
bool buildPack(const std::vector<PackFile>& files, std::vector<uint8_t>* out, std::string* error);

// An archive's directory as the demo's reader sees it: whole 72-byte records
// only, and of each name the first record, when its name ends inside the
// record and its bytes lie inside the file.
struct PackDirectory {
  std::vector<PackEntryInfo> entries;  // the records the demo can find, in directory order
  std::vector<std::string> warnings;   // what the demo's reader passes over, one line each
  uint64_t fileSize = 0;
};

// False with "PATH: cause" when the demo cannot open the file as an archive
// ("is a directory", "No such file or directory", "not an archive: magic
// ..."); the tools use no other wording for it.
bool readPackDirectory(const std::string& path, PackDirectory* out, std::string* error);
// The same, entries only.
bool readPackDirectory(const std::string& path, std::vector<PackEntryInfo>* entries, std::string* error);
// "PATH: cause" for a file that cannot be read as a regular file, or "" when
// it can.
std::string fileProblem(const std::string& path);

// A name that is safe to store and to extract: relative, '/' separated, no
// empty, "." or ".." parts, no backslashes or control characters, at most 63
// bytes. `why` names it, escaped.
bool safeEntryName(const std::string& name, std::string* why);
// The name with control characters and backslashes written as \xNN and
// \\, so that printing it can neither move the cursor nor fake a line.
std::string printableName(const std::string& name);
