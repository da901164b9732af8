// The archive check; see archive_check.h.
#include "tools/lib/archive_check.h"

#include "assets/archive.h"
#include "assets/images.h"
#include "platform/mp3.h"
#include "tools/lib/pack.h"
#include "scenes/required_paths.h"

namespace {

// A positive value is a power of two when clearing its lowest set bit leaves nothing, e.g. 256 &
// 255 = 0 but 100 & 99 = 96; zero and negatives are excluded first.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Only a fatal image is an error; any other problem with the image goes to warnings, so the
// archive still counts as playable.
void checkImage(const RequiredImage& r, ArchiveCheck* out) {
  uint32_t offset = 0, size = 0;
  if (findArchiveEntry(r.path.c_str(), &offset, &size) != 0) {
    if (r.fatal) out->errors.push_back(r.path + ": missing");
    else out->warnings.push_back(r.path + ": missing; the flare scene plays without its star field");
    return;
  }
  // A negative id is the decoder's error code, which imageErrorText turns into words; nothing is
  // loaded then, so that path has nothing to free.
  int id = loadImage(r.path.c_str(), kFromArchive);
  if (id < 0) {
    std::string why = r.path + ": does not decode: " + imageErrorText(id);
    if (r.fatal) out->errors.push_back(why);
    else out->warnings.push_back(why + "; the flare scene plays without its star field");
    return;
  }
  const ImageRecord* image = imageTable[id];
  const std::string size2 = std::to_string(image->width) + " x " + std::to_string(image->height);
  // Each side is tested on its own, so 256 x 100 warns because of the 100.
  if (r.linearFiltered && (!powerOfTwo(image->width) || !powerOfTwo(image->height)))
    out->warnings.push_back(r.path + ": " + size2 +
                            " is drawn with linear filtering and no mipmaps; its sides should be powers of two");
  if (r.alphaTested && image->pixelFormat != GL_RGBA)
    out->warnings.push_back(r.path +
                            ": has no alpha channel; it is drawn under the alpha test, which passes only "
                            "alpha below 0.35, so it will not show");
  // Releases the image loaded for the check; only the path that decoded it reaches here.
  freeImage(id);
}

void checkMusic(const std::string& archive, ArchiveCheck* out) {
  uint32_t offset = 0, size = 0;
  if (findArchiveEntry(kMusicPath, &offset, &size) != 0) {
    out->errors.push_back(std::string(kMusicPath) + ": missing");
    return;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  // A zero-size entry is reported as empty without reading the file.
  if (size == 0 || !readFileRange(archive.c_str(), offset, size, &bytes, &error)) {
    out->errors.push_back(std::string(kMusicPath) + ": cannot be read: " + (size == 0 ? "empty entry" : error));
    return;
  }
  Mp3Decoder mp3;
  if (!mp3.open(std::move(bytes))) {
    out->errors.push_back(std::string(kMusicPath) + ": does not decode: " + mp3.error());
    return;
  }
  std::vector<uint8_t> buffer(1 << 16);
  uint64_t total = 0;
  // The whole stream is decoded in 64 KiB chunks; read returning 0 ends the loop both at the end
  // and on a decode error, so the error is checked afterwards, and a stream with no audio at all
  // is reported as such first.
  for (size_t n; (n = mp3.read(buffer.data(), buffer.size())) > 0;) total += n;
  if (total == 0) out->errors.push_back(std::string(kMusicPath) + ": holds no audio");
  else if (!mp3.error().empty()) out->errors.push_back(std::string(kMusicPath) + ": " + mp3.error());
}

}  // namespace

ArchiveCheck checkArchive(const std::string& path) {
  ArchiveCheck out;
  // The demo's own reader decides; the tools' reader, which follows the same
  // rules, explains a refusal and names what the demo passes over.
  PackDirectory directory;
  std::string explanation;
  // The result only chooses the message below: when this reader also refuses, its explanation is
  // shown in place of the generic line.
  const bool explained = readPackDirectory(path, &directory, &explanation);
  const char* previous = archiveFileName;
  // The demo's reader takes its file from this global, so it is swapped for the check and put back
  // on both branches before returning.
  archiveFileName = path.c_str();
  if (openArchive() != 0) {
    out.errors.push_back(explained ? path + ": the demo cannot open it as an archive" : explanation);
  } else {
    // Directory warnings are passed on only when the demo's reader opened the archive.
    for (const auto& w : directory.warnings) out.warnings.push_back(w);
    for (const RequiredImage& r : requiredImages()) checkImage(r, &out);
    checkMusic(path, &out);
  }
  archiveFileName = previous;
  return out;
}
