// kelvra-tool mkdata: makes the demo's complete data.dat from our own art
// and soundtrack.
#include <cstdio>
#include <exception>

#include "art/art.h"
#include "art/soundtrack.h"
#include "scenes/required_paths.h"
#include "tools/command.h"
#include "tools/lib/outputs.h"
#include "tools/lib/pack.h"

namespace {

// The output option defaults to data.dat, and "-" sends the archive to standard output instead of
// a file.
cli::Parser mkdataParser() {
  cli::Parser p("kelvra-tool mkdata", "[-o FILE] [--force]",
                "Write the demo's archive: every picture and the music, made from the program's own art and "
                "soundtrack.");
  p.option("output", 'o', "FILE", "the archive to write; - for standard output", "data.dat")
      .flag("force", 'f', "replace FILE if it exists")
      .note("An existing FILE is never replaced without --force.");
  return p;
}

int mkdata(const cli::Parser& p) {
  const std::string out = p.value("output");
  // The output path is checked before any art or music is made, so a refused path, such as an
  // existing file without --force, stops the command before the costly generation starts.
  if (int rc = checkOutputPath(p, out, {{}, "an archive", true}, p.has("force")); rc != cli::kRun) return rc;
  std::vector<PackFile> files;
  try {
    // Art generation reports failure by throwing. The exception's message becomes the tool error.
    files = generateArt();
  } catch (const std::exception& e) {
    return toolError("mkdata", e.what());
  }
  PackFile music{kMusicPath, {}};
  std::string error;
  if (!encodeMp3(synthesizeSoundtrack(), &music.bytes, &error)) return toolError("mkdata", error);
  // The music is appended after every generated picture, so it is the last file handed to
  // buildPack.
  files.push_back(std::move(music));
  std::vector<uint8_t> bytes;
  // writeOutput runs only when buildPack succeeded. Either step's failure text arrives in error.
  if (!buildPack(files, &bytes, &error) || !writeOutput(out, bytes, &error)) return toolError("mkdata", error);
  std::fprintf(stderr, "%s: %zu files, %zu bytes\n", out == "-" ? "standard output" : out.c_str(), files.size(),
               bytes.size());
  return 0;
}

ToolCommandRegistrar mkdataCommand({"mkdata", "write the demo's archive: all pictures and the music", mkdataParser,
                                    mkdata});

}  // namespace
