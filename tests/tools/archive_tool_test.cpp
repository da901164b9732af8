// kelvra-tool pack, list and extract, run as a user would, on good input and
// on archives and folders made to escape or overwrite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

// The tool binary's path, from the build's KELVRA_TOOL definition.
const std::string kTool = KELVRA_TOOL;

// Writes v little-endian into the four bytes at `at`; the vector must already extend that far.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An archive whose single record has exactly these 64 name bytes.
std::vector<uint8_t> archiveWithRawName(const std::string& name64, uint32_t offset = 12, uint32_t size = 3) {
  // The layout built here: the 4-byte magic, then the directory's offset (15) and length (72),
  // then the data "abc" at 12. One 72-byte record follows at 15, holding 64 name bytes, the data
  // offset and the data size; the defaults point at "abc".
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

// Each list line ends with its size, so " 1000\n" finds the 1000-byte entry. Naming an entry after
// -C extracts only that entry.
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

// The refused pack must leave the 11-byte old archive untouched, and the refused extract must
// leave "keep me" in place. Each command succeeds once --force is added.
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

// Each case starts from a fresh folder with one ordinary file, so the refusal comes from the odd
// entry alone, and no archive may be left behind. The 64-byte name fails because a record holds 64
// name bytes, leaving 63 plus a NUL. (void)! discards symlink's result without an unused-result
// warning.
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

// Each name is padded with NULs to exactly 64 bytes: 10 + 54, 15 + 49 and 19 + 45. The error must
// be exactly one line, because the first newline has to be the last character.
TEST(ArchiveToolTest, ExtractRefusesNamesThatWouldLeaveTheFolder) {
  struct Case {
    const char* what;
    std::string name64;
  } cases[] = {
      {"parent folder", std::string("../escaped") + std::string(54, '\0')},
      {"deeper parent", std::string("a/../../escaped") + std::string(49, '\0')},
      {"absolute", std::string("/tmp/kelvra-escaped") + std::string(45, '\0')},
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

// out/sub is a link to another temporary folder, so extracting sub/file must fail rather than
// write through the link.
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

// Both list and extract run on each case. The empty and 5-byte files are too short for the 12-byte
// header, and the reversed magic is quoted back in the error. A directory at offset 12 with length
// 72 lies past the end of a 12-byte file.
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
      {"a folder", {}, "bad.dat: is a directory"},
  };
  for (const auto& c : cases) {
    TempDir t;
    if (std::string(c.what) == "a folder") fs::create_directories(t.file("bad.dat"));
    else writeFile(t.file("bad.dat"), c.bytes);
    for (const char* cmd : {" list bad.dat", " extract bad.dat -C out"}) {
      RunResult r = runCommand(kTool + cmd, t.path());
      EXPECT_EQ(r.status, 1) << c.what << cmd;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << cmd << ": " << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
  }
  // A missing archive also exits with 1.
  TempDir t;
  RunResult r = runCommand(kTool + " list missing.dat", t.path());
  EXPECT_EQ(r.status, 1);
}

// An archive of these records, each name exactly as given (up to 64 bytes,
// NUL-padded), each with its own bytes, and `extra` bytes of directory length
// that make no whole record.
std::vector<uint8_t> rawArchive(const std::vector<std::pair<std::string, std::string>>& records, uint32_t extra = 0) {
  // The header's directory fields are patched after the data are appended. The directory length
  // counts `extra` bytes that are never written, so with extra 5 the length is 72n + 5 and runs 5
  // bytes past the file's end.
  std::vector<uint8_t> b(12, 0);
  std::memcpy(b.data(), "PACK", 4);
  std::vector<uint32_t> offsets;
  for (const auto& r : records) {
    offsets.push_back(static_cast<uint32_t>(b.size()));
    b.insert(b.end(), r.second.begin(), r.second.end());
  }
  put32(b, 4, static_cast<uint32_t>(b.size()));
  put32(b, 8, static_cast<uint32_t>(72 * records.size() + extra));
  for (size_t i = 0; i < records.size(); ++i) {
    const size_t at = b.size();
    b.resize(at + 72, 0);
    std::memcpy(&b[at], records[i].first.data(), std::min<size_t>(64, records[i].first.size()));
    put32(b, at + 64, offsets[i]);
    put32(b, at + 68, static_cast<uint32_t>(records[i].second.size()));
  }
  return b;
}

// What the demo's reader passes over is a warning, and the tools take what it
// would read: whole records, the first of each name, named and inside the file.
TEST(ArchiveToolTest, OdditiesTheDemoPassesOverAreWarnings) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* warning;
    std::vector<std::string> listed;  // names, in order
  };
  auto outside = rawArchive({{"far", "abc"}, {"near", "xyz"}});
  // The directory starts 72 * 2 bytes before the end, and adding 64 reaches the first record's
  // offset field, which is rewritten to 5000, past the file.
  put32(outside, outside.size() - 72 * 2 + 64, 5000);  // "far" starts past the end
  // The listed names are the records that survive: those that fit whole, end in a NUL, lie inside
  // the file and are the first of their name.
  const Case cases[] = {
      {"directory length not a multiple of 72", rawArchive({{"a", "1"}}, 5), "not a multiple of 72", {"a"}},
      {"a record without a NUL", rawArchive({{std::string(64, 'z'), "1"}, {"b", "2"}}), "no NUL", {"b"}},
      {"an entry outside the file", outside, "lies outside the file", {"near"}},
      {"a name stored twice", rawArchive({{"a", "first"}, {"b", "2"}, {"a", "second"}}), "repeats the name a",
       {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    writeFile(t.file("odd.dat"), c.bytes);
    RunResult list = runCommand(kTool + " list odd.dat", t.path());
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.err.find(c.warning), std::string::npos) << list.err;
    std::vector<std::string> listed;
    // Each line's name is its text up to the first space.
    for (size_t at = 0; at < list.out.size(); at = list.out.find('\n', at) + 1)
      listed.push_back(list.out.substr(at, list.out.find(' ', at) - at));
    EXPECT_EQ(listed, c.listed) << list.out;
    RunResult extract = runCommand(kTool + " extract odd.dat -C out", t.path());
    EXPECT_EQ(extract.status, 0) << extract.err;
    EXPECT_NE(extract.err.find(c.warning), std::string::npos) << extract.err;
    size_t files = 0;
    // out may not exist when nothing is extracted, so the count then stays at zero.
    if (fs::exists(t.file("out")))
      for (const auto& e : fs::recursive_directory_iterator(t.file("out"))) files += e.is_regular_file();
    EXPECT_EQ(files, c.listed.size());
  }
  // Of a name stored twice, the first record is the one written.
  TempDir t;
  writeFile(t.file("twice.dat"), rawArchive({{"a", "first"}, {"a", "second"}}));
  ASSERT_EQ(runCommand(kTool + " extract twice.dat -C out", t.path()).status, 0);
  EXPECT_EQ(readFile(t.file("out/a")), std::vector<uint8_t>({'f', 'i', 'r', 's', 't'}));
}

// Refusals come before the first byte is written, and name the entry.
TEST(ArchiveToolTest, ExtractChecksEveryTargetBeforeWriting) {
  // Every case puts an acceptable "a" first and the refused entry later, so finding out/a
  // afterwards would mean writing began before all targets were checked. Each case also runs with
  // --force, which only the existing-file case may pass; that run's results are skipped.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> records;
    void (*prepare)(const TempDir& t);
    const char* says;
  } cases[] = {
      {"a name that is a file and a folder", {{"a", "1"}, {"f", "2"}, {"f/g.pcx", "3"}}, nullptr,
       "refusing f: it is a file and also the folder of f/g.pcx"},
      {"a name with an escape sequence", {{"a", "1"}, {"b\x1b[2J", "2"}}, nullptr,
       "control character \\x1b in name: b\\x1b[2J"},
      {"a name with a newline", {{"a", "1"}, {"b\nc", "2"}}, nullptr, "control character \\x0a"},
      {"a later target exists", {{"a", "1"}, {"z", "2"}},
       [](const TempDir& t) { writeFile(t.file("out/z"), std::string("keep")); }, "out/z exists (use --force"},
      {"a target is a folder", {{"a", "1"}, {"z", "2"}},
       [](const TempDir& t) { fs::create_directories(t.file("out/z")); }, "out/z: is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    fs::create_directories(t.file("out"));
    if (c.prepare) c.prepare(t);
    writeFile(t.file("x.dat"), rawArchive(c.records));
    for (const char* force : {"", " --force"}) {
      RunResult r = runCommand(kTool + " extract x.dat -C out" + force, t.path());
      if (*force && std::string(c.says).find("--force") != std::string::npos) continue;
      EXPECT_EQ(r.status, 1) << force;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(".tmp"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(t.file("out/a"))) << "written before the refusal";
    }
  }
}

// Control characters print as \x and two hex digits, and a backslash prints as two backslashes.
// The embedded newline therefore cannot split an entry into a forged second line: three entries
// give three newlines.
TEST(ArchiveToolTest, NamesArePrintedWithTheirControlCharactersEscaped) {
  TempDir t;
  writeFile(t.file("evil.dat"), rawArchive({{"clear\x1b[2J", "1"}, {"two\nfake 0 0", "2"}, {"back\\slash", "3"}}));
  RunResult r = runCommand(kTool + " list evil.dat", t.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
  for (const char* shown : {"clear\\x1b[2J ", "two\\x0afake 0 0 ", "back\\\\slash "})
    EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
  // Asking for such a name by itself: the refusal shows it escaped too.
  r = runCommand(kTool + " extract evil.dat -C out \"$(printf 'clear\\033[2J')\"", t.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("clear\\x1b[2J"), std::string::npos) << r.err;
}

TEST(ArchiveToolTest, PackNamesARefusedLinkByTheLink) {
  TempDir t;
  fs::create_directories(t.file("in/sub"));
  writeFile(t.file("target"), std::string("x"));
  ASSERT_EQ(symlink(t.file("target").c_str(), t.file("in/sub/link.pcx").c_str()), 0);
  RunResult r = runCommand(kTool + " pack in -o data.dat", t.path());
  EXPECT_EQ(r.status, 1);
  // The error names the link by its path inside the packed folder, not by where it points.
  EXPECT_NE(r.err.find("refusing symbolic link sub/link.pcx"), std::string::npos) << r.err;
}

TEST(ArchiveToolTest, HelpListsTheCommands) {
  RunResult r = runCommand(kTool + " --help");
  EXPECT_EQ(r.status, 0);
  for (const char* c : {"pack", "list", "extract", "mkdata"}) EXPECT_NE(r.out.find(c), std::string::npos) << c;
  // An unknown command exits with 2, apart from the 1 that failed operations return.
  EXPECT_EQ(runCommand(kTool + " frobnicate").status, 2);
}

}  // namespace
