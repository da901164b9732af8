// kelvra-tool's command-line contract, the same for every command: a wrong
// command line exits 2 at once with nothing done, help comes both ways,
// "-o -" puts the data and only the data on standard output, an existing
// output is never replaced without --force, and a failure leaves nothing
// behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "tests/support/test_support.h"
#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

// env -u removes these display variables, so every command runs with no display named in its
// environment.
const std::string kTool = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(KELVRA_TOOL);
// Every command the tool has; the help and usage tests loop over all of them.
const char* const kCommands[] = {"bench", "capture", "check",  "decode", "extract",   "list",
                                 "mkdata", "pack",   "render", "storyboard", "trace"};
// Checking arguments is instant; this leaves room for a loaded machine
// while catching any command that loads the demo or plays it first.
constexpr double kQuick = 1.0;

// A 2 x 2 uncompressed true-colour TGA.
std::vector<uint8_t> tinyTga() {
  // An 18-byte header, zero except where set below.
  std::vector<uint8_t> b(18, 0);
  // TGA image type 2 is uncompressed true colour.
  b[2] = 2;
  // Width at byte 12 and height at byte 14 are little-endian with their high bytes left 0, so both
  // are 2; byte 16 gives 24 bits per pixel.
  b[12] = 2, b[14] = 2, b[16] = 24;
  // Four 3-byte pixels follow, differing only in their first byte: 0, 40, 80 and 120.
  for (int i = 0; i < 4; ++i) b.insert(b.end(), {uint8_t(40 * i), 80, 160});
  return b;
}

std::set<std::string> listing(const std::string& dir) {
  std::set<std::string> names;
  // Recursive, so entries inside subfolders count too; each name is a full path, and comparing two
  // sets catches any entry added or removed.
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(e.path().string());
  return names;
}

// True only when the bytes start with the eight-byte PNG signature.
bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// A folder with an archive, a picture, a folder to pack, and one existing
// output of every kind.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests run on a copy, so a command that writes data.dat cannot change the shared demo
    // archive.
    fs::copy_file(demoArchive(), dir_.file("data.dat"));
    writeFile(dir_.file("pic.tga"), tinyTga());
    fs::create_directories(dir_.file("in"));
    writeFile(dir_.file("in/pic.tga"), tinyTga());
    // Each holds the same seven bytes, so later checks can tell whether anything replaced them.
    for (const char* name : {"taken.png", "taken.mp4", "taken.txt", "taken.dat"})
      writeFile(dir_.file(name), std::string("keep me"));
    fs::create_directories(dir_.file("full"));
    // A directory with a .png name, so writing a picture to it must be refused.
    fs::create_directories(dir_.file("folder.png"));
    writeFile(dir_.file("full/pic.tga"), std::string("keep me"));
    // Its middle entry collides with full/pic.tga.
    std::vector<uint8_t> bytes;
    std::string error;
    // Entries in this order; the middle one, pic.tga, collides with full/pic.tga, so a refusal
    // falls between an entry before it and one after it.
    ASSERT_TRUE(buildPack({{"a.txt", {'a'}}, {"pic.tga", {'b'}}, {"z.txt", {'z'}}}, &bytes, &error)) << error;
    writeFile(dir_.file("three.dat"), bytes);
  }
  // Every run is given the test's folder, so relative names in args refer to the files set up
  // above.
  RunResult tool(const std::string& args) { return runCommand(kTool + " " + args, dir_.path(), {}, 300); }
  // Keeps only standard output, where help is printed.
  std::string helpOf(const std::string& command) { return tool(command + " --help").out; }

  TempDir dir_;
};

