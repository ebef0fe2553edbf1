/*
 * Checks how drive letters map to host directories, and how the current drive and the directory of
 * each drive steer path resolution. The fixture maps C: and E: to real directories and D: to one
 * that is absent, so both ready and unready drives are at hand. Tests change the current drive or
 * directory through the kernel calls and then look at what paths resolve to. The last test leaves
 * the fixture aside and lets settings loaded from the environment supply drive C:.
 */
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "temp_dir.h"

namespace {

using kernel::Error;

class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tmp / "c/Games/Chess");
    std::filesystem::create_directories(tmp / "e/Work");
    kernel::Settings s;
    s.drives['C'] = tmp / "c";
    s.drives['D'] = tmp / "absent";  // mapped, but its directory does not exist: not ready
    s.drives['E'] = tmp / "e";
    // The tests count on C: being the current drive, at its root, after this call.
    kernel::Configure(s);
  }
  TempDir tmp;
};

TEST_F(Drives, SelectingDrivesChecksTheMapAndTheDirectory) {
  EXPECT_EQ(kernel::QueryCurrentDrive(), 3);
  // Drives count from A: as 1: 4 is D:, mapped but without its directory, 6 is the unmapped F:,
  // and 27 lies past Z:. The failed calls must leave the current drive at 3.
  EXPECT_EQ(kernel::SelectDrive(4), Error::NotReady);
  EXPECT_EQ(kernel::SelectDrive(6), Error::InvalidDrive);
  EXPECT_EQ(kernel::SelectDrive(27), Error::InvalidDrive);
  EXPECT_EQ(kernel::QueryCurrentDrive(), 3);
  EXPECT_EQ(kernel::SelectDrive(5), Error::None);
  EXPECT_EQ(kernel::QueryCurrentDrive(), 5);
}

TEST_F(Drives, EachDriveKeepsItsOwnCurrentDirectory) {
  ASSERT_EQ(kernel::ChangeDirectory("C:\\GAMES/chess"), Error::None);
  ASSERT_EQ(kernel::ChangeDirectory("E:work"), Error::None);
  using Directory = kernel::ErrorOr<std::string>;
  EXPECT_EQ(kernel::QueryCurrentDirectory(3), Directory("Games\\Chess"));  // the on-disk spelling
  EXPECT_EQ(kernel::QueryCurrentDirectory(5), Directory("Work"));
  EXPECT_EQ(kernel::QueryCurrentDrive(), 3);  // a directory change on E: leaves the drive alone
  ASSERT_EQ(kernel::SelectDrive(5), Error::None);
  // Drive 0 stands for the current drive, which is now E:.
  EXPECT_EQ(kernel::QueryCurrentDirectory(0), Directory("Work"));
  EXPECT_EQ(kernel::CurrentHostDirectory(), tmp / "e/Work");
  EXPECT_EQ(kernel::QueryCurrentDirectory(6).Failure(), Error::InvalidDrive);
}

TEST_F(Drives, PathsResolveOnDrivesAndOnTheHost) {
  ASSERT_EQ(kernel::ChangeDirectory("C:\\Games"), Error::None);
  struct Case {
    const char* path;
    Error error;
    std::filesystem::path host;
  };
  // The current directory is C:\Games. In the fourth case the path goes down to Chess, two of the
  // four ".." reach the root, and the other two have no effect.
  const Case cases[] = {
      {"C:\\games\\chess\\x.txt", Error::None, tmp / "c/Games/Chess/x.txt"},
      {"c:/Games/Chess", Error::None, tmp / "c/Games/Chess"},
      {"C:chess", Error::None, tmp / "c/Games/Chess"},           // relative to C:'s directory
      {"chess\\..\\..\\..\\..", Error::None, tmp / "c"},         // never above the root
      {"\\Games", Error::None, tmp / "c/Games"},                 // root of the current drive
      {"E:\\Work\\new\\file", Error::None, tmp / "e/Work/new/file"},
      {"/usr/bin/../lib", Error::None, "/usr/lib"},              // host path as it stands
      {"D:\\x", Error::NotReady, {}},
      {"Q:\\x", Error::InvalidDrive, {}},
      {"", Error::PathNotFound, {}},
  };
  for (const Case& c : cases) {
    const auto host = kernel::ResolvePath(c.path);
    EXPECT_EQ(host.Failure(), c.error) << c.path;
    // Failing cases carry an empty host path, so only a successful result is compared.
    if (host) {
      EXPECT_EQ(*host, c.host) << c.path;
    }
  }
  // This makes 303 characters, too long even though the drive is valid.
  std::string tooLong = "C:\\" + std::string(300, 'a');
  EXPECT_EQ(kernel::ResolvePath(tooLong).Failure(), Error::NameTooLong);
}

