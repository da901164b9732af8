// Checks that an archive holds everything the demo loads, decoded with the
// demo's own readers: every image path of the scenes and the star skybox,
// and the music.
#pragma once

#include <string>
#include <vector>

struct ArchiveCheck {
  // One line each, starting with the path concerned.
  std::vector<std::string> errors;    // the demo cannot play the archive
  std::vector<std::string> warnings;  // it plays, but something will look wrong
  bool playable() const { return errors.empty(); }
};

// Reads the archive at `path`. Uses the demo's image table and archive
// reader, pointing `archiveFileName` at `path` for the duration.
ArchiveCheck checkArchive(const std::string& path);
