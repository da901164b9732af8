// kelvra-tool mkdata: makes the demo's complete data.dat from our own art
// and soundtrack.
#include <cstdio>
#include <exception>

#include "tools/command.h"
#include "art/art.h"
#include "tools/lib/files.h"
#include "tools/lib/pack.h"
#include "scenes/required_paths.h"
#include "art/soundtrack.h"

namespace {

int mkdata(const std::vector<std::string>& args) {
  std::string out = "data.dat";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) out = args[++i];
    else return toolError("mkdata", "unexpected argument " + args[i]);
  }
  std::vector<PackFile> files;
  try {
    files = generateArt();
  } catch (const std::exception& e) {
    return toolError("mkdata", e.what());
  }
  PackFile music{kMusicPath, {}};
  std::string error;
  if (!encodeMp3(synthesizeSoundtrack(), &music.bytes, &error)) return toolError("mkdata", error);
  files.push_back(std::move(music));
  std::vector<uint8_t> bytes;
  if (!buildPack(files, &bytes, &error) || !writeWholeFile(out, bytes, true, &error))
    return toolError("mkdata", error);
  std::printf("%s: %zu files, %zu bytes\n", out.c_str(), files.size(), bytes.size());
  return 0;
}

ToolCommandRegistrar mkdataCommand({"mkdata", "[-o FILE]",
                                    "write the demo's archive (default data.dat): all pictures and the music",
                                    mkdata});

}  // namespace
