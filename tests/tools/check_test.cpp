// kelvra-tool check on the archive mkdata makes, and on small archives with
// one thing wrong: each problem is named by its path, and the exit status
// says whether the demo can play the archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "assets/archive.h"
#include "tests/support/test_support.h"
#include "tools/lib/pack.h"
#include "tools/lib/archive_check.h"
#include "art/image_writers.h"
#include "scenes/required_paths.h"

namespace {

// KELVRA_TOOL supplies the command that runs kelvra-tool, and each test builds its command line by
// appending arguments to it.
const std::string kTool = KELVRA_TOOL;

// Builds a w x h image for path, as PCX when the path contains ".pcx" and as TGA otherwise; alpha
// matters only for TGA, where it picks 4 bytes per pixel instead of 3.
PackFile tinyImage(const std::string& path, int w, int h, bool alpha) {
  if (path.find(".pcx") != std::string::npos) {
    // Every pixel is palette index 1, and the 768-byte palette holds 256 RGB triples, all black to
    // start with.
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h, 1), palette(768, 0);
    // Bytes 3 to 5 are the triple for index 1, so the whole picture comes out a uniform grey of
    // 200 rather than black.
    palette[3] = palette[4] = palette[5] = 200;
    return {path, encodePcx(w, h, indices.data(), palette.data())};
  }
  const int bpp = alpha ? 4 : 3;
  // All-zero pixels; a 4 x 4 image with alpha takes 64 bytes.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * bpp, 0);
  return {path, encodeTga(w, h, bpp, px.data(), false)};
}

// Every required path as a 4 x 4 picture of the right kind, and a short MP3.
std::vector<PackFile> tinyArchive() {
  std::vector<PackFile> files;
  // The image kind follows the path's extension, and alpha-tested images get an alpha channel, so
  // the baseline archive draws no warnings.
  for (const RequiredImage& r : requiredImages()) files.push_back(tinyImage(r.path, 4, 4, r.alphaTested));
  files.push_back({kMusicPath, smallMp3()});
  return files;
}

void replace(std::vector<PackFile>& files, const PackFile& f) {
  // Replaces every entry with the same name; if no name matches, the list is left unchanged and
  // does not gain the file.
  for (auto& g : files)
    if (g.name == f.name) g = f;
}

void drop(std::vector<PackFile>& files, const std::string& name) {
  // Erase-remove idiom: removes every entry with that name, and a name that is not present changes
  // nothing.
  files.erase(std::remove_if(files.begin(), files.end(), [&](const PackFile& f) { return f.name == name; }),
              files.end());
}

RunResult checkFiles(const TempDir& t, const std::vector<PackFile>& files) {
  std::string error;
  // EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function that
  // returns a value; the check below still runs on whatever file exists.
  EXPECT_TRUE(writePack(files, t.file("art.dat"), &error)) << error;
  // The relative name art.dat only matches the file written above because the temp folder's path
  // is passed along with the command.
  return runCommand(kTool + " check art.dat", t.path());
}

TEST(CheckTest, ArchiveOfTinyPicturesIsPlayable) {
  TempDir t;
  std::string error;
  ASSERT_TRUE(writePack(tinyArchive(), t.file("art.dat"), &error)) << error;
  // Calls the checking library directly, without the tool, so its lists of errors and warnings can
  // be inspected.
  ArchiveCheck result = checkArchive(t.file("art.dat"));
  EXPECT_TRUE(result.playable());
  // The message after << is built only when the expectation fails, so front() is called only on a
  // non-empty list.
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
}

