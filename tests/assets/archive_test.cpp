// The archive reader on well-formed and damaged archives.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "assets/archive.h"
#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace {

// Writes little-endian: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Header + raw records, for archives no writer of ours would make.
std::vector<uint8_t> rawArchive(const char* magic, int32_t dirOffset, uint32_t dirLength,
                                const std::vector<std::vector<uint8_t>>& records, size_t padTo = 0) {
  // The 12-byte header holds the magic at 0, the directory offset at 4 and the directory length at
  // 8. Records follow straight after it, so a directory offset of 12 points at the first record.
  std::vector<uint8_t> b(12, 0);
  std::memcpy(b.data(), magic, 4);
  put32(b, 4, static_cast<uint32_t>(dirOffset));
  put32(b, 8, dirLength);
  for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
  // Padding only ever grows the file, filling with 0xAB. It lets a directory length that is not a
  // multiple of 72 still end inside the file.
  if (b.size() < padTo) b.resize(padTo, 0xAB);
  return b;
}

// Each record is 72 bytes: a 64-byte name field, the offset at 64 and the size at 68. Names longer
// than 64 bytes are cut. With nul false the rest of the field is filled with 'x', leaving no
// terminator; that only works for names shorter than 64 bytes.
std::vector<uint8_t> record(const std::string& name, uint32_t offset, uint32_t size, bool nul = true) {
  std::vector<uint8_t> r(72, 0);
  std::memcpy(r.data(), name.data(), std::min<size_t>(name.size(), 64));
  if (!nul) std::memset(r.data() + name.size(), 'x', 64 - name.size());
  put32(r, 64, offset);
  put32(r, 68, size);
  return r;
}

// Points the demo's archive at a file in a fresh temporary folder for each test. TearDown restores
// "data.dat", so the global never outlives the path string it points into.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("data.dat");
    archiveFileName = path.c_str();
  }
  void TearDown() override { archiveFileName = "data.dat"; }
  int open(const std::vector<uint8_t>& bytes) {
    writeFile(path, bytes);
    return openArchive();
  }
  int find(const char* name, uint32_t* off = nullptr, uint32_t* size = nullptr) {
    // Sentinel values, so a test can tell whether findArchiveEntry wrote its outputs on failure.
    uint32_t o = 0xDEAD, s = 0xBEEF;
    int r = findArchiveEntry(name, &o, &s);
    if (off) *off = o;
    if (size) *size = s;
    return r;
  }
  TempDir dir;
  std::string path;
};

TEST_F(ArchiveTest, LookupsOnAWellFormedArchive) {
  std::vector<uint8_t> bytes;
  std::string error;
  // The data starts right after the 12-byte header. The first rozud.pcx takes bytes 12 to 14, the
  // .bak takes byte 15, and the mp3 starts at 12 + 3 + 1 = 16.
  ASSERT_TRUE(buildPack({{"textures/intro/rozud.pcx", {1, 2, 3}},
                         {"textures/intro/rozud.pcx.bak", {4}},
                         {"music/velmorade.mp3", {5, 6, 7, 8, 9}},
                         {"textures/intro/rozud.pcx", {10, 11}}},
                        &bytes, &error));
  ASSERT_EQ(open(bytes), 0);
  EXPECT_EQ(archiveEntryCount, 4);
  struct Case {
    const char* path;
    int result;
    uint32_t offset, size;
  } cases[] = {
      {"textures/intro/rozud.pcx", 0, 12, 3},       // the first of two records with that name
      {"music/velmorade.mp3", 0, 16, 5},
      {"textures/intro/ROZUD.pcx", -2, 0, 0},       // case-sensitive
      {"textures/intro/rozud", -2, 0, 0},           // a prefix of a stored name
      {"textures/intro/rozud.pcx.bak.old", -2, 0, 0},  // a stored name is a prefix of the query
      {"textures\\intro\\rozud.pcx", -2, 0, 0},     // no separator normalisation
      {"", -2, 0, 0},
  };
  for (const auto& c : cases) {
    uint32_t off, size;
    // 0 means found and -2 means not found; on -2 both outputs must keep their sentinels.
    EXPECT_EQ(find(c.path, &off, &size), c.result) << c.path;
    if (c.result == 0) {
      EXPECT_EQ(off, c.offset) << c.path;
      EXPECT_EQ(size, c.size) << c.path;
    } else {
      EXPECT_EQ(off, 0xDEADu) << "outputs untouched: " << c.path;
      EXPECT_EQ(size, 0xBEEFu) << "outputs untouched: " << c.path;
    }
  }
}

