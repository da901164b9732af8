// kelvra-tool pack, list and extract: building and opening archives.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/command.h"
#include "tools/lib/files.h"
#include "tools/lib/outputs.h"
#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

cli::Parser packParser() {
  cli::Parser p("kelvra-tool pack", "DIR -o FILE [--force]",
                "Store every file under DIR, by its path relative to DIR, in a new archive.");
  p.positional("DIR", "the folder to store")
      .option("output", 'o', "FILE", "the archive to write; - for standard output (required)")
      .flag("force", 'f', "replace FILE if it exists")
      .note("An existing FILE is never replaced without --force.");
  return p;
}

int pack(const cli::Parser& p) {
  const std::string dir = p.positionals()[0], out = p.value("output");
  const bool force = p.has("force");
  if (!p.has("output")) return p.usageError("--output FILE is required");
  if (int rc = checkOutputPath(p, out, {{}, "an archive", true}, force); rc != cli::kRun) return rc;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return toolError("pack", dir + " is not a folder");
  std::vector<PackFile> files;
  std::string error;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    std::string rel = fs::relative(p, dir).generic_string();
    if (it->is_symlink()) return toolError("pack", "refusing symbolic link " + rel);
    if (it->is_directory()) continue;
    if (!it->is_regular_file()) return toolError("pack", "refusing special file " + rel);
    std::string why;
    if (!safeEntryName(rel, &why)) return toolError("pack", why);
    PackFile f{rel, {}};
    if (!readWholeFile(p.string(), &f.bytes, &error)) return toolError("pack", error);
    files.push_back(std::move(f));
  }
  if (ec) return toolError("pack", "cannot read " + dir + ": " + ec.message());
  std::sort(files.begin(), files.end(), [](const PackFile& a, const PackFile& b) { return a.name < b.name; });
  std::vector<uint8_t> bytes;
  if (!buildPack(files, &bytes, &error) || !writeOutput(out, bytes, &error)) return toolError("pack", error);
  std::fprintf(stderr, "%s: %zu files, %zu bytes\n", out == "-" ? "standard output" : out.c_str(), files.size(),
               bytes.size());
  return 0;
}

cli::Parser listParser() {
  cli::Parser p("kelvra-tool list", "[FILE]", "Print each entry of an archive: name, offset and size in bytes.");
  p.positional("FILE", "the archive (default: data.dat)", false);
  return p;
}

int list(const cli::Parser& p) {
  const std::string file = p.positionals().empty() ? "data.dat" : p.positionals()[0];
  std::vector<PackEntryInfo> entries;
  std::string error;
  if (!readPackDirectory(file, &entries, &error)) return toolError("list", error);
  for (const auto& e : entries) std::printf("%-63s %10u %10u\n", e.name.c_str(), e.offset, e.size);
  return 0;
}

// True when `target` would stay inside `root` after every existing part of
// its path is resolved (a symlinked folder inside root cannot lead out).
bool staysInside(const fs::path& root, const fs::path& target) {
  std::error_code ec;
  fs::path realRoot = fs::weakly_canonical(root, ec);
  fs::path realTarget = fs::weakly_canonical(target, ec);
  if (ec) return false;
  auto r = realRoot.begin(), t = realTarget.begin();
  for (; r != realRoot.end(); ++r, ++t)
    if (t == realTarget.end() || *r != *t) return false;
  return true;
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

int extract(const cli::Parser& p) {
  const std::string file = p.positionals()[0], dir = p.value("directory");
  const std::vector<std::string> names(p.positionals().begin() + 1, p.positionals().end());
  const bool force = p.has("force");
  if (!p.has("directory")) return p.usageError("--directory DIR is required");
  if (dir.empty()) return p.usageError("--directory needs a value");
  std::vector<PackEntryInfo> entries;
  std::string error;
  if (!readPackDirectory(file, &entries, &error)) return toolError("extract", error);
  std::vector<PackEntryInfo> chosen;
  for (const auto& n : names) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const PackEntryInfo& e) { return e.name == n; });
    if (it == entries.end()) return toolError("extract", "no entry named " + n + " in " + file);
    chosen.push_back(*it);
  }
  if (names.empty()) chosen = entries;
  // Every name is checked before anything is written.
  for (const auto& e : chosen) {
    std::string why;
    if (!safeEntryName(e.name, &why)) return toolError("extract", "refusing " + why);
  }
  // The overwrite rule for every target first, so a refusal writes nothing.
  if (!force) {
    for (const auto& e : chosen) {
      std::error_code ec;
      const fs::path target = fs::path(dir) / e.name;
      if (fs::exists(fs::symlink_status(target, ec)))
        return toolError("extract", target.string() + " exists (use --force to replace it)");
    }
  }
  std::vector<uint8_t> archive;
  if (!readWholeFile(file, &archive, &error)) return toolError("extract", error);
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& e : chosen) {
    fs::path target = fs::path(dir) / e.name;
    // Checked before any folder is made (a symlinked folder could lead out)
    // and again after.
    if (!staysInside(dir, target.parent_path()))
      return toolError("extract", "refusing " + e.name + ": it would land outside " + dir);
    fs::create_directories(target.parent_path(), ec);
    if (!staysInside(dir, target.parent_path()) || fs::is_symlink(target, ec))
      return toolError("extract", "refusing " + e.name + ": it would land outside " + dir);
    std::vector<uint8_t> bytes(archive.begin() + e.offset, archive.begin() + e.offset + e.size);
    if (!writeWholeFile(target.string(), bytes, true, &error)) return toolError("extract", error);
  }
  return 0;
}

ToolCommandRegistrar packCommand({"pack", "store every file under a folder in a new archive", packParser, pack});
ToolCommandRegistrar listCommand({"list", "print each entry's name, offset and size", listParser, list});
ToolCommandRegistrar extractCommand({"extract", "write an archive's entries (or the named ones) as files",
                                     extractParser, extract});

}  // namespace
