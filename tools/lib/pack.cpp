// Archive writing and checking for the tools.
#include "tools/lib/pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {
// Builds archives in memory or on disk, and inspects existing ones the way the demo's reader sees
// them. An archive is a 12-byte header ("PACK", then the directory's offset and length as
// little-endian 32-bit values), the files' bytes back to back, then one 72-byte record per file:
// the name NUL-padded in 64 bytes, then its offset and size. buildPack checks every name with
// safeEntryName before laying this out, and writePack writes the result with stdio.
// readPackDirectory opens through openRegular, reads with pread through readAt, and turns each
// record the demo would skip into a warning rather than a failure.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t get32(const uint8_t* p) {
  // Little-endian: p[0] is the lowest byte, matching put32.
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

std::string printableName(const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    if (c == '\\') {
      // A real backslash is doubled so it cannot be read as the start of an escape.
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool safeEntryName(const std::string& name, std::string* why) {
  // The escaped form is made first so every message can show the name.
  const std::string shown = printableName(name);
  if (name.empty()) return *why = "empty name", false;
  // 63 bytes is the most that fits in the 64-byte name field with its ending NUL.
  if (name.size() > 63) return *why = "name longer than 63 bytes: " + shown, false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) {
      const char* hex = "0123456789abcdef";
      return *why = std::string("control character \\x") + hex[c >> 4] + hex[c & 15] + " in name: " + shown, false;
    }
  if (name[0] == '/') return *why = "absolute name: " + shown, false;
  if (name.find('\\') != std::string::npos) return *why = "backslash in name: " + shown, false;
  size_t start = 0;
  // start can reach name.size(), so a trailing slash yields an empty last part and is refused, as
  // are "a//b" and "./a".
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return *why = "unsafe path part in name: " + shown, false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

bool buildPack(const std::vector<PackFile>& files, std::vector<uint8_t>* out, std::string* error) {
  // The 12 header bytes are counted first; the 64-bit total cannot wrap before the 2 GiB test.
  uint64_t total = 12;
  for (const auto& f : files) {
    if (!safeEntryName(f.name, error)) return false;
    total += f.bytes.size();
  }
  total += 72ull * files.size();
  // The limit keeps every offset within signed 32-bit range, which the reader requires of the
  // directory offset.
  if (total > 0x7FFFFFFFull) return *error = "archive would exceed 2 GiB", false;
  std::vector<uint8_t>& o = *out;
  // The header starts zeroed; its offset and length are filled in once the data's size is known.
  o.assign(12, 0);
  std::memcpy(o.data(), "PACK", 4);
  std::vector<uint32_t> offsets;
  for (const auto& f : files) {
    // Each file's offset is where its bytes begin, 12 for the first.
    offsets.push_back(static_cast<uint32_t>(o.size()));
    o.insert(o.end(), f.bytes.begin(), f.bytes.end());
  }
  const size_t dir = o.size();
  put32(o, 4, static_cast<uint32_t>(dir));
  put32(o, 8, static_cast<uint32_t>(72 * files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    size_t at = o.size();
    // resize zero-fills the record, so the bytes after the name are NUL.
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
  // "wb" truncates any existing file and writes it in place.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return *error = "cannot write " + path + ": " + std::strerror(errno), false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a short fwrite, and a failure on close also makes the result false.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) *error = "write failed: " + path;
  return ok;
}

namespace {
std::string causeOf(int error) { return error == EISDIR ? "is a directory" : std::strerror(error); }

// Opens a regular file for reading: the descriptor and its size, or -1 and
// "PATH: cause".
int openRegular(const std::string& path, uint64_t* size, std::string* error) {
  // O_CLOEXEC keeps the descriptor out of programs started later.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return *error = path + ": " + causeOf(errno), -1;
  struct stat st;
  const bool stated = fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    // The cause is errno when fstat failed, EISDIR for a folder, and 0 for any other kind such as
    // a FIFO, which gets the fixed wording.
    const int cause = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    *error = path + ": " + (cause ? causeOf(cause) : std::string("not a regular file"));
    close(fd);
    return -1;
  }
  *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

bool readAt(int fd, uint64_t offset, void* out, size_t size) {
  auto* p = static_cast<uint8_t*>(out);
  while (size > 0) {
    // pread leaves the file position alone; a short read carries on from where it stopped, and a
    // return of 0 or less ends with false.
    const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}
}  // namespace

std::string fileProblem(const std::string& path) {
  uint64_t size = 0;
  std::string error;
  const int fd = openRegular(path, &size, &error);
  // Only the text is wanted, so a descriptor that opened is closed at once; "" means the file
  // opens as a regular file.
  if (fd >= 0) close(fd);
  return error;
}

bool readPackDirectory(const std::string& path, PackDirectory* out, std::string* error) {
  // fileSize is set before the header is read, so it holds the size even when a later check fails.
  const int fd = openRegular(path, &out->fileSize, error);
  if (fd < 0) return false;
  const uint64_t size = out->fileSize;
  uint8_t header[12];
  bool ok = false;
  // size < 12 is tested first so readAt only asks for bytes that exist.
  if (size < 12 || !readAt(fd, 0, header, 12)) {
    *error = path + ": not an archive: shorter than its 12-byte header";
  } else if (std::memcmp(header, "PACK", 4) != 0) {
    // The magic bytes are escaped before printing, since a bad file can hold control characters.
    const std::string magic = printableName(std::string(reinterpret_cast<const char*>(header), 4));
    *error = path + ": not an archive: magic \"" + magic + "\", expected \"PACK\"";
  } else {
    // The demo's reader: whole records only, all inside the file.
    const int32_t dirOffset = static_cast<int32_t>(get32(header + 4));
    const uint32_t dirLength = get32(header + 8);
    // count drops any remainder: a length of 150 gives 2 records, and the 6 leftover bytes are
    // warned about below.
    const uint64_t count = dirLength / 72;
    // count * 72 is at most dirLength, below 2^32, so the 64-bit sum cannot wrap; an offset with
    // its top bit set reads as negative and is refused.
    if (dirOffset < 0 || static_cast<uint64_t>(dirOffset) + count * 72 > size) {
      *error = path + ": not an archive: its directory (offset " + std::to_string(dirOffset) + ", " +
               std::to_string(count) + " records) lies outside the file of " + std::to_string(size) + " bytes";
    } else {
      std::vector<uint8_t> dir(count * 72);
      // pread at end of file leaves errno unchanged, so EIO is reported when errno is zero.
      if (!readAt(fd, static_cast<uint64_t>(dirOffset), dir.data(), dir.size())) {
        *error = path + ": cannot read its directory: " + std::strerror(errno ? errno : EIO);
      } else {
        ok = true;
        if (dirLength % 72)
          out->warnings.push_back(path + ": directory length " + std::to_string(dirLength) +
                                  " is not a multiple of 72; the last " + std::to_string(dirLength % 72) +
                                  " bytes are ignored");
        // Of each name only the first record counts, usable or not.
        std::unordered_map<std::string, uint64_t> seen;
        seen.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
          const uint8_t* rec = &dir[i * 72];
          auto where = [&] { return path + ": record " + std::to_string(i); };  // only for a warning
          // A name must end with a NUL within its 64 bytes; otherwise the record is skipped.
          if (!std::memchr(rec, 0, 64)) {
            out->warnings.push_back(where() + " has no NUL in its 64-byte name; the demo never finds it");
            continue;
          }
          PackEntryInfo e{std::string(reinterpret_cast<const char*>(rec)), get32(rec + 64), get32(rec + 68)};
          // The name is claimed before the bounds check, so a first record lying outside the file
          // still hides later records of that name.
          const auto [first, isNew] = seen.emplace(e.name, i);
          if (!isNew) {
            out->warnings.push_back(where() + " repeats the name " + printableName(e.name) + " of record " +
                                    std::to_string(first->second) + "; the demo reads the first");
            continue;
          }
          // Both values are widened to 64 bits so their sum cannot wrap; an entry ending exactly
          // at the file's end is kept.
          if (static_cast<uint64_t>(e.offset) + e.size > size) {
            out->warnings.push_back(where() + " (" + printableName(e.name) + ", offset " + std::to_string(e.offset) +
                                    ", size " + std::to_string(e.size) +
                                    ") lies outside the file; the demo never finds it");
            continue;
          }
          out->entries.push_back(std::move(e));
        }
      }
    }
  }
  // The descriptor is closed on every path once openRegular has succeeded.
  close(fd);
  return ok;
}

bool readPackDirectory(const std::string& path, std::vector<PackEntryInfo>* entries, std::string* error) {
  PackDirectory directory;
  // Warnings and the file size are dropped; only the usable entries are returned.
  if (!readPackDirectory(path, &directory, error)) return false;
  *entries = std::move(directory.entries);
  return true;
}