TEST_F(ArchiveTest, OpenResults) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
    int32_t count;
    const char* cause;  // in assetFailure() after a failed open
  } cases[] = {
      {"empty directory", rawArchive("PACK", 12, 0, {}), 0, 0, ""},
      {"remainder of the directory length is ignored", rawArchive("PACK", 12, 72 + 71, {record("a", 0, 1)}, 12 + 143),
       0, 1, ""},
      {"magic reversed", rawArchive("KCAP", 12, 0, {}), -2, 0, "not an archive: magic \"KCAP\", expected \"PACK\""},
      {"magic in lower case", rawArchive("pack", 12, 0, {}), -2, 0, "magic \"pack\""},
      {"empty file", {}, -2, 0, "shorter than its 12-byte header"},
      {"shorter than the header", {'P', 'A', 'C', 'K', 12, 0}, -2, 0, "shorter than its 12-byte header"},
      {"directory past the end", rawArchive("PACK", 12, 144, {record("a", 0, 1)}), -2, 0, "directory lies outside"},
      {"directory offset past the end", rawArchive("PACK", 4000, 72, {record("a", 0, 1)}), -2, 0, "outside"},
      {"negative directory offset", rawArchive("PACK", -8, 72, {record("a", 0, 1)}), -2, 0, "outside"},
      {"directory length far larger than the file", rawArchive("PACK", 12, 0xFFFFFFF0u, {record("a", 0, 1)}), -2, 0,
       "outside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before every case, so a message left by an earlier case cannot satisfy this one.
    clearAssetFailure();
    EXPECT_EQ(open(c.bytes), c.result);
    if (c.result == 0) {
      EXPECT_EQ(archiveEntryCount, c.count);
    }
    // A failure message starts with the archive path and ": ". After a successful open that prefix
    // must not appear anywhere.
    EXPECT_EQ(std::string(assetFailure()).find(path + ": "), c.result == 0 ? std::string::npos : 0u) << assetFailure();
    // An empty cause is found at position 0 in any string, so success rows add no check here.
    EXPECT_NE(std::string(assetFailure()).find(c.cause), std::string::npos) << assetFailure();
  }
}

// -1 means the file could not be opened, including when the path is a folder; -2 means a bad
// archive. Clearing archiveDirectory shows lookups return -1 with no directory. It is restored
// afterwards so later lookups in this test see the real one.
TEST_F(ArchiveTest, MissingFileFolderAndNoDirectory) {
  EXPECT_EQ(openArchive(), -1);
  EXPECT_EQ(std::string(assetFailure()), path + ": No such file or directory");
  // A folder opens as a file would, but is not one.
  std::filesystem::create_directories(path);
  EXPECT_EQ(openArchive(), -1);
  EXPECT_EQ(std::string(assetFailure()), path + ": is a directory");
  // Without a directory there is nothing to search, whatever ran before.
  ArchiveEntry* const saved = archiveDirectory;
  archiveDirectory = nullptr;
  EXPECT_EQ(find("x"), -1);
  archiveDirectory = saved;
}

// Five 72-byte records give a 372-byte file. "past-end" covers 370 to 373 and runs out of the
// file. "huge" would wrap in 32-bit arithmetic, because 12 + 0xFFFFFFFF is 11. "to-the-end" ends
// exactly at 372.
TEST_F(ArchiveTest, DamagedRecordsAreNeverFound) {
  const uint32_t fileSize = 12 + 5 * 72;
  auto bytes = rawArchive("PACK", 12, 5 * 72,
                          {record("no-nul", 0, 4, false), record("past-end", fileSize - 2, 4),
                           record("huge", 12, 0xFFFFFFFFu), record("fine", 12, 8),
                           record("to-the-end", fileSize - 4, 4)});
  ASSERT_EQ(open(bytes), 0);
  // "no-nul" plus 58 'x' fills all 64 bytes of the field. Even this exact spelling is not found,
  // so an unterminated name never matches.
  std::string unterminated = "no-nul" + std::string(58, 'x');
  EXPECT_EQ(find(unterminated.c_str()), -2);
  EXPECT_EQ(find("no-nul"), -2);
  EXPECT_EQ(find("past-end"), -2);
  EXPECT_EQ(find("huge"), -2);
  uint32_t off, size;
  EXPECT_EQ(find("fine", &off, &size), 0);
  EXPECT_EQ(off, 12u);
  EXPECT_EQ(size, 8u);
  // Its last byte is the file's last byte: inside.
  EXPECT_EQ(find("to-the-end", &off, &size), 0);
  EXPECT_EQ(off, fileSize - 4);
}

}  // namespace