TEST(CheckTest, EachProblemIsNamedByItsPath) {
  struct Case {
    const char* what;
    // Edits a fresh tiny archive in place, introducing exactly one problem.
    std::function<void(std::vector<PackFile>&)> damage;
    // Expected exit status: 1 when the demo cannot play the archive, 0 when it can despite a
    // warning.
    int status;
    std::string line;  // expected on standard error
  };
  const Case cases[] = {
      {"a missing image", [](auto& f) { drop(f, "textures/tembrik/segundos.pcx"); }, 1,
       "error: textures/tembrik/segundos.pcx: missing"},
      {"a never-drawn image is still required", [](auto& f) { drop(f, "textures/plova/bannercillo.tga"); }, 1,
       "error: textures/plova/bannercillo.tga: missing"},
      {"a truncated TGA",
       [](auto& f) {
         PackFile p = tinyImage("textures/plova/mosca.tga", 4, 4, true);
         // Keeps the 18-byte TGA header and only 12 of the 64 pixel bytes that a 4 x 4 image with
         // alpha needs.
         p.bytes.resize(30);
         replace(f, p);
       },
       1, "error: textures/plova/mosca.tga: does not decode"},
      {"a PCX too short for its palette",
       [](auto& f) { replace(f, {"textures/greets/greet07.pcx", std::vector<uint8_t>(200, 0)}); }, 1,
       "error: textures/greets/greet07.pcx: does not decode"},
      {"a colour-mapped TGA",
       [](auto& f) {
         PackFile p = tinyImage("textures/intro/background.tga", 4, 4, false);
         // Byte 2 of a TGA header is the image type, and type 1 is the colour-mapped kind.
         p.bytes[2] = 1;
         replace(f, p);
       },
       1, "error: textures/intro/background.tga: does not decode"},
      {"no music", [](auto& f) { drop(f, kMusicPath); }, 1, "error: music/velmorade.mp3: missing"},
      {"music that is not MP3", [](auto& f) { replace(f, {kMusicPath, std::vector<uint8_t>(4000, 0x55)}); }, 1,
       "error: music/velmorade.mp3: does not decode"},
      {"no star image: the demo plays without stars", [](auto& f) { drop(f, "skybox/stars/stars.pcx"); }, 0,
       "warning: skybox/stars/stars.pcx: missing"},
      {"a linear-filtered image of 6 x 4",
       [](auto& f) { replace(f, tinyImage("textures/foldarez/hombre.pcx", 6, 4, false)); }, 0,
       "warning: textures/foldarez/hombre.pcx: 6 x 4 is drawn with linear filtering and no mipmaps"},
      {"an alpha-tested image without alpha",
       [](auto& f) { replace(f, tinyImage("textures/plova/mosca.tga", 4, 4, false)); }, 0,
       "warning: textures/plova/mosca.tga: has no alpha channel"},
  };
  // Each case starts from a new folder and a new archive, so one case's damage never carries into
  // the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    std::vector<PackFile> files = tinyArchive();
    c.damage(files);
    RunResult r = checkFiles(t, files);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Check reports only on standard error; standard output stays empty.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    // One problem, one line, then the verdict with its counts spelled right.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    // With status 1 the single problem is an error, otherwise a warning, and the verdict must name
    // that one count in the singular.
    EXPECT_NE(r.err.find(c.status ? "(1 error, no warnings)" : "(1 warning)"), std::string::npos) << r.err;
  }
}

