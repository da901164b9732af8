// kelvra-tool check: tells whether the demo can play an archive, one
// problem per line, for people who assemble their own art.
#include <cstdio>

#include "tools/command.h"
#include "tools/lib/archive_check.h"

namespace {

int check(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return toolError("check", "usage: kelvra-tool check FILE");
  ArchiveCheck result = checkArchive(args[0]);
  for (const auto& e : result.errors) std::printf("error: %s\n", e.c_str());
  for (const auto& w : result.warnings) std::printf("warning: %s\n", w.c_str());
  if (!result.playable()) {
    std::printf("%s: the demo cannot play it (%zu errors, %zu warnings)\n", args[0].c_str(), result.errors.size(),
                result.warnings.size());
    return 1;
  }
  std::printf("%s: playable (%zu warnings)\n", args[0].c_str(), result.warnings.size());
  return 0;
}

ToolCommandRegistrar checkCommand({"check", "FILE",
                                   "check that the demo can play an archive: every image and the music present and "
                                   "decodable",
                                   check});

}  // namespace
