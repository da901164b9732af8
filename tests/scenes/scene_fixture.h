// Helpers for scene tests: a small archive holding every image a scene
// loads, and a recorded frame read back as the quads it drew, each with its
// image, alpha, blend function and corners in world coordinates.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/fake_platform.h"
#include "platform/gl_recorder.h"
#include "render/sprite.h"
#include "tests/support/test_support.h"
#include "art/image_writers.h"
#include "tools/lib/pack.h"

namespace scenetest {

struct ImageSize {
  int width, height;
};

// A picture of the given size: a left-to-right ramp, so that a mirrored
// draw is visible in rendered pixels. PCX unless the path names a TGA.
inline std::vector<uint8_t> fixtureImage(const std::string& path, ImageSize size, int seed) {
  const int w = size.width, h = size.height;
  if (path.find(".tga") != std::string::npos) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
        p[1] = static_cast<uint8_t>(seed * 37);
        p[2] = static_cast<uint8_t>(y * 255 / (h > 1 ? h - 1 : 1));
      }
    return encodeTga(w, h, 3, px.data(), false);
  }
  std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      indices[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(x * 255 / (w > 1 ? w - 1 : 1));
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) {
    palette[i * 3] = static_cast<uint8_t>(i);
    palette[i * 3 + 1] = static_cast<uint8_t>(seed * 37);
    palette[i * 3 + 2] = static_cast<uint8_t>(255 - i);
  }
  return encodePcx(w, h, indices.data(), palette.data());
}

// Writes `file` with one picture per path (sizes from sizeOf), leaving out
// the path at index `leaveOut` (-1: none) wherever it is listed.
inline void writeSceneArchive(const std::string& file, const std::vector<std::string>& paths,
                              const std::function<ImageSize(const std::string&)>& sizeOf, int leaveOut = -1) {
  std::vector<PackFile> files;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (leaveOut >= 0 && paths[i] == paths[static_cast<size_t>(leaveOut)]) continue;
    bool seen = false;  // a path listed twice is stored once
    for (const auto& f : files) seen = seen || f.name == paths[i];
    if (!seen) files.push_back({paths[i], fixtureImage(paths[i], sizeOf(paths[i]), static_cast<int>(i))});
  }
  std::string error;
  ASSERT_TRUE(writePack(files, file, &error)) << error;
}

// The demo's generator, stepped here so that expected values never come
// from the code under test.
inline uint32_t lcgStep(uint32_t state) { return state * 214013u + 2531011u; }

// The first `count` values drawn after the generator stood at `state`.
inline std::vector<int> valuesAfter(uint32_t state, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) {
    state = lcgStep(state);
    out.push_back(static_cast<int>((state >> 16) & 0x7FFF));
  }
  return out;
}

// How many draws lead from `before` to `after`; -1 when more than `limit`.
inline int drawsBetween(uint32_t before, uint32_t after, int limit = 30000) {
  for (int n = 0; n <= limit; ++n, before = lcgStep(before))
    if (before == after) return n;
  return -1;
}

// One quad drawn in a recorded stretch of calls.
struct Draw {
  GLuint texture = 0;
  std::string image;  // path of the image whose texture was bound
  float alpha = 0;
  GLenum blendSrc = 0, blendDst = 0;
  std::array<std::array<float, 3>, 4> world{};  // corners after the model transform
  std::array<std::array<float, 2>, 4> tex{};
  size_t callIndex = 0;  // position of its glBegin
  std::shared_ptr<const GlState> state;  // matrices and switches it was drawn with

  float minX() const { return std::min(std::min(world[0][0], world[1][0]), std::min(world[2][0], world[3][0])); }
  float maxX() const { return std::max(std::max(world[0][0], world[1][0]), std::max(world[2][0], world[3][0])); }
  float minY() const { return std::min(std::min(world[0][1], world[1][1]), std::min(world[2][1], world[3][1])); }
  float maxY() const { return std::max(std::max(world[0][1], world[1][1]), std::max(world[2][1], world[3][1])); }
  // World x of the picture's left edge (s = 0) and right edge (s = 1).
  float xAtS(float s) const {
    float sum = 0;
    int n = 0;
    for (int i = 0; i < 4; ++i)
      if (tex[i][0] == s) sum += world[i][0], ++n;
    return n ? sum / n : NAN;
  }
};

