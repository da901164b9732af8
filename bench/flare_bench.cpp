// The flare scene's heaviest frames: windows 4, 5 and 8 rebuild three
// 1520-item spark spheres (four random draws per item) and draw them over
// four skybox passes. Measured twice: with every GL entry an empty function,
// which leaves only the scene's and the toolkit's own work, and through the
// recorder, whose trace formatting shows what a traced frame costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "platform/gl_recorder.h"
#include "platform/qgl.h"
#include "scenes/flare/flare.h"
#include "scenes/flare/flare_internal.h"
#include "art/image_writers.h"
#include "tools/lib/pack.h"

namespace {

template <typename... A>
void ignore(A&&...) {}

#define KELVRA_EMPTY_STUB(ret, name, params, args, kinds) \
  ret empty_##name params {                               \
    ignore args;                                          \
    return ret();                                         \
  }
KELVRA_GL_CALLS(KELVRA_EMPTY_STUB)
#undef KELVRA_EMPTY_STUB

GLuint g_nextTexture = 1;

// The two entries whose answers the drawing code reads.
void emptyGetFloatv(GLenum, GLfloat* out) {
  for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
void emptyGenTextures(GLsizei n, GLuint* names) {
  for (GLsizei i = 0; i < n; ++i) names[i] = g_nextTexture++;
}

Qgl emptyTable() {
  Qgl t{};
#define KELVRA_EMPTY_BIND(ret, name, params, args, kinds) t.name = &empty_##name;
  KELVRA_GL_CALLS(KELVRA_EMPTY_BIND)
#undef KELVRA_EMPTY_BIND
  t.glGetFloatv = &emptyGetFloatv;
  t.glGenTextures = &emptyGenTextures;
  return t;
}

// Loads and starts the scene once, from a small archive of 16 x 16 images.
struct FlareOnce {
  std::string dir, archive;
  FlareOnce() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kelvra-flare-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    archive = dir + "/data.dat";
    std::vector<uint8_t> indices(16 * 16, 1), palette(768, 200);
    const std::vector<uint8_t> image = encodePcx(16, 16, indices.data(), palette.data());
    std::vector<PackFile> files;
    for (const char* path : flare::kImagePaths) files.push_back({path, image});
    files.push_back({flare::kStarPath, image});
    std::string error;
    if (!writePack(files, archive, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    archiveFileName = archive.c_str();
    if (openArchive() != 0) std::abort();
    flareLoad();
    const Qgl saved = qgl;
    qgl = emptyTable();
    flareStart();
    qgl = saved;
  }
  ~FlareOnce() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void ensureLoaded() { static FlareOnce once; }

void BM_FlareFrameEmptyGl(benchmark::State& state) {
  ensureLoaded();
  const int window = static_cast<int>(state.range(0));
  const Qgl saved = qgl;
  qgl = emptyTable();
  for (auto _ : state) {
    flareTime = flareCues[window] + 0.5f;
    flareFrame(0.0f);
  }
  qgl = saved;
}
BENCHMARK(BM_FlareFrameEmptyGl)->Arg(4)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_FlareFrameRecorded(benchmark::State& state) {
  ensureLoaded();
  const int window = static_cast<int>(state.range(0));
  GlRecorder rec;
  for (auto _ : state) {
    flareTime = flareCues[window] + 0.5f;
    flareFrame(0.0f);
    rec.clear();
  }
}
BENCHMARK(BM_FlareFrameRecorded)->Arg(4)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

// One spark sphere on its own: 1520 items, 6080 random draws.
void BM_SparseSphere(benchmark::State& state) {
  ensureLoaded();
  for (auto _ : state) {
    flare::placeSphere(flare::sparkSet, 24.0f, 40, 1.0f, 1.0f, 0.0f, 0.5f, 1);
    benchmark::DoNotOptimize(flare::sparkSet->items);
  }
}
BENCHMARK(BM_SparseSphere)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
