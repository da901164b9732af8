// Inputs that made a fuzz target fail, and hand-made hostile ones, replayed
// through the same harness: tests/data/fuzz/<target>/<file>. Under the
// sanitizers any read or write out of bounds fails the run. New crashes from
// scripts/fuzz.sh are copied there.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/harness.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

void replayAll(const std::string& target, void (*run)(const std::string&, const std::vector<uint8_t>&)) {
  const fs::path dir = fs::path(KELVRA_SOURCE_DIR) / "tests/data/fuzz" / target;
  size_t replayed = 0;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      SCOPED_TRACE(e.path().string());
      run(target, readFile(e.path().string()));
      ++replayed;
    }
  if (replayed == 0) GTEST_SKIP() << "no saved inputs for " << target;
  ::testing::Test::RecordProperty("replayed", static_cast<int>(replayed));
}

void image(const std::string& ext, const std::vector<uint8_t>& bytes) { fuzzImage(ext.c_str(), bytes.data(), bytes.size()); }

TEST(FuzzRegressionTest, ArchiveInputs) {
  replayAll("archive", [](const std::string&, const std::vector<uint8_t>& b) { fuzzArchive(b.data(), b.size()); });
}
TEST(FuzzRegressionTest, PcxInputs) { replayAll("pcx", image); }
TEST(FuzzRegressionTest, TgaInputs) { replayAll("tga", image); }
TEST(FuzzRegressionTest, SgiInputs) { replayAll("sgi", image); }
TEST(FuzzRegressionTest, Mp3Inputs) {
  replayAll("mp3", [](const std::string&, const std::vector<uint8_t>& b) { fuzzMp3(b.data(), b.size()); });
}

}  // namespace