// GL state the drawing depends on when a recording starts.
struct StartState {
  GLuint boundTexture;
  GLenum blendSrc = GL_SRC_ALPHA, blendDst = GL_ONE;
};

inline StartState currentState(GLenum blendSrc = GL_SRC_ALPHA, GLenum blendDst = GL_ONE) {
  return {static_cast<GLuint>(lastBoundTexture), blendSrc, blendDst};
}

// Texture name to image path for the given image ids. Texture names of the
// dummy GL restart with every recorder, so a scene's own ids are asked
// rather than the whole table.
inline std::function<std::string(GLuint)> pathsOf(const int* ids, int count) {
  return [ids, count](GLuint texture) -> std::string {
    for (int i = 0; i < count; ++i)
      if (ids[i] >= 0 && imageTable[ids[i]]->textureName == texture) return imageTable[ids[i]]->name;
    return "?";
  };
}

// Collects every quad of a recorded stretch, placed in world space by the
// state the recorder kept with its glBegin.
inline std::vector<Draw> drawsOf(const std::vector<GlCall>& calls, StartState state,
                                 const std::function<std::string(GLuint)>& pathOf) {
  GLuint bound = state.boundTexture;
  GLenum src = state.blendSrc, dst = state.blendDst;
  float alpha = 1;
  float s = 0, t = 0;
  std::vector<Draw> out;
  Draw cur;
  const GlState* placed = nullptr;
  int vertex = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    const GlCall& c = calls[i];
    const auto& a = c.args;
    switch (c.fn) {
      case GlFn::glBindTexture: bound = static_cast<GLuint>(a[1]); break;
      case GlFn::glBlendFunc: src = static_cast<GLenum>(a[0]), dst = static_cast<GLenum>(a[1]); break;
      case GlFn::glColor4f: alpha = static_cast<float>(a[3]); break;
      case GlFn::glBegin:
        cur = Draw{};
        cur.texture = bound;
        cur.image = pathOf(bound);
        cur.alpha = alpha, cur.blendSrc = src, cur.blendDst = dst, cur.callIndex = i;
        placed = c.state.get();
        cur.state = c.state;
        vertex = 0;
        break;
      case GlFn::glTexCoord2f: s = static_cast<float>(a[0]), t = static_cast<float>(a[1]); break;
      case GlFn::glVertex3f:
      case GlFn::glVertex3fv:
        if (placed && vertex >= 0 && vertex < 4) {
          const auto w = placed->world(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]));
          for (int r = 0; r < 3; ++r) cur.world[vertex][r] = w[r];
          cur.tex[vertex] = {s, t};
          ++vertex;
        }
        break;
      case GlFn::glEnd:
        if (vertex >= 0) out.push_back(cur);
        vertex = -1;
        break;
      default: break;
    }
  }
  return out;
}

// The file name of an image path without folder and extension.
inline std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string b = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = b.rfind('.');
  return dot == std::string::npos ? b : b.substr(0, dot);
}

inline std::vector<std::string> imagesOf(const std::vector<Draw>& draws) {
  std::vector<std::string> names;
  for (const auto& d : draws) names.push_back(baseName(d.image));
  return names;
}

// Calls with this name, in order, as printed trace lines.
inline std::vector<std::string> linesNamed(const std::vector<GlCall>& calls, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.name == name) out.push_back(c.text);
  return out;
}

