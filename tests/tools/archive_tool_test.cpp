// kelvra-tool pack, list and extract, run as a user would, on good input and
// on archives and folders made to escape or overwrite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = KELVRA_TOOL;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An archive whose single record has exactly these 64 name bytes.
std::vector<uint8_t> archiveWithRawName(const std::string& name64, uint32_t offset = 12, uint32_t size = 3) {
  std::vector<uint8_t> b(12 + 3 + 72, 0);
  std::memcpy(b.data(), "PACK", 4);
  put32(b, 4, 15);
  put32(b, 8, 72);
  b[12] = 'a', b[13] = 'b', b[14] = 'c';
  std::memcpy(&b[15], name64.data(), std::min<size_t>(64, name64.size()));
  put32(b, 15 + 64, offset);
  put32(b, 15 + 68, size);
  return b;
}

TEST(ArchiveToolTest, PackListAndExtractRoundTrip) {
  TempDir t;
  fs::create_directories(t.file("in/textures/intro"));
  fs::create_directories(t.file("in/music"));
  writeFile(t.file("in/textures/intro/rozud.pcx"), std::string("pcx bytes"));
  writeFile(t.file("in/music/velmorade.mp3"), std::string(1000, 'm'));
  RunResult r = runCommand(kTool + " pack in -o data.dat", t.path());
  ASSERT_EQ(r.status, 0) << r.err;
  r = runCommand(kTool + " list data.dat", t.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("music/velmorade.mp3"), std::string::npos);
  EXPECT_NE(r.out.find("textures/intro/rozud.pcx"), std::string::npos);
  EXPECT_NE(r.out.find(" 1000\n"), std::string::npos);  // the size column
  r = runCommand(kTool + " extract data.dat -C out", t.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(t.file("out/textures/intro/rozud.pcx")), readFile(t.file("in/textures/intro/rozud.pcx")));
  EXPECT_EQ(readFile(t.file("out/music/velmorade.mp3")).size(), 1000u);
  r = runCommand(kTool + " extract data.dat -C only music/velmorade.mp3", t.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(t.file("only/music/velmorade.mp3")));
  EXPECT_FALSE(fs::exists(t.file("only/textures")));
}

TEST(ArchiveToolTest, ExistingFilesNeedForce) {
  TempDir t;
  fs::create_directories(t.file("in"));
  writeFile(t.file("in/a"), std::string("new"));
  writeFile(t.file("data.dat"), std::string("old archive"));
  RunResult r = runCommand(kTool + " pack in -o data.dat", t.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(t.file("data.dat")).size(), 11u);
  ASSERT_EQ(runCommand(kTool + " pack in -o data.dat --force", t.path()).status, 0);
  fs::create_directories(t.file("out"));
  writeFile(t.file("out/a"), std::string("keep me"));
  r = runCommand(kTool + " extract data.dat -C out", t.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readFile(t.file("out/a")), std::vector<uint8_t>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  ASSERT_EQ(runCommand(kTool + " extract data.dat -C out --force", t.path()).status, 0);
  EXPECT_EQ(readFile(t.file("out/a")), std::vector<uint8_t>({'n', 'e', 'w'}));
}

TEST(ArchiveToolTest, PackRefusesWhatCannotBeStoredSafely) {
  struct Case {
    const char* what;
    void (*make)(const std::string& in);
    const char* reason;
  } cases[] = {
      {"name longer than 63 bytes",
       [](const std::string& in) { writeFile(in + "/" + std::string(64, 'n'), std::string("x")); }, "63"},
      {"symbolic link to a file outside",
       [](const std::string& in) { (void)!symlink("/etc/passwd", (in + "/link").c_str()); }, "symbolic link"},
      {"symbolic link to a folder",
       [](const std::string& in) { (void)!symlink("/etc", (in + "/dir").c_str()); }, "symbolic link"},
  };
  for (const auto& c : cases) {
    TempDir t;
    fs::create_directories(t.file("in"));
    writeFile(t.file("in/ok"), std::string("x"));
    c.make(t.file("in"));
    RunResult r = runCommand(kTool + " pack in -o data.dat", t.path());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.what << ": " << r.err;
    EXPECT_FALSE(fs::exists(t.file("data.dat"))) << c.what;
  }
}

TEST(ArchiveToolTest, ExtractRefusesNamesThatWouldLeaveTheFolder) {
  struct Case {
    const char* what;
    std::string name64;
  } cases[] = {
      {"parent folder", std::string("../escaped") + std::string(54, '\0')},
      {"deeper parent", std::string("a/../../escaped") + std::string(49, '\0')},
      {"absolute", std::string("/tmp/kelvra-escaped") + std::string(45, '\0')},
      {"no NUL in 64 bytes", std::string(64, 'z')},
  };
  for (const auto& c : cases) {
    TempDir t;
    writeFile(t.file("evil.dat"), archiveWithRawName(c.name64));
    RunResult r = runCommand(kTool + " extract evil.dat -C out", t.path());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_FALSE(r.err.empty()) << c.what;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_FALSE(fs::exists(t.file("escaped"))) << c.what;
    EXPECT_FALSE(fs::exists("/tmp/kelvra-escaped")) << c.what;
  }
}

TEST(ArchiveToolTest, ExtractDoesNotFollowASymlinkedFolderOut) {
  TempDir t, outside;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(buildPack({{"sub/file", {1, 2, 3}}}, &bytes, &error));
  writeFile(t.file("a.dat"), bytes);
  fs::create_directories(t.file("out"));
  ASSERT_EQ(symlink(outside.path().c_str(), t.file("out/sub").c_str()), 0);
  RunResult r = runCommand(kTool + " extract a.dat -C out", t.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(outside.file("file")));
}

TEST(ArchiveToolTest, BadArchivesGetOneLineErrors) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"empty", {}, "header"},
      {"short", {'P', 'A', 'C', 'K', 0}, "header"},
      {"reversed magic", {'K', 'C', 'A', 'P', 12, 0, 0, 0, 0, 0, 0, 0}, "KCAP"},
      {"directory past the end", {'P', 'A', 'C', 'K', 12, 0, 0, 0, 72, 0, 0, 0}, "outside"},
      {"directory length not a multiple of 72", {'P', 'A', 'C', 'K', 12, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5},
       "multiple of 72"},
      {"entry outside the file", archiveWithRawName(std::string("a") + std::string(63, '\0'), 12, 5000), "outside"},
  };
  for (const auto& c : cases) {
    TempDir t;
    writeFile(t.file("bad.dat"), c.bytes);
    for (const char* cmd : {" list bad.dat", " extract bad.dat -C out"}) {
      RunResult r = runCommand(kTool + cmd, t.path());
      EXPECT_EQ(r.status, 1) << c.what << cmd;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << cmd << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
  }
  TempDir t;
  RunResult r = runCommand(kTool + " list missing.dat", t.path());
  EXPECT_EQ(r.status, 1);
}

TEST(ArchiveToolTest, HelpListsTheCommands) {
  RunResult r = runCommand(kTool + " --help");
  EXPECT_EQ(r.status, 0);
  for (const char* c : {"pack", "list", "extract", "mkdata"}) EXPECT_NE(r.out.find(c), std::string::npos) << c;
  EXPECT_EQ(runCommand(kTool + " frobnicate").status, 2);
}

}  // namespace
