// libmpg123 over a block in memory, read through a replaced reader so that
// the decoder can move about the block: a seek jumps by the stream's frame
// index instead of decoding everything before the wanted sample.
#include "platform/mp3.h"

#include <mpg123.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>

struct Mp3Source {
  std::vector<uint8_t> bytes;
  uint64_t pos = 0;
};

namespace {
bool libraryReady() {
  static const bool ok = mpg123_init() == MPG123_OK;
  return ok;
}

// The reader libmpg123 calls, POSIX read and lseek over the block.
mpg123_ssize_t readBlock(void* handle, void* out, size_t count) {
  auto* s = static_cast<Mp3Source*>(handle);
  const uint64_t left = s->bytes.size() - s->pos;
  const size_t n = count < left ? count : static_cast<size_t>(left);
  if (n) std::memcpy(out, s->bytes.data() + s->pos, n);
  s->pos += n;
  return static_cast<mpg123_ssize_t>(n);
}

off_t seekBlock(void* handle, off_t offset, int whence) {
  auto* s = static_cast<Mp3Source*>(handle);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->pos)
               : whence == SEEK_END ? static_cast<int64_t>(s->bytes.size()) : -1;
  if (base < 0) return -1;
  const int64_t to = base + static_cast<int64_t>(offset);
  if (to < 0 || to > static_cast<int64_t>(s->bytes.size())) return -1;
  s->pos = static_cast<uint64_t>(to);
  return static_cast<off_t>(to);
}
}  // namespace

Mp3Decoder::Mp3Decoder() = default;

Mp3Decoder::~Mp3Decoder() {
  if (handle_) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }
}

bool Mp3Decoder::open(std::vector<uint8_t> bytes) {
  if (handle_) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
    handle_ = nullptr;
  }
  rate_ = channels_ = 0;
  length_ = -1;
  ready_ = false;
  done_ = false;
  error_.clear();
  source_ = std::make_unique<Mp3Source>();
  source_->bytes = std::move(bytes);
  if (!libraryReady()) return error_ = "libmpg123 failed to initialise", false;
  int err = MPG123_OK;
  handle_ = mpg123_new(nullptr, &err);
  if (!handle_) return error_ = "libmpg123: no decoder", false;
  mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Junk before the first frame is tolerated only briefly, so that a file
  // that is not an MP3 at all is not taken for one by chance.
  mpg123_param(handle_, MPG123_RESYNC_LIMIT, 4096, 0);
  // A full index of every frame's place: a seek then lands on its frame
  // directly, whatever the bit rates along the way.
  mpg123_param(handle_, MPG123_INDEX_SIZE, -1000, 0);
  // After a seek, frames before the wanted one are decoded (and thrown
  // away) to refill the bit reservoir and the filter bank: libmpg123's
  // default of four leaves the first samples wrong where frames are small
  // (low variable bit rates, the quiet end of a song), as a reservoir of up
  // to 511 bytes then spans many frames. Each costs a few microseconds.
  mpg123_param(handle_, MPG123_PREFRAMES, 24, 0);
  mpg123_format_none(handle_);
  const long rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
  for (long r : rates) mpg123_format(handle_, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (source_->bytes.empty()) return error_ = "empty stream", false;
  if (mpg123_replace_reader_handle(handle_, readBlock, seekBlock, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle_, source_.get()) != MPG123_OK)
    return error_ = "libmpg123: cannot open the stream", false;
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
      // Walking the frame headers (no decoding) fills the index and gives
      // the exact length; then back to the first sample. A stream the walk
      // stumbles on still plays: it only seeks less well.
      mpg123_scan(handle_);
      if (mpg123_seek(handle_, 0, SEEK_SET) != 0) return error_ = mpg123_strerror(handle_), false;
      const off_t length = mpg123_length(handle_);
      length_ = length < 0 ? -1 : static_cast<int64_t>(length);
      ready_ = true;
      return true;
    }
    if (rc == MPG123_OK) continue;
    error_ = rc == MPG123_DONE || rc == MPG123_NEED_MORE ? "no MP3 audio found" : mpg123_strerror(handle_);
    return false;
  }
}

size_t Mp3Decoder::read(uint8_t* out, size_t maxBytes) {
  if (!ready_ || done_) return 0;
  size_t total = 0;
  while (total < maxBytes) {
    size_t got = 0;
    int rc = mpg123_read(handle_, out + total, maxBytes - total, &got);
    total += got;
    if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK) continue;
    // DONE, or an error: the stream is over.
    done_ = true;
    break;
  }
  return total;
}

bool Mp3Decoder::seek(int64_t sampleFrame) {
  if (!ready_) return error_ = "no stream to seek in", false;
  if (sampleFrame < 0) sampleFrame = 0;
  if (length_ >= 0 && sampleFrame >= length_) {
    done_ = true;
    return true;
  }
  const off_t at = mpg123_seek(handle_, static_cast<off_t>(sampleFrame), SEEK_SET);
  if (at < 0) {
    error_ = mpg123_strerror(handle_);
    done_ = true;
    return false;
  }
  done_ = false;
  return true;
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