// One scene loaded and started for a whole test suite: its archive in a
// temporary folder, a fake window system (presentFrame counts swaps) and the
// calls of its start callback.
class LoadedScene {
 public:
  LoadedScene(const std::vector<std::string>& paths, const std::function<ImageSize(const std::string&)>& sizeOf,
              void (*load)(), void (*start)()) {
    path_ = dir_.file("data.dat");
    writeSceneArchive(path_, paths, sizeOf);
    archiveFileName = path_.c_str();
    EXPECT_EQ(openArchive(), 0);
    setPlatform(&fake);
    GlRecorder rec;
    load();
    start();
    startCalls = rec.calls();
    lastBoundTexture = -1;  // the dummy GL's names restart with every recorder
  }
  ~LoadedScene() {
    setPlatform(nullptr);
    archiveFileName = "data.dat";
  }
  LoadedScene(const LoadedScene&) = delete;
  LoadedScene& operator=(const LoadedScene&) = delete;

  FakePlatform fake;
  std::vector<GlCall> startCalls;

 private:
  TempDir dir_;
  std::string path_;
};

// Runs one frame callback with the scene clock set to exactly t, recorded.
// `state` receives what the drawing starts from.
inline std::vector<GlCall> recordFrame(float& clock, float t, void (*frame)(float), StartState* state,
                                       GLenum blendSrc = GL_SRC_ALPHA, GLenum blendDst = GL_ONE) {
  GlRecorder rec;
  clock = t;
  *state = currentState(blendSrc, blendDst);
  frame(0.0f);
  return rec.calls();
}

// The text of the calls [from, from + n), fewer at the end of the list.
inline std::vector<std::string> linesFrom(const std::vector<GlCall>& calls, size_t from, size_t n) {
  std::vector<std::string> out;
  for (size_t i = from; i < calls.size() && i < from + n; ++i) out.push_back(calls[i].text);
  return out;
}

// A fake window system whose message box reports, in the dying child, how
// many image ids the table handed out since `imagesBefore`.
class LoadReportingPlatform : public FakePlatform {
 public:
  int imagesBefore = 0;
  int messageBox(const char* text, const char*, uint32_t) override {
    std::fprintf(stderr, "[box \"%s\" after %d decoded images]\n", text, imageCount - imagesBefore);
    return 1;
  }
};

// `text` as a death-test pattern that matches it literally.
inline std::string literal(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos) out += '\\';
    out += ch;
  }
  return out;
}

// Loads the scene once with each image left out of its archive in turn:
// every time the process must end with `message`, reported only after
// `decoded(missing)` images were decoded, that is after all the other loads.
inline void expectEachMissingImageFatal(const std::vector<std::string>& paths,
                                        const std::function<ImageSize(const std::string&)>& sizeOf, void (*load)(),
                                        const std::string& message, const std::function<int(int)>& decoded) {
  for (size_t missing = 0; missing < paths.size(); ++missing) {
    TempDir dir;
    std::string path = dir.file("data.dat");
    writeSceneArchive(path, paths, sizeOf, static_cast<int>(missing));
    archiveFileName = path.c_str();
    ASSERT_EQ(openArchive(), 0);
    LoadReportingPlatform p;
    p.imagesBefore = imageCount;
    setPlatform(&p);
    // The second line names the picture that could not be loaded.
    std::string expected = "Error: " + literal(message) + "\n" + literal(paths[missing]) + ": not found in [^\n]*\n\\[box \"" +
                           literal(message) + "\" after " +
                           std::to_string(decoded(static_cast<int>(missing))) + " decoded images\\]";
    EXPECT_EXIT(load(), ::testing::ExitedWithCode(1), expected) << paths[missing];
    setPlatform(nullptr);
  }
  archiveFileName = "data.dat";
}

// Loads the scene from a fresh archive and records its release callback.
inline std::vector<GlCall> recordRelease(const std::vector<std::string>& paths,
                                         const std::function<ImageSize(const std::string&)>& sizeOf, void (*load)(),
                                         void (*release)()) {
  TempDir dir;
  std::string path = dir.file("data.dat");
  writeSceneArchive(path, paths, sizeOf);
  archiveFileName = path.c_str();
  EXPECT_EQ(openArchive(), 0);
  GlRecorder rec;
  load();
  rec.clear();
  release();
  archiveFileName = "data.dat";
  return rec.calls();
}

}  // namespace scenetest
