// The demo's required archive paths; see required_paths.h.
#include "scenes/required_paths.h"

#include <cstdio>

namespace {

std::vector<RequiredImage> buildList() {
  std::vector<RequiredImage> list;
  auto add = [&](int scene, const std::string& path, bool linear = false, bool alphaTested = false) {
    list.push_back({path, scene, linear, alphaTested, true});
  };

  const std::string intro = "textures/intro/";
  for (const char* name : {"rozud.pcx", "marcobrillo.pcx", "s.pcx", "sbrillo.pcx", "KelvraEnfoque.pcx",
                           "KelvraDesenfoque.pcx", "presents.pcx", "background.tga", "velfront1.pcx",
                           "velfront2.pcx", "velback1.pcx", "velback2.pcx", "velmoblur1.pcx", "velmoblur2.pcx",
                           "subnormal1.pcx", "subnormal2.pcx", "subblur1.pcx", "subblur2.pcx"})
    add(0, intro + name);

  // Garden: the plant layers, the insects, the walking figure and the sign
  // are cut out by the alpha test; the sky, clouds, words and credits are
  // blended; the sign's subtitle is drawn opaque.
  const std::string plova = "textures/plova/";
  add(1, plova + "estrellas.pcx");
  add(1, plova + "cielo.tga");
  for (const char* name : {"plantascerca.tga", "plantasmedio.tga", "plantasfondo.tga"}) add(1, plova + name, false, true);
  add(1, plova + "nubes.pcx");
  add(1, plova + "mosca.tga", false, true);
  for (int i = 1; i <= 4; ++i) add(1, plova + "TheOne" + std::to_string(i) + ".tga", false, true);
  add(1, plova + "TheOne5.tga");
  for (const char* name : {"bichoverde.tga", "escarabajo.tga", "mariquita.tga"}) add(1, plova + name, false, true);
  for (const char* name : {"dorv.pcx", "burnin.pcx", "computin.pcx"}) add(1, plova + name);
  add(1, plova + "number1.tga", false, true);
  add(1, plova + "number1sub.tga");
  add(1, plova + "bannercillo.tga");
  for (const char* name : {"tembrik.pcx", "plova.pcx", "gfxartists.pcx"}) add(1, plova + name);

  const std::string tembrik = "textures/tembrik/";
  for (const char* name : {"cuerporobot.tga", "cabezarobot.tga", "brazo1.tga", "brazo2.tga", "piernas.tga",
                           "ciudad.tga", "heroe.tga"})
    add(2, tembrik + name, false, true);
  add(2, tembrik + "aura.pcx");
  for (int i = 1; i <= 7; ++i) add(2, tembrik + "bocadillos/bocadillo" + std::to_string(i) + ".tga", false, true);
  for (int i = 1; i <= 7; ++i) add(2, tembrik + "subtitles/subtitulo" + std::to_string(i) + ".tga");
  add(2, tembrik + "segundos.pcx");

  const std::string foldarez = "textures/foldarez/";
  for (const char* name : {"hombre.pcx", "mano1.pcx", "mano2.pcx", "MicroFlare.pcx", "HazeHorizQuad.pcx",
                           "circleflare.pcx"})
    add(3, foldarez + name, true);
  add(3, foldarez + "orangeflare.pcx");
  add(3, foldarez + "halo.pcx", true);
  for (const char* name : {"trovik", "maelo", "foldarez", "quennet", "brusk", "ziraduzedud"})
    add(3, foldarez + "coders/" + name + ".pcx");
  // The skybox's one image; the scene does not examine its load result, so
  // the demo still plays (without stars) when it is missing.
  list.push_back({"skybox/stars/stars.pcx", 3, true, false, false});

  for (int i = 1; i <= 18; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "textures/greets/greet%02d.pcx", i);
    add(4, name);
  }
  for (const char* name : {"coke", "coffee", "pizza", "glue", "friend", "pelu", "greetings"})
    add(4, std::string("textures/greets/special/") + name + ".pcx");

  for (const char* name : {"1", "2", "3", "4", "5", "6", "qor", "kelvraweb"})
    add(5, std::string("textures/ending/") + name + ".pcx");
  return list;
}

}  // namespace

const std::vector<RequiredImage>& requiredImages() {
  static const std::vector<RequiredImage> list = buildList();
  return list;
}
