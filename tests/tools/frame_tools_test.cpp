// kelvra-tool trace and render, run as a user would, without a display: the
// fixed trace format, only the frame's own calls, and rendered frames that
// match what the trace says was drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/test_support.h"
#include "art/art.h"
#include "tools/lib/pack.h"
#include "tools/lib/png.h"

namespace fs = std::filesystem;

namespace {

// No display and no driver named: the tools must pick the offscreen one.
const std::string kTool = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(KELVRA_TOOL);

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A folder holding data.dat with every picture the scenes load.
class FrameToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    files_ = generateArt();
    ASSERT_TRUE(writePack(files_, dir_.file("data.dat"), &error)) << error;
    for (const auto& f : files_) paths_.insert(f.name);
  }
  RunResult tool(const std::string& args) { return runCommand(kTool + " " + args, dir_.path()); }

  TempDir dir_;
  std::vector<PackFile> files_;
  std::set<std::string> paths_;
};

TEST_F(FrameToolsTest, BadArgumentsAndArchivesAreReportedOnStandardError) {
  writeFile(dir_.file("junk.dat"), std::string("not an archive at all"));
  struct Case {
    std::string args;
    int status;  // 2: the command line; 1: the files it names
    std::string message;
  };
  const Case cases[] = {
      {"trace", 2, "--scene SCENE is required"},
      {"trace --scene 0", 2, "--time T is required"},
      {"trace --scene 6 --time 1", 2, "'6' is not a scene (0 to 5, or title, garden"},
      {"trace --scene -1 --time 1", 2, "'-1' is not a scene"},
      {"trace --scene 01 --time 1", 2, "'01' is not a scene"},
      {"trace --scene 0 --time soon", 2, "--time: 'soon' is not a time"},
      {"trace --scene 0 --time nan", 2, "'nan' is not a time"},
      {"trace --scene 0 --time 1e99", 2, "'1e99' is not a time"},
      {"trace --scene 0 --time 1 --frames 3", 2, "unknown option --frames"},
      {"trace --scene 0 --time 1 -o x.png", 2, "'x.png': this command writes a text trace"},
      {"trace --scene 0 --time 1 --data missing.dat", 1, "missing.dat: No such file or directory"},
      {"trace --scene 0 --time 1 --data junk.dat", 1, "junk.dat: not an archive"},
      {"render --scene 0 --time 1", 2, "--output OUT.png is required"},
      {"render --scene 9 --time 1 -o x.png", 2, "'9' is not a scene"},
      {"render --scene 0 --time 1 -o x.png --data missing.dat", 1, "missing.dat: No such file or directory"},
      {"render --scene 0 --time 1 -o no/such/folder/x.png", 1, "no/such/folder/x.png"},
  };
  for (const Case& c : cases) {
    RunResult r = tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_.file("x.png")));
}

TEST_F(FrameToolsTest, TracePrintsOnlyTheFramesCallsInTheFixedFormat) {
  // name(args) with an optional label; arguments are enum names (or masks of
  // them), numbers as %.9g prints them, arrays in braces, or pointers.
  const std::regex line(R"(^(glu?[A-Z][A-Za-z0-9]*)\((.*)\)(  # (\S.*))?$)");
  const std::regex arg(R"(^(GL_[A-Z0-9_]+( \| GL_[A-Z0-9_]+)*|-?(inf|nan|[0-9.]+(e[-+][0-9]+)?)|\{[^{}]*\}|ptr|NULL)$)");
  for (int scene = 0; scene < 6; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const std::string args = "trace --scene " + std::to_string(scene) + " --time 12";
    RunResult r = tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = splitLines(r.out);
    ASSERT_FALSE(lines.empty());
    // Every frame clears first and ends with its flush.
    EXPECT_EQ(lines.back(), "glFlush()");
    for (const auto& l : lines) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(l, m, line)) << l;
      const std::string name = m[1], label = m[4];
      // Textures are made by start callbacks, projections loaded there too.
      EXPECT_TRUE(name != "glGenTextures" && name != "glTexImage2D" && name != "gluBuild2DMipmaps" &&
                  name != "gluPerspective")
          << l;
      if (name == "glBindTexture") {
        EXPECT_EQ(paths_.count(label), 1u) << l;
      } else {
        EXPECT_FALSE(m[3].matched) << l;
      }
      // Split the arguments outside braces.
      std::string inner = m[2];
      int depth = 0;
      std::string current;
      std::vector<std::string> parts;
      for (size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (depth == 0 && inner.compare(i, 2, ", ") == 0) {
          parts.push_back(current), current.clear(), ++i;
        } else {
          current += c;
        }
      }
      if (!current.empty()) parts.push_back(current);
      for (const auto& p : parts) EXPECT_TRUE(std::regex_match(p, arg)) << "argument '" << p << "' of " << l;
    }
    // The same frame traces the same way every time.
    EXPECT_EQ(tool(args).out, r.out);
  }
}

TEST_F(FrameToolsTest, RenderWritesTheTracedFrameAsAnImageOfTheWindow) {
  for (int scene = 0; scene < 6; ++scene) {
    SCOPED_TRACE("scene " + std::to_string(scene));
    const std::string when = "--scene " + std::to_string(scene) + " --time 12";
    const std::string png = "scene" + std::to_string(scene) + ".png";
    RunResult r = tool("render " + when + " -o " + png);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(readPngRgba(dir_.file(png), &w, &h, &rgba, &error)) << error;
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < rgba.size() && colours.size() < 2; i += 4)
      colours.insert(rgba[i] | rgba[i + 1] << 8 | rgba[i + 2] << 16);
    // A frame whose trace draws quads is no blank picture.
    RunResult t = tool("trace " + when);
    ASSERT_EQ(t.status, 0) << t.err;
    if (t.out.find("glBegin(") != std::string::npos) {
      EXPECT_GT(colours.size(), 1u) << "blank frame";
    }
  }
}

}  // namespace
