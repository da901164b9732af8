// libmpg123 over a block in memory, fed through its feed interface.
#include "platform/mp3.h"

#include <mpg123.h>

#include <cstdio>

namespace {
bool libraryReady() {
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}
}  // namespace

Mp3Decoder::~Mp3Decoder() {
  if (handle_) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }
}

bool Mp3Decoder::open(std::vector<uint8_t> bytes) {
  bytes_ = std::move(bytes);
  if (!libraryReady()) return error_ = "libmpg123 failed to initialise", false;
  int err = MPG123_OK;
  handle_ = mpg123_new(nullptr, &err);
  if (!handle_) return error_ = "libmpg123: no decoder", false;
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Junk before the first frame is tolerated only briefly, so that a file
  // that is not an MP3 at all is not taken for one by chance.
  mpg123_param(handle_, MPG123_RESYNC_LIMIT, 4096, 0);
  mpg123_format_none(handle_);
  const long rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  for (long r : rates) mpg123_format(handle_, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(handle_) != MPG123_OK) return error_ = "libmpg123: cannot open feed", false;
  if (bytes_.empty()) return error_ = "empty stream", false;
  if (mpg123_feed(handle_, bytes_.data(), bytes_.size()) != MPG123_OK) return error_ = "libmpg123: feed failed", false;
  // Everything is fed, so running short of input means the end.
  off_t frame;
  unsigned char* audio;
  size_t size;
  for (;;) {
    int rc = mpg123_decode_frame(handle_, &frame, &audio, &size);
    if (rc == MPG123_NEW_FORMAT) {
      long rate;
      int channels, encoding;
      mpg123_getformat(handle_, &rate, &channels, &encoding);
      rate_ = static_cast<int>(rate);
      channels_ = channels;
      // Rewind the decoder state to the first frame: reopen and feed again.
      mpg123_close(handle_);
      mpg123_open_feed(handle_);
      mpg123_feed(handle_, bytes_.data(), bytes_.size());
      return true;
    }
    if (rc == MPG123_OK) continue;
    error_ = rc == MPG123_NEED_MORE ? "no MP3 audio found" : mpg123_strerror(handle_);
    return false;
  }
}

size_t Mp3Decoder::read(uint8_t* out, size_t maxBytes) {
  if (!handle_ || done_) return 0;
  size_t total = 0;
  while (total < maxBytes) {
    size_t got = 0;
    int rc = mpg123_read(handle_, out + total, maxBytes - total, &got);
    total += got;
    if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK) continue;
    // NEED_MORE with all bytes fed, DONE, or an error: the stream is over.
    done_ = true;
    break;
  }
  return total;
}

bool readFileRange(const char* path, uint64_t offset, uint64_t length, std::vector<uint8_t>* out,
                   std::string* error) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return *error = std::string("cannot open ") + path, false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long end = std::ftell(f);
    uint64_t size = end < 0 ? 0 : static_cast<uint64_t>(end);
    if (length == 0) length = offset <= size ? size - offset : 0;
    if (offset > size || length > size - offset) {
      *error = "byte range outside the file";
    } else if (std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0) {
      out->resize(length);
      ok = std::fread(out->data(), 1, length, f) == length;
      if (!ok) *error = "short read";
    }
  }
  std::fclose(f);
  return ok;
}
