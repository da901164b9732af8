// Small file helpers shared by the tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool readWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* error);
// Writes through a temporary file and a rename, so a reader never sees half
// a file. With overwrite false an existing file is an error.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, bool overwrite, std::string* error);
