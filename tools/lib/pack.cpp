// Archive writing and checking for the tools.
#include "tools/lib/pack.h"

#include <cstdio>
#include <cstring>

namespace {
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

bool safeEntryName(const std::string& name, std::string* why) {
  if (name.empty()) return *why = "empty name", false;
  if (name.size() > 63) return *why = "name longer than 63 bytes: " + name, false;
  if (name[0] == '/') return *why = "absolute name: " + name, false;
  if (name.find('\\') != std::string::npos) return *why = "backslash in name: " + name, false;
  if (name.find('\0') != std::string::npos) return *why = "NUL in name", false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return *why = "unsafe path part in name: " + name, false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

bool buildPack(const std::vector<PackFile>& files, std::vector<uint8_t>* out, std::string* error) {
  uint64_t total = 12;
  for (const auto& f : files) {
    if (!safeEntryName(f.name, error)) return false;
    total += f.bytes.size();
  }
  total += 72ull * files.size();
  if (total > 0x7FFFFFFFull) return *error = "archive would exceed 2 GiB", false;
  std::vector<uint8_t>& o = *out;
  o.assign(12, 0);
  std::memcpy(o.data(), "PACK", 4);
  std::vector<uint32_t> offsets;
  for (const auto& f : files) {
    offsets.push_back(static_cast<uint32_t>(o.size()));
    o.insert(o.end(), f.bytes.begin(), f.bytes.end());
  }
  const size_t dir = o.size();
  put32(o, 4, static_cast<uint32_t>(dir));
  put32(o, 8, static_cast<uint32_t>(72 * files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    size_t at = o.size();
    o.resize(at + 72, 0);
    std::memcpy(&o[at], files[i].name.data(), files[i].name.size());
    put32(o, at + 64, offsets[i]);
    put32(o, at + 68, static_cast<uint32_t>(files[i].bytes.size()));
  }
  return true;
}

bool writePack(const std::vector<PackFile>& files, const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!buildPack(files, &bytes, error)) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return *error = "cannot write " + path + ": " + std::strerror(errno), false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) *error = "write failed: " + path;
  return ok;
}

bool readPackDirectory(const std::string& path, std::vector<PackEntryInfo>* entries, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return *error = "cannot open " + path + ": " + std::strerror(errno), false;
  std::fseek(f, 0, SEEK_END);
  long endPos = std::ftell(f);
  const uint64_t size = endPos < 0 ? 0 : static_cast<uint64_t>(endPos);
  std::fseek(f, 0, SEEK_SET);
  uint8_t header[12];
  bool ok = false;
  if (size < 12 || std::fread(header, 1, 12, f) != 12) {
    *error = path + ": not an archive (shorter than its 12-byte header)";
  } else if (std::memcmp(header, "PACK", 4) != 0) {
    char magic[5] = {0};
    for (int i = 0; i < 4; ++i) magic[i] = (header[i] >= 32 && header[i] < 127) ? static_cast<char>(header[i]) : '?';
    *error = path + ": not an archive (magic \"" + magic + "\", expected \"PACK\")";
  } else {
    const int32_t dirOffset = static_cast<int32_t>(get32(header + 4));
    const uint32_t dirLength = get32(header + 8);
    if (dirLength % 72 != 0) {
      *error = path + ": directory length " + std::to_string(dirLength) + " is not a multiple of 72";
    } else if (dirOffset < 0 || static_cast<uint64_t>(dirOffset) + dirLength > size) {
      *error = path + ": directory (offset " + std::to_string(dirOffset) + ", length " + std::to_string(dirLength) +
               ") lies outside the file of " + std::to_string(size) + " bytes";
    } else {
      std::vector<uint8_t> dir(dirLength);
      std::fseek(f, dirOffset, SEEK_SET);
      if (std::fread(dir.data(), 1, dirLength, f) != dirLength) {
        *error = path + ": short read of the directory";
      } else {
        ok = true;
        for (uint32_t i = 0; i < dirLength / 72 && ok; ++i) {
          const uint8_t* rec = &dir[i * 72];
          const void* nul = std::memchr(rec, 0, 64);
          if (!nul) {
            *error = path + ": record " + std::to_string(i) + " has no NUL in its 64-byte name";
            ok = false;
            break;
          }
          PackEntryInfo e{std::string(reinterpret_cast<const char*>(rec)), get32(rec + 64), get32(rec + 68)};
          if (static_cast<uint64_t>(e.offset) + e.size > size) {
            *error = path + ": entry " + e.name + " (offset " + std::to_string(e.offset) + ", size " +
                     std::to_string(e.size) + ") lies outside the file";
            ok = false;
            break;
          }
          entries->push_back(e);
        }
      }
    }
  }
  std::fclose(f);
  return ok;
}
