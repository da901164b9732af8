// Fuzz harness bodies; see harness.h.
#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "audio/music.h"
#include "assets/images.h"
#include "assets/sgi.h"
#include "capture/capture_platform.h"
#include "platform/mp3.h"
#include "tools/lib/pack.h"

namespace {

// One scratch file per process and purpose, rewritten for every input.
std::string scratch(const char* name) {
  return "/tmp/kelvra-fuzz-" + std::to_string(getpid()) + "-" + name;
}

void writeScratch(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// Ids are never reused, so the table is emptied after every input to keep
// the decoders reachable for the whole run.
void emptyImageTable() {
  for (int i = 0; i < imageCount; ++i)
    if (imageTable[i]) freeImage(i);
  imageCount = 0;
}

struct SgiExit {};
[[noreturn]] void throwOnSgiExit(int) { throw SgiExit{}; }

}  // namespace

int fuzzArchive(const uint8_t* data, size_t size) {
  static const std::string path = scratch("archive.dat");
  writeScratch(path, data, size);
  archiveFileName = path.c_str();
  if (int r = openArchive(); r != 0) return r;
  uint32_t offset, length;
  findArchiveEntry(kMusicPath, &offset, &length);
  findArchiveEntry("", &offset, &length);
  // Every stored name, as far as it is a name at all.
  for (int32_t i = 0; i < archiveEntryCount && i < 64; ++i) {
    char name[65];
    std::memcpy(name, archiveDirectory[i].name, 64);
    name[64] = 0;
    if (findArchiveEntry(name, &offset, &length) == 0 && static_cast<uint64_t>(offset) + length > size)
      __builtin_trap();  // a found entry must lie inside the file
  }
  return 0;
}

int fuzzImage(const char* extension, const uint8_t* data, size_t size) {
  static const std::string archive = scratch("images.dat");
  const std::string name = std::string("fuzz.") + extension;
  const std::string plain = scratch(name.c_str());
  writeScratch(plain, data, size);
  std::vector<uint8_t> packed;
  std::string error;
  if (buildPack({{name, std::vector<uint8_t>(data, data + size)}}, &packed, &error)) {
    writeScratch(archive, packed.data(), packed.size());
    archiveFileName = archive.c_str();
    openArchive();
  }
  sgiExitHandler = throwOnSgiExit;
  int outcome[2] = {0, 0};
  for (int fromArchive = 0; fromArchive < 2; ++fromArchive) {
    try {
      int id = loadImage(fromArchive ? name.c_str() : plain.c_str(), fromArchive);
      outcome[fromArchive] = id < 0 ? id : 0;
      if (id >= 0) {
        const ImageRecord* r = imageTable[id];
        // Touch every byte the decoder claims to have made.
        size_t bytes = static_cast<size_t>(r->width) * r->height * (r->pixelFormat == GL_RGBA ? 4 : 3);
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < bytes; ++i) sum = static_cast<uint8_t>(sum + r->pixels[i]);
      }
    } catch (const SgiExit&) {
      outcome[fromArchive] = kFuzzSgiExit;
    }
  }
  emptyImageTable();
  // The same bytes decode alike from the archive and from a file (SGI reads
  // files only, and finds no file by the entry's name).
  if (std::strcmp(extension, "sgi") != 0 && outcome[0] != outcome[1]) __builtin_trap();
  return outcome[0];
}

long fuzzMp3(const uint8_t* data, size_t size) {
  // The first bytes choose the range, the rest is the file.
  if (size < 4) return -1;
  const uint32_t offset = data[0] | data[1] << 8;
  const uint32_t length = data[2] | data[3] << 8;
  static const std::string path = scratch("music.mp3");
  writeScratch(path, data + 4, size - 4);
  PcmCaptureAudio audio;
  uint32_t stream = audio.streamCreateFile(0, path.c_str(), offset, length, 0);
  if (stream) audio.streamPlay(stream, 0, 0);
  Mp3Decoder mp3;
  if (!mp3.open(std::vector<uint8_t>(data + 4, data + size))) return -1;
  uint8_t buf[8192];
  size_t total = 0;
  while (total < (8u << 20)) {
    size_t got = mp3.read(buf, sizeof buf);
    if (!got) break;
    total += got;
  }
  // Seeks anywhere (the range bytes choose where), with a read after each;
  // they add nothing to the count.
  const int64_t places[] = {0, offset, static_cast<int64_t>(offset) * length, mp3.length() / 2, mp3.length() - 1,
                            mp3.length() + 1, -1};
  for (int64_t at : places) {
    mp3.seek(at);
    mp3.read(buf, sizeof buf);
  }
  return static_cast<long>(total);
}
