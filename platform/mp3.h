// MP3 decoding of a byte block with libmpg123, to signed 16-bit PCM at the
// file's own rate and channel count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

class Mp3Decoder {
 public:
  Mp3Decoder() = default;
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
  const std::string& error() const { return error_; }

 private:
  mpg123_handle_struct* handle_ = nullptr;
  std::vector<uint8_t> bytes_;
  int rate_ = 0;
  int channels_ = 0;
  std::string error_;
  bool done_ = false;
};

// Reads [offset, offset + length) of a file, length 0 meaning to its end.
// False, with a reason, when the range is not inside the file.
bool readFileRange(const char* path, uint64_t offset, uint64_t length, std::vector<uint8_t>* out,
                   std::string* error);
