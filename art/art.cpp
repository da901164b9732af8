// The art generator: gathers every scene's pictures in the order of the
// required paths and encodes them as the archive's picture files.
#include "art/art.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <map>
#include <stdexcept>
#include <thread>

#include "art/scenes.h"
#include "scenes/required_paths.h"

namespace art {

// Only TgaCutout pictures carry a shape; encodePicture reads the kind only for the two TGA
// formats, so the Rle given here has no effect on a PCX file.
Picture pcx(const std::string& path, Canvas c) { return {path, Picture::Pcx, std::move(c), {}, TgaKind::Rle}; }
Picture tgaRgb(const std::string& path, Canvas c, TgaKind kind) {
  return {path, Picture::TgaRgb, std::move(c), {}, kind};
}
Picture tgaCutout(const std::string& path, Canvas c, Mask shape, TgaKind kind) {
  return {path, Picture::TgaCutout, std::move(c), std::move(shape), kind};
}

// Dispatches on the format alone. The throw after the switch is reached only if format holds a
// value outside the three enumerators.
PackFile encodePicture(const Picture& p) {
  switch (p.format) {
    case Picture::Pcx: return pcxFile(p.path, p.canvas);
    case Picture::TgaRgb: return tgaRgbFile(p.path, p.canvas, p.kind);
    case Picture::TgaCutout: return tgaCutoutFile(p.path, p.canvas, p.shape, p.kind);
  }
  throw std::logic_error("unknown picture format");
}

// Every scene's pictures are collected into one map keyed by path, then emitted in
// requiredImages() order. A path drawn twice, a required path never drawn, or a drawn path nobody
// requires each throws std::logic_error. Scene exceptions come back through get().
std::vector<Picture> allPictures() {
  // The scenes draw independently, so they run side by side; each result
  // lands in its fixed place, and the output does not depend on timing.
  std::vector<std::future<std::vector<Picture>>> scenes;
  for (auto make : {titlePictures, gardenPictures, comicPictures, flarePictures, greetingsPictures, endingPictures})
    scenes.push_back(std::async(std::launch::async, make));
  std::map<std::string, Picture> byPath;
  for (auto& scene : scenes)
    for (Picture& p : scene.get()) {
      // The path is copied first because p is moved into the map, and the error message still
      // needs it.
      std::string path = p.path;
      if (!byPath.emplace(path, std::move(p)).second) throw std::logic_error("picture drawn twice: " + path);
    }
  std::vector<Picture> out;
  for (const RequiredImage& r : requiredImages()) {
    auto it = byPath.find(r.path);
    if (it == byPath.end()) throw std::logic_error("no picture for " + r.path);
    out.push_back(std::move(it->second));
    // Erasing each match leaves exactly the unrequired pictures behind. It also means a path
    // listed twice in requiredImages() fails the second time with "no picture".
    byPath.erase(it);
  }
  // std::map is ordered, so the reported path is the alphabetically first leftover.
  if (!byPath.empty()) throw std::logic_error("picture not required by the demo: " + byPath.begin()->first);
  return out;
}

// The glow is added first so the letter fill painted afterwards covers it.
Canvas glowText(int w, int h, const Mask& letters, Rgb top, Rgb bottom, Rgb glow, float glowRadius, float glowGain) {
  Canvas c(w, h);
  if (glowGain > 0) addLight(c, blur(letters, glowRadius), glow, glowGain);
  // Bounds of the ink, so the fill gradient spans the letters themselves.
  int y0 = h, y1 = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (letters.v[static_cast<size_t>(y) * w + x] > 0.5f) y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (y1 < y0) y0 = 0, y1 = h;
  // Example: ink on rows 10 to 30 gives t = 0.5 at y = 20. The max(1, …) keeps the divisor
  // positive when the ink covers a single row.
  paintWith(c, letters, [&](float, float y) { return mix(top, bottom, clamp01((y - y0) / std::max(1, y1 - y0))); });
  return c;
}

Canvas radialGlow(int w, int h, Rgb colour, float sharpness) {
  Canvas c(w, h);
  // d is measured in units of half the shorter side, so the glow reaches the nearer edges at d =
  // 1.
  float cx = w / 2.f, cy = h / 2.f, r = std::min(w, h) / 2.f;
  fillWith(c, [&](float x, float y) {
    float d = std::hypot(x - cx, y - cy) / r;
    // A Gaussian falloff scaled by sharpness, cut off by the smoothstep term between d 0.8 and 1.
    float k = std::exp(-d * d * sharpness) * (1 - smoothstep(0.8f, 1.0f, d));
    return colour * k;
  });
  return c;
}

}  // namespace art

// Draws everything first, then encodes on up to eight threads. Each thread writes only the slots
// whose indices it claimed, so files[i] always matches pictures[i] and the output order follows
// requiredImages().
std::vector<PackFile> generateArt() {
  const std::vector<art::Picture> pictures = art::allPictures();
  std::vector<PackFile> files(pictures.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // next++ is an atomic fetch-and-increment, so each index is handed to exactly one worker. A
    // worker stops once the counter passes the end.
    for (size_t i; (i = next++) < pictures.size();) files[i] = art::encodePicture(pictures[i]);
  };
  // hardware_concurrency() may return 0; the clamp guarantees at least one worker.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::future<void>> pool;
  for (unsigned k = 0; k < workers; ++k) pool.push_back(std::async(std::launch::async, work));
  // get() waits for each worker and rethrows any exception thrown while encoding.
  for (auto& f : pool) f.get();
  return files;
}
