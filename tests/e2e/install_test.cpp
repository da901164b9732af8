// The install tree and the Debian package hold both programs, the archive,
// the desktop entry and the icon, and the installed demo finds its archive
// from any working folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The build folder the demo under test was built in.
std::string buildDir() { return fs::path(KELVRA_BIN).parent_path().parent_path().string(); }

const char* const kInstalled[] = {"bin/kelvra", "bin/kelvra-tool", "share/kelvra/data.dat",
                                  "share/applications/kelvra.desktop",
                                  "share/icons/hicolor/256x256/apps/kelvra.png"};

TEST(InstallTest, TreeHoldsEverythingAndTheDemoFindsItsArchive) {
  TempDir t;
  RunResult r = runCommand("cmake --install " + buildDir() + " --prefix " + t.file("usr"), t.path(), {}, 120);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  for (const char* f : kInstalled) EXPECT_TRUE(fs::is_regular_file(t.file("usr/") + f)) << f;
  EXPECT_EQ(readFile(t.file("usr/share/kelvra/data.dat")), readFile(demoArchive()));
  r = runCommand(t.file("usr/bin/kelvra") + " --version", t.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("kelvra ", 0), 0u) << r.out;
  // No data.dat in the working folder: the installed one plays (until
  // Ctrl-C, which ends it with 130); an explicit --data is taken as given.
  r = runCommand("timeout --preserve-status -s INT 3 " + t.file("usr/bin/kelvra"), t.path(),
                 {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, 60);
  EXPECT_EQ(r.status, 130) << r.err;
  r = runCommand(t.file("usr/bin/kelvra") + " --data nothing.dat", t.path(),
                 {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, 60);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Error: Error opening PAK file"), std::string::npos) << r.err;
}

TEST(InstallTest, DebianPackageHoldsTheSameTree) {
  if (runCommand("sh -c 'command -v cpack && command -v dpkg-deb'").status != 0)
    GTEST_SKIP() << "cpack or dpkg-deb not installed";
  TempDir t;
  RunResult r = runCommand("cpack -G DEB -B " + t.path() + " --config " + buildDir() + "/CPackConfig.cmake",
                           t.path(), {}, 300);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  r = runCommand("sh -c 'dpkg-deb -c *.deb'", t.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : kInstalled) EXPECT_NE(r.out.find(std::string("./usr/") + f + "\n"), std::string::npos) << f;
}

}  // namespace