TEST(CheckTest, NotAnArchiveOrNoFileIsAnError) {
  TempDir t;
  // The file opens with four bytes that are not the archive magic, so the message must quote the
  // magic it found.
  writeFile(t.file("junk.dat"), std::string("KCAP and then some bytes"));
  // A directory with an archive-like name, which must be refused as a directory.
  std::filesystem::create_directories(t.file("folder.dat"));
  // One line each on standard error, naming the file once, with the cause.
  const struct {
    std::string args, line;
  } cases[] = {
      {"junk.dat", "kelvra-tool check: junk.dat: not an archive: magic \"KCAP\", expected \"PACK\""},
      {"absent.dat", "kelvra-tool check: absent.dat: No such file or directory"},
      {"folder.dat", "kelvra-tool check: folder.dat: is a directory"},
      {"", "kelvra-tool check: data.dat: No such file or directory"},
  };
  // The empty case shows that check with no file name falls back to data.dat, which this folder
  // does not have.
  for (const auto& c : cases) {
    RunResult r = runCommand(kTool + " check " + c.args, t.path());
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    // rfind at position 0 tests that standard error starts with the expected line.
    EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << r.err;
    // Exactly one newline: that line and nothing after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// Oddities the demo's reader passes over leave the archive playable: check
// answers with that reader, and names them as warnings.
TEST(CheckTest, WhatTheDemosReaderPassesOverIsAWarning) {
  std::vector<uint8_t> bytes;
  std::string error;
  // buildPack gives the archive bytes in memory, so the header can be edited before the file is
  // written.
  ASSERT_TRUE(buildPack(tinyArchive(), &bytes, &error)) << error;
  // Writes v little-endian into bytes 8 to 11, the field these cases treat as the directory
  // length.
  auto setLength = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // Reads the same field back; byte 11 is cast first because shifting an int-promoted byte left by
  // 24 could reach the sign bit.
  const uint32_t length = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | static_cast<uint32_t>(bytes[11]) << 24;
  auto remainder = bytes;
  // 40 more bytes are counted and then appended as zeros, leaving 40 bytes past the last whole
  // 72-byte record.
  setLength(remainder, length + 40);
  remainder.resize(remainder.size() + 40, 0);
  auto unnamed = bytes;
  // 72 bytes make one whole record, so the length stays a multiple of 72 and only the missing NUL
  // is wrong.
  unnamed.resize(unnamed.size() + 72, 'z');  // a 64-byte name without its NUL
  setLength(unnamed, length + 72);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* warning;
  } cases[] = {
      {"directory length not a multiple of 72", remainder, "not a multiple of 72; the last 40 bytes are ignored"},
      {"a record whose name has no NUL", unnamed, "has no NUL in its 64-byte name; the demo never finds it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    writeFile(t.file("odd.dat"), c.bytes);
    const std::string path = t.file("odd.dat");
    // Points the demo's own reader at this file; path lives until the end of the iteration, so its
    // c_str() stays valid through openArchive.
    archiveFileName = path.c_str();
    EXPECT_EQ(openArchive(), 0);  // the demo plays it
    // Restores the default name so later code that uses the reader is not left pointing at this
    // temporary file.
    archiveFileName = "data.dat";
    RunResult r = runCommand(kTool + " check odd.dat", t.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: odd.dat: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    // The verdict still says playable and counts the single warning.
    EXPECT_NE(r.err.find("odd.dat: playable (1 warning)"), std::string::npos) << r.err;
  }
}

// mkdata's archive holds exactly what the demo loads, plays, and comes out
// the same on every run (the build made one before this test did).
TEST(CheckTest, MkdataArchiveIsPlayableCompleteAndReproducible) {
  TempDir t;
  // Builds a fresh archive in the temp folder rather than checking the build's copy.
  RunResult made = runCommand(kTool + " mkdata -o data.dat", t.path());
  ASSERT_EQ(made.status, 0) << made.err;
  RunResult r = runCommand(kTool + " check data.dat", t.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Exact match: no error or warning lines, only the verdict.
  EXPECT_EQ(r.err, "data.dat: playable (no warnings)\n");

  std::vector<PackEntryInfo> entries;
  std::string error;
  ASSERT_TRUE(readPackDirectory(t.file("data.dat"), &entries, &error)) << error;
  // loaded starts with the music path because requiredImages lists only images.
  std::set<std::string> stored, loaded = {kMusicPath};
  // insert reports false for a name already stored, which catches an entry stored twice.
  for (const auto& e : entries) EXPECT_TRUE(stored.insert(e.name).second) << "stored twice: " << e.name;
  for (const RequiredImage& i : requiredImages()) loaded.insert(i.path);
  // Equal sets mean nothing the demo loads is missing and nothing extra is stored.
  EXPECT_EQ(stored, loaded);
  // The byte-for-byte comparison runs only when the build's archive is present.
  if (std::filesystem::exists(KELVRA_TEST_DATA)) {
    EXPECT_TRUE(readFile(t.file("data.dat")) == readFile(KELVRA_TEST_DATA)) << "a second run made other bytes";
  }
}

}  // namespace
