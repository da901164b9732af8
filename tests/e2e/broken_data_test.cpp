// The real binary fed broken archives, headless: every case ends with its
// exact message and status 1, and no sanitizer has anything to report. Also
// the whole demo played on a fixed step, scene after scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/test_support.h"
#include "tools/lib/pack.h"
#include "scenes/required_paths.h"

namespace {

const std::string kDemo = KELVRA_BIN;
const std::string kTool = KELVRA_TOOL;

bool sanitizerSpoke(const std::string& err) {
  return err.find("AddressSanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos ||
         err.find("LeakSanitizer") != std::string::npos;
}

// The generated archive's files, in their stored order.
std::vector<PackFile> demoFiles() {
  std::vector<PackEntryInfo> entries;
  std::string error;
  EXPECT_TRUE(readPackDirectory(demoArchive(), &entries, &error)) << error;
  std::vector<uint8_t> all = readFile(demoArchive());
  std::vector<PackFile> files;
  for (const auto& e : entries)
    files.push_back({e.name, std::vector<uint8_t>(all.begin() + e.offset, all.begin() + e.offset + e.size)});
  return files;
}

std::vector<uint8_t> packed(const std::vector<PackFile>& files) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(buildPack(files, &bytes, &error)) << error;
  return bytes;
}

std::vector<PackFile> without(std::vector<PackFile> files, const std::string& name) {
  files.erase(std::remove_if(files.begin(), files.end(), [&](const PackFile& f) { return f.name == name; }),
              files.end());
  return files;
}

std::vector<PackFile> replaced(std::vector<PackFile> files, const std::string& name, std::vector<uint8_t> bytes) {
  for (auto& f : files)
    if (f.name == name) f.bytes = std::move(bytes);
  return files;
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Case {
  std::string what;
  bool present;  // false: no data.dat at all
  std::vector<uint8_t> bytes;
  std::string message;
  std::string audioDriver = "dummy";
};

TEST(BrokenDataTest, EveryDamageEndsWithItsMessage) {
  const std::vector<PackFile> files = demoFiles();
  ASSERT_FALSE(files.empty());
  std::vector<Case> cases;
  const std::string kPak = "Error opening PAK file";
  // The demo's own message, then the file and the cause on the next line.
  cases.push_back({"missing", false, {}, kPak + "\ndata.dat: No such file or directory"});
  cases.push_back({"empty", true, {}, kPak + "\ndata.dat: not an archive: shorter than its 12-byte header"});
  cases.push_back({"shorter than its header", true, {'P', 'A', 'C', 'K', 12, 0}, kPak});
  {
    std::vector<uint8_t> b = packed(files);
    std::memcpy(b.data(), "KCAP", 4);
    cases.push_back({"magic KCAP", true, b, kPak + "\ndata.dat: not an archive: magic \"KCAP\", expected \"PACK\""});
  }
  {
    std::vector<uint8_t> b = packed(files);
    put32(b, 4, static_cast<uint32_t>(b.size() - 10));
    cases.push_back({"directory past the end", true, b, kPak});
  }
  {
    // The last record (the music) is no longer whole, so it is not read.
    ASSERT_EQ(files.back().name, kMusicPath);
    std::vector<uint8_t> b = packed(files);
    put32(b, 8, static_cast<uint32_t>(files.size() * 72 - 1));
    cases.push_back({"directory length not a multiple of 72", true, b, "Can't create stream"});
  }
  const char* sceneMessages[] = {"Error loading texture",
                                 "Error loading texture (Plova)",
                                 "Error loading texture in Tembrik module",
                                 "Error loading texture",
                                 "Error loading texture in greets",
                                 "Error loading texture in ending"};
  // The last image of each scene, so every earlier scene loads first.
  for (int scene = 0; scene < 6; ++scene) {
    std::string last;
    for (const auto& r : requiredImages())
      if (r.scene == scene && r.fatal) last = r.path;
    cases.push_back({"missing " + last, true, packed(without(files, last)),
                     sceneMessages[scene] + ("\n" + last + ": not found in data.dat")});
  }
  for (const char* path : {"textures/intro/background.tga", "textures/plova/estrellas.pcx",
                           "textures/tembrik/heroe.tga"}) {
    auto it = std::find_if(files.begin(), files.end(), [&](const PackFile& f) { return f.name == path; });
    ASSERT_NE(it, files.end()) << path;
    std::vector<uint8_t> cut(it->bytes.begin(), it->bytes.begin() + it->bytes.size() / 3);
    int scene = std::string(path).find("plova") != std::string::npos    ? 1
                : std::string(path).find("tembrik") != std::string::npos ? 2
                                                                        : 0;
    cases.push_back({std::string("truncated ") + path, true, packed(replaced(files, path, cut)),
                     sceneMessages[scene] + ("\n" + std::string(path) + ": truncated or damaged image data")});
  }
  cases.push_back({"music missing", true, packed(without(files, kMusicPath)), "Can't create stream"});
  {
    std::string text(40000, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = "not an mp3 at all\n"[i % 18];
    cases.push_back({"music not an MP3", true,
                     packed(replaced(files, kMusicPath, std::vector<uint8_t>(text.begin(), text.end()))),
                     "Can't create stream"});
  }

  // No sound device at all: the message, then the cause on one more line.
  cases.push_back({"no audio device", true, packed(files),
                   "Can't initialize digital sound system\nAudio target 'nosuchdriver' not available", "nosuchdriver"});

  for (const auto& c : cases) {
    TempDir t;
    if (c.present) writeFile(t.file("data.dat"), c.bytes);
    RunResult r =
        runCommand(kDemo, t.path(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=" + c.audioDriver}, 300);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
    EXPECT_NE(r.err.find("Error: " + c.message + "\n"), std::string::npos) << c.what << "\n" << r.err;
    EXPECT_FALSE(sanitizerSpoke(r.err)) << c.what << "\n" << r.err;
  }
}

TEST(BrokenDataTest, WholeDemoOnAFixedStep) {
  // The real main loop, sequencer and scenes on virtual time at 10 frames a
  // second: every scene plays, with no real time spent.
  TempDir t;
  RunResult r = runCommand(kTool + " capture --null --fps 10 --data " + demoArchive(), t.path(), {}, 1800);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("frames at 10 fps"), std::string::npos) << r.err;
  EXPECT_FALSE(sanitizerSpoke(r.err)) << r.err;
}

}  // namespace
