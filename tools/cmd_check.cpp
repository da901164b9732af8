// kelvra-tool check: tells whether the demo can play an archive, one
// problem per line, for people who assemble their own art.
#include <cstdio>

#include "tools/command.h"
#include "tools/lib/archive_check.h"
#include "tools/lib/outputs.h"

namespace {

std::string count(size_t n, const char* one) {
  return (n == 0 ? std::string("no") : std::to_string(n)) + " " + one + (n == 1 ? "" : "s");
}

cli::Parser checkParser() {
  cli::Parser p("kelvra-tool check", "[FILE]",
                "Check that the demo can play an archive: every image and the music present and decodable. "
                "Problems and the verdict go to standard error; the status is 0 when the demo can play it.");
  p.positional("FILE", "the archive (default: data.dat)", false);
  return p;
}

int check(const cli::Parser& p) {
  const std::string file = p.positionals().empty() ? "data.dat" : p.positionals()[0];
  // An archive that cannot be opened is one problem, named once.
  if (int rc = checkArchivePath(p, file); rc != cli::kRun) return rc;
  ArchiveCheck result = checkArchive(file);
  for (const auto& e : result.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  for (const auto& w : result.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  const std::string counts =
      result.playable() ? count(result.warnings.size(), "warning")
                        : count(result.errors.size(), "error") + ", " + count(result.warnings.size(), "warning");
  std::fprintf(stderr, "%s: %s (%s)\n", file.c_str(), result.playable() ? "playable" : "the demo cannot play it",
               counts.c_str());
  return result.playable() ? cli::kOk : cli::kFailure;
}

ToolCommandRegistrar checkCommand({"check", "check that the demo can play an archive", checkParser, check});

}  // namespace