TEST_F(CommandLineTest, HelpComesEveryWayAndFitsTheTerminal) {
  RunResult overview = tool("--help");
  ASSERT_EQ(overview.status, 0);
  // -h, help and --help must all print the same overview.
  EXPECT_EQ(tool("-h").out, overview.out);
  EXPECT_EQ(tool("help").out, overview.out);
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    // The overview lists each command on its own line, indented two spaces and followed by a
    // space.
    EXPECT_NE(overview.out.find(std::string("\n  ") + command + " "), std::string::npos);
    const RunResult help = tool(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Each command's help begins with its usage line.
    EXPECT_EQ(help.out.rfind(std::string("usage: kelvra-tool ") + command + " ", 0), 0u) << help.out;
    for (const std::string& way : {std::string(command) + " -h", "help " + std::string(command),
                                   std::string(command) + " --data x.dat --help"}) {
      const RunResult again = tool(way);
      EXPECT_EQ(again.status, 0) << way;
      EXPECT_EQ(again.out, help.out) << way;
    }
    std::istringstream lines(help.out);
    // No help line may be wider than 80 columns.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  }
  RunResult version = tool("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("kelvra-tool ", 0), 0u);
}

TEST_F(CommandLineTest, UsageErrorsExitTwoAtOnceWithNothingDone) {
  const struct {
    std::string args, message;
  } cases[] = {
      // The program itself.
      {"", "no command given"},
      {"frobnicate", "unknown command 'frobnicate'"},
      {"help frobnicate", "unknown command 'frobnicate'"},
      {"--bogus", "unknown option --bogus"},
      // Options, values and arguments of each command.
      {"mkdata --bogus", "unknown option --bogus"},
      {"mkdata extra", "unexpected argument 'extra'"},
      {"mkdata -o", "--output needs a value"},
      {"mkdata --force=yes", "--force takes no value"},
      {"pack", "DIR is missing"},
      {"pack in", "--output FILE is required"},
      {"pack in -o --force", "--output needs a value"},
      {"list a.dat b.dat", "unexpected argument 'b.dat'"},
      {"extract data.dat", "--directory DIR is required"},
      {"check a.dat b.dat", "unexpected argument 'b.dat'"},
      {"decode pic.tga", "--output OUT.png is required"},
      {"decode pic.tga -o pic.jpg", "'pic.jpg': this command writes PNG"},
      {"decode -o out.png", "SOURCE is missing"},
      {"render -o x.png", "give --scene and --time, or --at"},
      {"render --scene garden --time 1 --at 3 -o x.png", "--at goes without --scene and --time"},
      {"render --scene garden --time 1 --fps 30 -o x.png", "--fps and --size go with --at"},
      {"render --scene 6 --time 1 -o x.png", "'6' is not a scene"},
      {"render --scene gardens --time 1 -o x.png", "'gardens' is not a scene"},
      {"render --scene 0 --time 0x10 -o x.png", "'0x10' is not a time"},
      {"render --at 99:99 -o x.png", "'99:99' is not a time"},
      {"render --at 2:42 -o x.png", "--at 2:42 is after the demo's end"},
      {"render --at -1 -o x.png", "'-1' is negative"},
      {"render --at 1e2 -o x.png", "'1e2' is not a time"},
      {"render --at 3 --fps 30fps -o x.png", "'30fps' is not a frame rate"},
      {"render --at 3 -o x.gif", "'x.gif': this command writes PNG"},
      {"trace --scene 0 --time 1s", "'1s' is not a time"},
      {"trace --scene 0 --time ' 1'", "' 1' is not a time"},
      {"trace --time 1", "--scene SCENE is required"},
      {"storyboard -o s.png --every 0", "'0' must be more than zero"},
      {"storyboard -o s.png --every 0.2", "--every wants at least 0.5 seconds"},
      {"storyboard -o s.png --fps 0", "'0' is outside 1 to 1000 frames per second"},
      {"storyboard -o s.xyz", "'s.xyz': this command writes PNG"},
      {"capture", "give --output FILE, --frames DIR, --hashes FILE or --null"},
      {"capture -o a.mp4 --hashes h.txt", "--hashes goes with --frames DIR or alone"},
      {"capture --hashes h.csv", "'h.csv': this command writes a text file"},
      {"capture -o a.mp4 --frames d", "different outputs; give one"},
      {"capture -o a.xyz", "'a.xyz': this command writes a video"},
      {"capture -o - --end 1", "cannot write to standard output"},
      {"capture -o a.mp4 --end 1:05x", "'1:05x' is not a time"},
      {"capture -o a.mp4 --end -1", "'-1' is negative"},
      {"capture -o a.mp4 --end 0", "'0' must be more than zero"},
      {"capture -o a.mp4 --end 1s", "'1s' is not a time"},
      {"capture -o a.mp4 --end 3:00", "--end 3:00 is after the demo's end (2:41"},
      {"capture -o a.mp4 --fps 30fps", "'30fps' is not a frame rate"},
      {"capture -o a.mp4 --fps 30000/0", "'30000/0' divides by zero"},
      {"capture -o a.mp4 --fps 1001", "outside 1 to 1000 frames per second"},
      {"capture --frames d --pick 1,x", "--pick: 'x' is not a whole number"},
      {"capture -o a.mp4 --pick 3", "--pick goes with --frames DIR"},
      {"bench --frames 1", "'1' is outside 2 to 100000"},
      {"bench --frames 0x10", "'0x10' is not a whole number"},
      {"bench --size 12x3", "--size wants 16x16 to 8192x8192"},
      {"bench --frames 10.5", "'10.5' is not a whole number"},
  };
  // A snapshot of every path, so the test can show that no case created or removed anything.
  const std::set<std::string> before = listing(dir_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = tool(c.args);
    EXPECT_EQ(r.status, 2);
    // Rejecting arguments must take under kQuick seconds, which fails any command that loads or
    // plays the demo first.
    EXPECT_LT(r.seconds, kQuick);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The usage line shown is the one --help starts with.
    std::istringstream words(c.args);
    std::string command;
    // The first word of args; for "" it stays empty, and "--bogus", "frobnicate" and "help" are
    // not in kCommands, so those cases check only the program's own message.
    words >> command;
    if (std::find(std::begin(kCommands), std::end(kCommands), command) != std::end(kCommands)) {
      const std::string help = helpOf(command);
      // The usage is help up to and including the newline before the first blank line; if help had
      // no blank line, npos + 1 would wrap to 0 and usage would be empty.
      const std::string usage = help.substr(0, help.find("\n\n") + 1);
      // Preceded by a newline: the usage follows the error line and is not at the start of
      // standard error.
      EXPECT_NE(r.err.find("\n" + usage), std::string::npos) << r.err << "\nwanted:\n" << usage;
      // An error from a known command starts with the tool's name and that command's.
      EXPECT_EQ(r.err.rfind("kelvra-tool " + command + ": ", 0), 0u) << r.err;
    }
  }
  EXPECT_EQ(listing(dir_.path()), before);
}

TEST_F(CommandLineTest, OutputsAndArchivesAreCheckedBeforeAnyWork) {
  const struct {
    std::string args, message;
  } cases[] = {
      // The overwrite rule, for every command that writes a file.
      {"mkdata -o taken.dat", "taken.dat exists (use --force to replace it)"},
      {"pack in -o taken.dat", "taken.dat exists (use --force"},
      {"extract three.dat -C full", "full/pic.tga exists (use --force"},
      {"decode pic.tga -o taken.png", "taken.png exists (use --force"},
      {"render --scene 0 --time 1 -o taken.png", "taken.png exists (use --force"},
      {"render --at 1:05 -o taken.png", "taken.png exists (use --force"},
      {"trace --scene 0 --time 1 -o taken.txt", "taken.txt exists (use --force"},
      {"storyboard -o taken.png", "taken.png exists (use --force"},
      {"capture -o taken.mp4", "taken.mp4 exists (use --force"},
      {"capture --frames full", "full is not empty (use --force"},
      // Folders that are not there.
      {"render --at 1:05 -o nodir/f.png", "nodir"},
      {"storyboard -o nodir/f.png", "nodir"},
      {"capture -o nodir/a.mp4", "nodir"},
      {"capture --frames nodir/frames", "nodir"},
      {"decode pic.tga -o folder.png", "it is a folder"},
      // Archives that cannot be played.
      {"render --at 3 -o x.png --data missing.dat", "missing.dat"},
      {"trace --scene 0 --time 1 --data pic.tga", "pic.tga: not an archive"},
      {"storyboard -o s.png --data in", "in"},
      {"capture -o a.mp4 --data missing.dat", "missing.dat"},
      {"capture --null --data missing.dat", "missing.dat"},
      {"bench --data missing.dat", "missing.dat"},
  };
  const std::set<std::string> before = listing(dir_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const RunResult r = tool(c.args);
    // Exit 1, not 2: these command lines are valid, but an output, a folder or an archive is
    // refused when the command runs.
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.seconds, kQuick);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A single line, with no usage after it, unlike a usage error.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_EQ(listing(dir_.path()), before);
  // Each protected file must still hold its original seven bytes.
  for (const char* name : {"taken.png", "taken.mp4", "taken.txt", "taken.dat", "full/pic.tga"})
    EXPECT_EQ(readFile(dir_.file(name)), std::vector<uint8_t>({'k', 'e', 'e', 'p', ' ', 'm', 'e'})) << name;
}

TEST_F(CommandLineTest, ForceReplacesAndLeavesNoTemporaryFiles) {
  // Four forced writes over outputs from SetUp; the last uses the short form -f.
  for (const char* args : {"pack in -o taken.dat --force", "decode pic.tga -o taken.png --force",
                                  "extract three.dat -C full --force pic.tga", "trace --scene 0 --time 1 -o taken.txt -f"}) {
    SCOPED_TRACE(args);
    const RunResult r = tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // 'P' is the first byte of the PACK magic, so the packed archive replaced "keep me".
  EXPECT_EQ(readFile(dir_.file("taken.dat"))[0], 'P');
  // The pic.tga entry's single byte 'b' replaced what full/pic.tga held.
  EXPECT_EQ(readFile(dir_.file("full/pic.tga")), std::vector<uint8_t>({'b'}));
  const std::vector<uint8_t> png = readFile(dir_.file("taken.png"));
  EXPECT_TRUE(isPng(std::string(png.begin(), png.end())));
  // A size other than 7 shows that the trace replaced "keep me".
  EXPECT_NE(readFile(dir_.file("taken.txt")).size(), 7u);
  // No path in the folder may contain ".tmp" after a forced write.
  for (const auto& name : listing(dir_.path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(CommandLineTest, DashWritesTheDataAndOnlyTheDataToStandardOutput) {
  // Compared at the end: writing to "-" must not create a file named "-" or anything else.
  const std::set<std::string> before = listing(dir_.path());
  const RunResult decoded = tool("decode pic.tga -o -");
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_TRUE(isPng(decoded.out));
  // The summary goes to standard error, so standard output holds only the PNG.
  EXPECT_NE(decoded.err.find("standard output: 2 x 2 RGB"), std::string::npos) << decoded.err;

  const RunResult rendered = tool("render --scene title --time 0.5 -o -");
  EXPECT_EQ(rendered.status, 0) << rendered.err;
  EXPECT_TRUE(isPng(rendered.out));

  const RunResult traced = tool("trace --scene 0 --time 0.5 -o -");
  EXPECT_EQ(traced.status, 0) << traced.err;
  // Same output as trace without -o, so trace writes to standard output by default.
  EXPECT_EQ(traced.out, tool("trace --scene 0 --time 0.5").out);
  EXPECT_EQ(traced.out.rfind("gl", 0), 0u) << traced.out.substr(0, 200);

  const RunResult packed = tool("pack in -o -");
  EXPECT_EQ(packed.status, 0) << packed.err;
  EXPECT_EQ(packed.out.rfind("PACK", 0), 0u);
  // in holds one file, pic.tga, so the summary counts 1.
  EXPECT_NE(packed.err.find("standard output: 1 files"), std::string::npos) << packed.err;
  EXPECT_EQ(listing(dir_.path()), before);
}

TEST_F(CommandLineTest, FailuresAreReportedAndLeaveNothingBehind) {
  // A write error on standard output is an error, not a quiet success.
  const RunResult full = tool("list data.dat > /dev/full");
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write to standard output"), std::string::npos) << full.err;

  // An image that does not decode leaves no output file.
  writeFile(dir_.file("bad.tga"), std::string("not a picture at all, not even close"));
  const RunResult bad = tool("decode bad.tga -o out.png");
  EXPECT_EQ(bad.status, 1);
  // The failed decode must not leave even a partial out.png.
  EXPECT_FALSE(fs::exists(dir_.file("out.png")));

  // A refused extract writes none of its entries, not just the ones after
  // the refusal.
  const RunResult refused = tool("extract three.dat -C full");
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(fs::exists(dir_.file("full/a.txt")));
  EXPECT_FALSE(fs::exists(dir_.file("full/z.txt")));

  for (const auto& name : listing(dir_.path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(CommandLineTest, AFileNamedLikeAnOptionStaysAFileName) {
  // capture needs ffmpeg; without it the test is skipped rather than failed.
  if (runCommand("sh -c 'command -v ffmpeg'").status != 0) GTEST_SKIP() << "ffmpeg is not installed";
  // "-y.mp4" follows -o, so it is taken as the output's name even though it starts with a dash.
  const RunResult r = tool("capture --end 0.2 -o -y.mp4");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(fs::file_size(dir_.file("-y.mp4")), 0u);
  // Only the video was added: no intermediate files are left.
  size_t added = 0;
  // Counts paths containing "y.mp4"; exactly one means the video itself and no other file.
  for (const auto& name : listing(dir_.path())) added += name.find("y.mp4") != std::string::npos;
  EXPECT_EQ(added, 1u);
}

}  // namespace
