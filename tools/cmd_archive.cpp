// kelvra-tool pack, list and extract: building and opening archives.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/command.h"
#include "tools/lib/extract.h"
#include "tools/lib/files.h"
#include "tools/lib/pack.h"

namespace fs = std::filesystem;

namespace {

int pack(const std::vector<std::string>& args) {
  std::string dir, out;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) out = args[++i];
    else if (args[i] == "--force") force = true;
    else if (dir.empty() && args[i][0] != '-') dir = args[i];
    else return toolError("pack", "unexpected argument " + args[i]);
  }
  if (dir.empty() || out.empty()) return toolError("pack", "usage: kelvra-tool pack DIR -o FILE [--force]");
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return toolError("pack", dir + ": not a directory");
  std::vector<PackFile> files;
  std::string error;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    // Lexically: a link is named by itself, not by where it leads.
    std::string rel = p.lexically_relative(dir).generic_string();
    if (it->is_symlink()) return toolError("pack", "refusing symbolic link " + printableName(rel));
    if (it->is_directory()) continue;
    if (!it->is_regular_file()) return toolError("pack", "refusing special file " + printableName(rel));
    std::string why;
    if (!safeEntryName(rel, &why)) return toolError("pack", why);
    PackFile f{rel, {}};
    if (!readWholeFile(p.string(), &f.bytes, &error)) return toolError("pack", error);
    files.push_back(std::move(f));
  }
  if (ec) return toolError("pack", "cannot read " + dir + ": " + ec.message());
  std::sort(files.begin(), files.end(), [](const PackFile& a, const PackFile& b) { return a.name < b.name; });
  std::vector<uint8_t> bytes;
  if (!buildPack(files, &bytes, &error) || !writeWholeFile(out, bytes, force, &error))
    return toolError("pack", error);
  std::printf("%s: %zu files, %zu bytes\n", out.c_str(), files.size(), bytes.size());
  return 0;
}

int list(const std::vector<std::string>& args) {
  if (args.size() != 1) return toolError("list", "usage: kelvra-tool list FILE");
  PackDirectory directory;
  std::string error;
  if (!readPackDirectory(args[0], &directory, &error)) return toolError("list", error);
  for (const auto& w : directory.warnings) toolError("list", "warning: " + w);
  for (const auto& e : directory.entries)
    std::printf("%-63s %10u %10u\n", printableName(e.name).c_str(), e.offset, e.size);
  return 0;
}

int extract(const std::vector<std::string>& args) {
  std::string file, dir;
  std::vector<std::string> names;
  bool force = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-C" && i + 1 < args.size()) dir = args[++i];
    else if (args[i] == "--force") force = true;
    else if (file.empty()) file = args[i];
    else names.push_back(args[i]);
  }
  if (file.empty() || dir.empty())
    return toolError("extract", "usage: kelvra-tool extract FILE -C DIR [NAME...] [--force]");
  ExtractResult result;
  std::string error;
  const bool ok = extractArchive(file, dir, names, force, &result, &error);
  for (const auto& w : result.warnings) toolError("extract", "warning: " + w);
  if (!ok) return toolError("extract", error);
  return 0;
}

ToolCommandRegistrar packCommand({"pack", "DIR -o FILE [--force]",
                                  "store every file under DIR by its relative path in a new archive", pack});
ToolCommandRegistrar listCommand({"list", "FILE", "print each entry's name, offset and size", list});
ToolCommandRegistrar extractCommand({"extract", "FILE -C DIR [NAME...] [--force]",
                                     "write the archive's entries (or the named ones) under DIR", extract});

}  // namespace
