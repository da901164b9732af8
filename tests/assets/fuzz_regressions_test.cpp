// Inputs that made a fuzz target fail, and hand-made hostile ones, replayed
// through the same harness: tests/data/fuzz/<target>/<file>, each held to
// its outcome. Under the sanitizers any read or write out of bounds fails the
// run. New crashes from scripts/fuzz.sh are copied there, with a row below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "assets/images.h"
#include "fuzz/harness.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Every saved input and what must become of it. An input saved without a row
// here fails the test, so each one is held to an outcome.
struct Saved {
  const char* target;
  const char* file;
  long outcome;  // see harness.h: openArchive's result, the decoder's, or the PCM bytes
};
const Saved kSaved[] = {
    {"archive", "entry-wraps.dat", 0},      // opens; the wrapping entry is never found
    {"archive", "huge-directory.dat", -2},  // a directory far larger than the file
    {"pcx", "huge-dimensions.pcx", kImageDamaged},  // shorter than a header and a palette
    {"pcx", "short-of-palette.pcx", kImageDamaged},
    {"sgi", "row-table-outside.sgi", kFuzzSgiExit},
    {"sgi", "verbatim-huge.sgi", kFuzzSgiExit},
    {"tga", "id-and-pixels-missing.tga", kImageTooLarge},
    {"tga", "run-past-end.tga", 0},  // the run of 128 ends with the picture's fourth pixel
    {"mp3", "header-then-junk.bin", -1},  // one frame header, then no frame: not MP3
    {"mp3", "range-outside.bin", -1},
};

long replay(const std::string& target, const std::vector<uint8_t>& b) {
  if (target == "archive") return fuzzArchive(b.data(), b.size());
  if (target == "mp3") return fuzzMp3(b.data(), b.size());
  return fuzzImage(target.c_str(), b.data(), b.size());
}

TEST(FuzzRegressionTest, EverySavedInputHasItsOutcome) {
  const fs::path root = fs::path(KELVRA_SOURCE_DIR) / "tests/data/fuzz";
  for (const Saved& s : kSaved) {
    SCOPED_TRACE(std::string(s.target) + "/" + s.file);
    const fs::path file = root / s.target / s.file;
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(replay(s.target, readFile(file.string())), s.outcome);
  }
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::string target = e.path().parent_path().filename().string(), file = e.path().filename().string();
    const bool listed = std::any_of(std::begin(kSaved), std::end(kSaved),
                                    [&](const Saved& s) { return target == s.target && file == s.file; });
    EXPECT_TRUE(listed) << e.path() << " has no expected outcome in kSaved";
  }
}

}  // namespace
