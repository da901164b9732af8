// kelvra-tool decode: one image through the demo's own decoders, written as
// an upright PNG, so a picture can be checked by eye or against a reference.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "assets/pcx.h"
#include "assets/sgi.h"
#include "assets/tga.h"
#include "capture/scene_runner.h"
#include "tools/command.h"
#include "tools/lib/outputs.h"
#include "tools/lib/pack.h"
#include "tools/lib/png.h"

namespace fs = std::filesystem;

namespace {

enum class Format { Unknown, Pcx, Tga, Sgi };

Format formatOf(const std::string& name) {
  std::string ext = fs::path(name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".pcx") return Format::Pcx;
  if (ext == ".tga") return Format::Tga;
  if (ext == ".sgi" || ext == ".rgb" || ext == ".rgba" || ext == ".bw" || ext == ".int" || ext == ".inta")
    return Format::Sgi;
  return Format::Unknown;
}

// SOURCE is a file, or ARCHIVE:ENTRY where ARCHIVE is an existing file.
bool splitSource(const std::string& source, std::string* archive, std::string* entry) {
  std::error_code ec;
  if (fs::exists(source, ec)) return false;
  for (size_t colon = source.find(':'); colon != std::string::npos; colon = source.find(':', colon + 1)) {
    if (fs::is_regular_file(source.substr(0, colon), ec)) {
      *archive = source.substr(0, colon);
      *entry = source.substr(colon + 1);
      return true;
    }
  }
  return false;
}

cli::Parser decodeParser() {
  cli::Parser p("kelvra-tool decode", "SOURCE -o OUT.png [--force]",
                "Decode an image with the demo's own decoders and write it as an upright PNG.");
  p.positional("SOURCE", "an image file (.pcx, .tga, .sgi/.rgb/.rgba/.bw), or ARCHIVE:ENTRY for an image inside "
                         "an archive")
      .option("output", 'o', "OUT.png", "the PNG to write; - for standard output (required)")
      .flag("force", 'f', "replace OUT.png if it exists")
      .note("An existing OUT.png is never replaced without --force.");
  return p;
}

int decode(const cli::Parser& p) {
  const std::string source = p.positionals()[0], out = p.value("output");
  if (!p.has("output")) return p.usageError("--output OUT.png is required");
  if (int rc = checkOutputPath(p, out, {{".png"}, "PNG", true}, p.has("force")); rc != cli::kRun) return rc;

  std::string archive, entry;
  const bool fromArchive = splitSource(source, &archive, &entry);
  const std::string path = fromArchive ? entry : source;
  const Format format = formatOf(path);
  if (format == Format::Unknown)
    return toolError("decode", source + ": unknown image type (expected .pcx, .tga, or .sgi/.rgb/.rgba/.bw)");
  if (fromArchive) {
    if (format == Format::Sgi) return toolError("decode", source + ": SGI images are read from plain files only");
    archiveFileName = archive.c_str();
    if (openArchive() < 0) {
      std::vector<PackEntryInfo> entries;
      std::string why;
      readPackDirectory(archive, &entries, &why);
      return toolError("decode", why.empty() ? archive + ": not an archive" : why);
    }
  } else if (std::string why = fileProblem(source); !why.empty()) {
    return toolError("decode", why);
  }

  // SGI failures print their own one-line reason and end with status 1.
  // Whatever the decoders say goes to standard error: standard output may
  // be carrying the PNG.
  int id;
  {
    StdoutToStderr quiet;
    id = format == Format::Pcx   ? loadPcx(path.c_str(), fromArchive)
         : format == Format::Tga ? loadTga(path.c_str(), fromArchive)
                                 : loadSgi(path.c_str(), 0);
  }
  if (id < 0) return toolError("decode", source + ": " + imageErrorText(id));

  // The picture is written from the decoder's own block (an SGI picture is
  // turned upright in place), so the peak stays at one copy.
  ImageRecord& image = *imageTable[id];
  const int channels = image.pixelFormat == GL_RGBA ? 4 : 3;
  const size_t rowBytes = static_cast<size_t>(image.width) * channels;
  if (format == Format::Sgi)  // stored bottom row first; the PNG shows it upright
    for (int y = 0; y < image.height / 2; ++y)
      std::swap_ranges(image.pixels + y * rowBytes, image.pixels + (y + 1) * rowBytes,
                       image.pixels + (image.height - 1 - y) * rowBytes);
  std::string error;
  const int width = image.width, height = image.height;
  const bool empty = width == 0 || height == 0;
  const bool ok = !empty && writePng(out, width, height, channels, image.pixels, &error);
  freeImage(id);
  if (empty) return toolError("decode", source + ": the picture is empty (" + std::to_string(width) + " x " +
                                            std::to_string(height) + "); there is nothing to write");
  if (!ok) return toolError("decode", error);
  std::fprintf(stderr, "%s: %d x %d %s\n", out == "-" ? "standard output" : out.c_str(), width, height,
               channels == 4 ? "RGBA" : "RGB");
  return 0;
}

const ToolCommandRegistrar registrar({"decode", "decode an image (a file or ARCHIVE:ENTRY) into a PNG", decodeParser,
                                      decode});

}  // namespace
