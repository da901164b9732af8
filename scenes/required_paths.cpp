// The demo's required archive paths; see required_paths.h.
#include "scenes/required_paths.h"

#include <string>

#include "scenes/scene_table.h"

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const char* suffix) {
  const std::string x = suffix;
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

// How a scene draws one of its images. This is where the scenes' drawing
// code and the art generator meet: the generator gives alpha-tested images
// a cut-out alpha and linear-filtered ones power-of-two sides.
//   garden: the plant layers, the insects, the walking figure (but its last
//     frame) and the sign are cut out by the alpha test;
//   comic: every TGA but the captions is cut out;
//   flare: every image but the orange flare and the coders' names is drawn
//     linear (set flags), and so is the star sky.
void drawnAs(int scene, const std::string& path, bool* linear, bool* alphaTested) {
  *linear = *alphaTested = false;
  if (scene == 1) {
    for (const char* name : {"plantascerca.tga", "plantasmedio.tga", "plantasfondo.tga", "mosca.tga", "TheOne1.tga",
                             "TheOne2.tga", "TheOne3.tga", "TheOne4.tga", "bichoverde.tga", "escarabajo.tga",
                             "mariquita.tga", "number1.tga"})
      *alphaTested = *alphaTested || endsWith(path, (std::string("/") + name).c_str());
  } else if (scene == 2) {
    *alphaTested = endsWith(path, ".tga") && !startsWith(path, "textures/tembrik/subtitles/");
  } else if (scene == 3) {
    *linear = !endsWith(path, "/orangeflare.pcx") && !startsWith(path, "textures/foldarez/coders/");
  }
}

std::vector<RequiredImage> buildList() {
  SceneEntry table[kSceneCount];
  writeSceneTable(table);
  std::vector<RequiredImage> list;
  auto add = [&](int scene, const char* path, bool fatal) {
    for (const RequiredImage& r : list)
      if (r.path == path) return;  // loaded twice, listed once
    RequiredImage r{path, scene, false, false, fatal};
    drawnAs(scene, r.path, &r.linearFiltered, &r.alphaTested);
    list.push_back(r);
  };
  for (int scene = 0; scene < kSceneCount; ++scene) {
    for (int i = 0; i < table[scene].imageCount; ++i) add(scene, table[scene].imagePaths[i], true);
    // The scene does not examine this load, so the demo still plays
    // (without stars) when it is missing.
    if (table[scene].optionalImage) add(scene, table[scene].optionalImage, false);
  }
  return list;
}

}  // namespace

const std::vector<RequiredImage>& requiredImages() {
  static const std::vector<RequiredImage> list = buildList();
  return list;
}
