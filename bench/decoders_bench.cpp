// Our TGA and PCX decoders against well-kept peers on the same files, in one
// run: stb_image for TGA, SDL_image for PCX (expanded to RGB, as ours is). Each benchmark times both
// decoders on one file, interleaved, and reports their times and the ratio
// ours / peer (below 1: ours is faster). The files are the peer fixtures
// (when the shared folder is there) and larger pictures made here, written
// by the demo's own encoders.
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/images.h"
#include "assets/pcx.h"
#include "assets/tga.h"
#include "art/image_writers.h"

namespace {

using Clock = std::chrono::steady_clock;

// The made files live in a temporary folder that is removed at exit.
struct MadeFiles {
  std::string dir;
  std::vector<std::string> paths;
  MadeFiles() {
    char pattern[] = "/tmp/kelvra-bench-XXXXXX";
    if (const char* made = mkdtemp(pattern)) dir = made;
  }
  ~MadeFiles() {
    for (const auto& p : paths) std::remove(p.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }
  // Writes a file and returns its path.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = dir + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
      paths.push_back(path);
    }
    return path;
  }
};
MadeFiles made;

// A picture with flat areas, gradients and noise, so that run-length files
// hold runs and raw stretches of every length.
std::vector<uint8_t> picture(int width, int height, int bpp) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height * bpp);
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int band = (y / 32 + x / 64) % 3;
      uint8_t* o = &p[(static_cast<size_t>(y) * width + x) * bpp];
      for (int k = 0; k < bpp; ++k) {
        const int gradient = (x * (k + 1) + y * 2) & 0xFF;
        o[k] = static_cast<uint8_t>(band == 0 ? 40 * (k + 1) : band == 1 ? gradient : (state >> (8 * k)) & 0xFF);
      }
    }
  return p;
}

struct File {
  std::string label, path;
};

std::vector<File> tgaFiles() {
  std::vector<File> files;
  const std::string peer = std::string(KELVRA_SHARED_DIR) + "/fixtures/peer-images/valid/";
  for (const char* name : {"200x32_rgb_bl_raw.tga", "200x32_rgb_bl_rle.tga", "200x32_rgba_bl_rle.tga",
                           "rgb32rle.tga", "tga_id_field.tga"}) {
    struct stat st;
    if (stat((peer + name).c_str(), &st) == 0) files.push_back({name, peer + name});
  }
  for (int bpp : {3, 4})
    for (bool rle : {false, true}) {
      const std::string name = std::string("made_512x512_") + (bpp == 4 ? "rgba" : "rgb") + (rle ? "_rle" : "_raw") + ".tga";
      files.push_back({name, made.write(name, encodeTga(512, 512, bpp, picture(512, 512, bpp).data(), rle))});
    }
  return files;
}

std::vector<File> pcxFiles() {
  std::vector<File> files;
  const std::string peer = std::string(KELVRA_SHARED_DIR) + "/fixtures/peer-images/valid/odd_stride.pcx";
  struct stat st;
  if (stat(peer.c_str(), &st) == 0) files.push_back({"odd_stride.pcx", peer});
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  for (int size : {256, 640}) {
    const auto indices = picture(size, size, 1);
    const std::string name = "made_" + std::to_string(size) + "x" + std::to_string(size) + ".pcx";
    files.push_back({name, made.write(name, encodePcx(size, size, indices.data(), palette.data()))});
  }
  return files;
}

// Decodes through the image table and gives the slot back, so that the
// table never fills however often this runs.
template <int (*Load)(const char*, int)>
void ours(const char* path) {
  const int id = Load(path, 0);
  if (id < 0) {
    std::fprintf(stderr, "decode failed: %s (%d)\n", path, id);
    std::abort();
  }
  benchmark::DoNotOptimize(imageTable[id]->pixels);
  freeImage(id);
  imageCount = id;
}

void stbTga(const char* path) {
  int w = 0, h = 0, n = 0;
  unsigned char* p = stbi_load(path, &w, &h, &n, 0);
  if (!p) std::abort();
  benchmark::DoNotOptimize(p);
  stbi_image_free(p);
}

// Our PCX decoder expands the palette to RGB; the peer gives an indexed
// surface, so it is expanded too, or the two would not do the same work.
void sdlPcx(const char* path) {
  SDL_Surface* s = IMG_LoadTyped_RW(SDL_RWFromFile(path, "rb"), 1, "PCX");
  if (!s) std::abort();
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(s);
  if (!rgb) std::abort();
  benchmark::DoNotOptimize(rgb->pixels);
  SDL_FreeSurface(rgb);
}

// Times both decoders, alternating, and reports mean times and the ratio.
void compare(benchmark::State& state, const std::string& path, void (*mine)(const char*),
             void (*peer)(const char*)) {
  Clock::duration mineTime{}, peerTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    mine(path.c_str());
    const auto t1 = Clock::now();
    peer(path.c_str());
    const auto t2 = Clock::now();
    mineTime += t1 - t0;
    peerTime += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double mineUs = std::chrono::duration<double, std::micro>(mineTime).count() / n;
  const double peerUs = std::chrono::duration<double, std::micro>(peerTime).count() / n;
  state.counters["ours_us"] = mineUs;
  state.counters["peer_us"] = peerUs;
  state.counters["ratio"] = mineUs / peerUs;
}

// All files of one kind in every iteration: the overall ratio.
void compareAll(benchmark::State& state, const std::vector<File>& files, void (*mine)(const char*),
                void (*peer)(const char*)) {
  Clock::duration mineTime{}, peerTime{};
  for (auto _ : state) {
    for (const auto& f : files) {
      const auto t0 = Clock::now();
      mine(f.path.c_str());
      const auto t1 = Clock::now();
      peer(f.path.c_str());
      const auto t2 = Clock::now();
      mineTime += t1 - t0;
      peerTime += t2 - t1;
    }
  }
  state.counters["ratio"] = std::chrono::duration<double>(mineTime).count() /
                            std::chrono::duration<double>(peerTime).count();
}

const bool registered = [] {
  static const std::vector<File> tga = tgaFiles();
  static const std::vector<File> pcx = pcxFiles();
  for (const auto& f : tga)
    benchmark::RegisterBenchmark(("Tga_vs_stb_image/" + f.label).c_str(),
                                 [path = f.path](benchmark::State& s) { compare(s, path, ours<loadTga>, stbTga); });
  for (const auto& f : pcx)
    benchmark::RegisterBenchmark(("Pcx_vs_SDL_image/" + f.label).c_str(),
                                 [path = f.path](benchmark::State& s) { compare(s, path, ours<loadPcx>, sdlPcx); });
  benchmark::RegisterBenchmark("Tga_vs_stb_image/all", [](benchmark::State& s) { compareAll(s, tga, ours<loadTga>, stbTga); });
  benchmark::RegisterBenchmark("Pcx_vs_SDL_image/all", [](benchmark::State& s) { compareAll(s, pcx, ours<loadPcx>, sdlPcx); });
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