TEST_F(Drives, HostPathsResolveToTheirNormalFormLetterForLetter) {
  // Paths already normal are taken as they stand; every other is made normal.
  for (const char* path : {"/", "/usr/share/icons/a.png", "/a/b/", "/a.b/..c/c..", "/.hidden/x", "//", "//a", "/a//b",
                           "/a/./b", "/a/.", "/a/..", "/a/b/../c", "/..", "/./", "/a/b//", "/a/b/.", "/a/b/.x/"}) {
    const auto host = kernel::ResolvePath(path);
    ASSERT_TRUE(host) << path;
    // Compares the native strings because path equality goes by elements, and "/a//b" would count
    // as equal to "/a/b".
    EXPECT_EQ(host->native(), std::filesystem::path(path).lexically_normal().native()) << path;
  }
}

TEST_F(Drives, HostDirectoriesCanBeCurrentUntilADriveIsSelected) {
  ASSERT_EQ(kernel::ChangeDirectory((tmp / "e").string()), Error::None);
  // With a host directory current, a relative name resolves there, not on a drive.
  EXPECT_EQ(kernel::ResolvePath("Work"), kernel::ErrorOr<std::filesystem::path>(tmp / "e/Work"));
  ASSERT_EQ(kernel::SelectDrive(3), Error::None);
  // Selecting C: replaces the host directory with C:'s own, still the root since nothing changed
  // it.
  EXPECT_EQ(kernel::CurrentHostDirectory(), tmp / "c");
  EXPECT_EQ(kernel::ChangeDirectory("C:\\nowhere"), Error::PathNotFound);
  EXPECT_EQ(kernel::ChangeDirectory((tmp / "nowhere").string()), Error::PathNotFound);
}

TEST_F(Drives, DrivePathsAreFoundForHostPaths) {
  std::string drivePath;
  ASSERT_TRUE(kernel::DrivePathFor(tmp / "c/Games/x.exe", drivePath));
  EXPECT_EQ(drivePath, "C:\\Games\\x.exe");
  ASSERT_TRUE(kernel::DrivePathFor(tmp / "e", drivePath));
  // The mapped directory itself becomes the drive's root, with its backslash.
  EXPECT_EQ(drivePath, "E:\\");
  EXPECT_FALSE(kernel::DrivePathFor("/usr/bin/ls", drivePath));
}

TEST(DefaultDrive, DriveCIsCreatedOnFirstUse) {
  TempDir tmp;
  setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
  // The configuration file named here does not exist and PALLASTER_DRIVES is cleared, so no
  // mapping from outside gets in. All three variables must be set before LoadSettings, and they
  // stay changed for later tests in the same process.
  setenv("PALLASTER_PLATFORM_CONF", (tmp / "none.conf").c_str(), 1);
  unsetenv("PALLASTER_DRIVES");
  kernel::Configure(kernel::LoadSettings());
  EXPECT_EQ(kernel::SelectDrive(3), Error::None);
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "pallaster/drives/c"));
}

}  // namespace
