// kelvra-tool pack, list and extract: building and opening archives.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/command.h"
#include "tools/lib/extract.h"
#include "tools/lib/files.h"
#include "tools/lib/outputs.h"
#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

// Describes the pack command's usage: DIR is the one positional, --output is declared without a
// default, and --force is a plain flag.
cli::Parser packParser() {
  cli::Parser p("kelvra-tool pack", "DIR -o FILE [--force]",
                "Store every file under DIR, by its path relative to DIR, in a new archive.");
  p.positional("DIR", "the folder to store")
      .option("output", 'o', "FILE", "the archive to write; - for standard output (required)")
      .flag("force", 'f', "replace FILE if it exists")
      .note("An existing FILE is never replaced without --force.");
  return p;
}

// Checks the output path before it looks at DIR. It then walks DIR recursively, reading each
// regular file into memory under its relative path. The whole archive is built in memory before
// anything is written.
int pack(const cli::Parser& p) {
  const std::string dir = p.positionals()[0], out = p.value("output");
  const bool force = p.has("force");
  if (!p.has("output")) return p.usageError("--output FILE is required");
  // checkOutputPath returns cli::kRun when the run may go on; any other value is the exit status
  // to return at once.
  if (int rc = checkOutputPath(p, out, {{}, "an archive", true}, force); rc != cli::kRun) return rc;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return toolError("pack", dir + ": not a directory");
  std::vector<PackFile> files;
  std::string error;
  // The error_code overloads stop the walk by setting ec instead of throwing, so an unreadable
  // folder ends the loop and is reported after it.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    // Lexically: a link is named by itself, not by where it leads.
    std::string rel = p.lexically_relative(dir).generic_string();
    // Links are tested before is_directory, which follows a link. Otherwise a link to a folder
    // would be quietly skipped instead of refused.
    if (it->is_symlink()) return toolError("pack", "refusing symbolic link " + printableName(rel));
    if (it->is_directory()) continue;
    // Sockets, FIFOs and device files are refused, so they never end up stored as empty entries.
    if (!it->is_regular_file()) return toolError("pack", "refusing special file " + printableName(rel));
    std::string why;
    // Each relative name must pass safeEntryName, and the reason it fails becomes the whole
    // message.
    if (!safeEntryName(rel, &why)) return toolError("pack", why);
    PackFile f{rel, {}};
    if (!readWholeFile(p.string(), &f.bytes, &error)) return toolError("pack", error);
    files.push_back(std::move(f));
  }
  if (ec) return toolError("pack", "cannot read " + dir + ": " + ec.message());
  // Directory iteration order is unspecified, so sorting by name gives the same tree the same
  // entry order every time.
  std::sort(files.begin(), files.end(), [](const PackFile& a, const PackFile& b) { return a.name < b.name; });
  std::vector<uint8_t> bytes;
  // The || short-circuits, so error holds the message of whichever step failed, and nothing is
  // written if building fails.
  if (!buildPack(files, &bytes, &error) || !writeOutput(out, bytes, &error)) return toolError("pack", error);
  // The summary goes to standard error, so that with "-" standard output carries only the archive
  // bytes.
  std::fprintf(stderr, "%s: %zu files, %zu bytes\n", out == "-" ? "standard output" : out.c_str(), files.size(),
               bytes.size());
  return 0;
}

cli::Parser listParser() {
  cli::Parser p("kelvra-tool list", "[FILE]", "Print each entry of an archive: name, offset and size in bytes.");
  p.positional("FILE", "the archive (default: data.dat)", false);
  return p;
}

// Archive warnings are printed but do not change the exit status. Only a failure to read the
// directory returns an error.
int list(const cli::Parser& p) {
  const std::string file = p.positionals().empty() ? "data.dat" : p.positionals()[0];
  PackDirectory directory;
  std::string error;
  if (!readPackDirectory(file, &directory, &error)) return toolError("list", error);
  for (const auto& w : directory.warnings) toolError("list", "warning: " + w);
  for (const auto& e : directory.entries)
    std::printf("%-63s %10u %10u\n", printableName(e.name).c_str(), e.offset, e.size);
  return 0;
}

cli::Parser extractParser() {
  cli::Parser p("kelvra-tool extract", "FILE -C DIR [NAME...] [--force]",
                "Write the archive's entries, or only the named ones, as files under DIR.");
  p.positional("FILE", "the archive")
      .positional("NAME", "an entry to write (default: every entry)", false, true)
      .option("directory", 'C', "DIR", "the folder to write into; made if missing (required)")
      .flag("force", 'f', "replace files that exist under DIR")
      .note("No existing file is replaced without --force; every target is checked before the first is "
            "written.");
  return p;
}

// Every positional after the first is an entry name to extract, and an empty list means every
// entry.
int extract(const cli::Parser& p) {
  const std::string file = p.positionals()[0], dir = p.value("directory");
  const std::vector<std::string> names(p.positionals().begin() + 1, p.positionals().end());
  if (!p.has("directory")) return p.usageError("--directory DIR is required");
  // has() can be true while the value is empty, so an empty --directory is refused on its own.
  if (dir.empty()) return p.usageError("--directory needs a value");
  ExtractResult result;
  std::string error;
  const bool ok = extractArchive(file, dir, names, p.has("force"), &result, &error);
  // Warnings are printed even when extraction failed, and before its error message.
  for (const auto& w : result.warnings) toolError("extract", "warning: " + w);
  if (!ok) return toolError("extract", error);
  return 0;
}

// Each registrar is built during static initialisation, which makes its command known before main
// runs.
ToolCommandRegistrar packCommand({"pack", "store every file under a folder in a new archive", packParser, pack});
ToolCommandRegistrar listCommand({"list", "print each entry's name, offset and size", listParser, list});
ToolCommandRegistrar extractCommand({"extract", "write an archive's entries (or the named ones) as files",
                                     extractParser, extract});

}  // namespace
