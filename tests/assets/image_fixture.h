// Shared by the decoder and image-table tests: a fixture that leaves the
// global image table as it found it, and small helpers for byte fixtures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/archive.h"
#include "assets/images.h"
#include "tests/support/test_support.h"

namespace imagetest {

inline void put16le(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put16be(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
inline void put32be(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void append(std::vector<uint8_t>& b, const std::vector<uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); }

// The pixels of a decoded image, as a vector for comparisons.
inline std::vector<uint8_t> pixelsOf(int id) {
  const ImageRecord* r = imageTable[id];
  const size_t n = static_cast<size_t>(r->width) * r->height * (r->pixelFormat == GL_RGBA ? 4 : 3);
  return std::vector<uint8_t>(r->pixels, r->pixels + n);
}

// The first n bytes: a file cut short.
inline std::vector<uint8_t> prefix(const std::vector<uint8_t>& b, size_t n) {
  return std::vector<uint8_t>(b.begin(), b.begin() + std::min(n, b.size()));
}

// A decoder's record: its size, format and the texture parameters of flags 0.
inline void expectDecoded(int id, int width, int height, GLenum format) {
  ASSERT_GE(id, 0);
  const ImageRecord& r = *imageTable[id];
  EXPECT_EQ(r.width, width);
  EXPECT_EQ(r.height, height);
  EXPECT_EQ(r.pixelFormat, format);
  EXPECT_EQ(r.internalFormat, format);
  EXPECT_EQ(r.filter, static_cast<GLenum>(GL_LINEAR_MIPMAP_NEAREST));
  EXPECT_EQ(r.wrap, static_cast<GLenum>(GL_REPEAT));
  EXPECT_EQ(r.envMode, static_cast<GLenum>(GL_REPLACE));
}

// Every image loaded during a test is freed afterwards and the counter put
// back, so that each test sees ids from the same start and a full table in
// one test does not leak into the next.
class ImageTableTest : public ::testing::Test {
 protected:
  void SetUp() override { first = imageCount; }
  void TearDown() override {
    for (int id = first; id < imageCount; ++id) freeImage(id);
    imageCount = first;
    archiveFileName = "data.dat";
  }
  // Writes `bytes` as a file in the temporary folder and loads it by path.
  int loadBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    writeFile(dir.file(name), bytes);
    return loadImage(dir.file(name).c_str(), kFromFile);
  }
  // An archive holding `files`, opened as the demo's archive.
  void openArchiveOf(const std::vector<PackFile>& files) {
    archivePath = dir.file("data.dat");
    std::string error;
    ASSERT_TRUE(writePack(files, archivePath, &error)) << error;
    archiveFileName = archivePath.c_str();
    ASSERT_EQ(openArchive(), 0);
  }
  int first = 0;
  TempDir dir;
  std::string archivePath;
};

}  // namespace imagetest
