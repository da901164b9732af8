// MP3 decoding of a byte block with libmpg123, to signed 16-bit PCM at the
// file's own rate and channel count, read from the start or from any sample.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct mpg123_handle_struct;
// The MP3's bytes and libmpg123's place in them.
struct Mp3Source;

class Mp3Decoder {
 public:
  Mp3Decoder();
  ~Mp3Decoder();
  Mp3Decoder(const Mp3Decoder&) = delete;
  Mp3Decoder& operator=(const Mp3Decoder&) = delete;

  // Takes the whole MP3 and reads up to its first audio frame. False, with
  // error() set, when no MP3 audio is found.
  bool open(std::vector<uint8_t> bytes);
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Decodes up to maxBytes of interleaved samples; 0 at the end.
  size_t read(uint8_t* out, size_t maxBytes);
  // Positions the stream so that the next read() returns its samples from
  // sample frame `sampleFrame` on (at the file's own rate), exactly as a
  // read from the start would have returned them. Past the end, reads give
  // nothing. False, with error() set, when the decoder could not move.
  bool seek(int64_t sampleFrame);
  // Sample frames in the whole stream, or -1 when that is not known.
  int64_t length() const { return length_; }
  const std::string& error() const { return error_; }

 private:
  mpg123_handle_struct* handle_ = nullptr;
  std::unique_ptr<Mp3Source> source_;
  int64_t length_ = -1;
  int rate_ = 0;
  int channels_ = 0;
  std::string error_;
  bool ready_ = false;  // open() succeeded
  bool done_ = false;
};

// Reads [offset, offset + length) of a file, length 0 meaning to its end.
// False, with a reason, when the range is not inside the file.
bool readFileRange(const char* path, uint64_t offset, uint64_t length, std::vector<uint8_t>* out,
                   std::string* error);
