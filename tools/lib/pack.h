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

// Reads and checks a whole directory: magic, directory range, NUL inside
// every name, every entry inside the file.
bool readPackDirectory(const std::string& path, std::vector<PackEntryInfo>* entries, std::string* error);

// A name that is safe to store and to extract: relative, '/' separated, no
// empty, "." or ".." parts, no backslashes, at most 63 bytes.
bool safeEntryName(const std::string& name, std::string* why);
