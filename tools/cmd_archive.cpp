// kelvra-tool pack, list and extract: building and opening archives.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tools/command.h"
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
  if (!buildPack(files, &bytes, &error) || !writeWholeFile(out, bytes, force, &error))
    return toolError("pack", error);
  std::printf("%s: %zu files, %zu bytes\n", out.c_str(), files.size(), bytes.size());
  return 0;
}

int list(const std::vector<std::string>& args) {
  if (args.size() != 1) return toolError("list", "usage: kelvra-tool list FILE");
  std::vector<PackEntryInfo> entries;
  std::string error;
  if (!readPackDirectory(args[0], &entries, &error)) return toolError("list", error);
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
    if (!writeWholeFile(target.string(), bytes, force, &error)) return toolError("extract", error);
  }
  return 0;
}

ToolCommandRegistrar packCommand({"pack", "DIR -o FILE [--force]",
                                  "store every file under DIR by its relative path in a new archive", pack});
ToolCommandRegistrar listCommand({"list", "FILE", "print each entry's name, offset and size", list});
ToolCommandRegistrar extractCommand({"extract", "FILE -C DIR [NAME...] [--force]",
                                     "write the archive's entries (or the named ones) under DIR", extract});

}  // namespace
