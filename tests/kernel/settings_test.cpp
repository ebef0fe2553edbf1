/*
 * Checks how settings are put together from defaults, the text of a config file and environment
 * variables, with the environment winning. Bad entries are reported as problems while the good
 * ones around them still apply. The environment tests change variables of the whole process, so
 * each sets or unsets the ones it depends on before calling LoadSettings.
 */
#include <gtest/gtest.h>

#include "kernel/kernel.h"
#include "temp_dir.h"

namespace {

TEST(Settings, ConfigFileLines) {
  kernel::Settings s;
  std::vector<std::string> problems = kernel::ApplyConfigText(
      "# drives\n"
      "drive.C = /srv/c\n"
      "Drive.d=/srv/d \n"
      "codepage = 932\n"
      "dos-support = off\n"
      "modules = RUDIVO, OTHER\n"
      "terminal = xterm\n"
      "dosbox = /opt/dosbox/bin/dosbox\n"
      "screen-height = 768\n"
      "drive.E = relative/dir\n"
      "codepage = 1252\n"
      "no equals sign\n"
      "colour = blue\n",
      s);
  EXPECT_EQ(s.drives.at('C'), "/srv/c");
  EXPECT_EQ(s.drives.at('D'), "/srv/d");
  EXPECT_FALSE(s.drives.contains('E'));
  // The rejected 1252 further down leaves the earlier 932 in place.
  EXPECT_EQ(s.codePage, 932);
  // The byte runs opposite to the word: off gives 1 and on gives 0.
  EXPECT_EQ(s.dosSupportByte, 1);
  EXPECT_EQ(s.modules, (std::vector<std::string>{"RUDIVO", "OTHER"}));
  EXPECT_EQ(s.terminal, "xterm");
  EXPECT_EQ(s.dosbox, "/opt/dosbox/bin/dosbox");
  EXPECT_EQ(s.screenHeight, 768);
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(problems[0].rfind("line 10:", 0), 0u);
  EXPECT_EQ(problems[1].rfind("line 11:", 0), 0u);
  EXPECT_EQ(problems[3].rfind("line 13:", 0), 0u);
}

TEST(Settings, EnvironmentOverridesTheFile) {
  TempDir tmp;
  tmp.Write("platform.conf", "drive.D = /from/file\ncodepage = 437\nbogus\n");
  setenv("PALLASTER_PLATFORM_CONF", (tmp / "platform.conf").c_str(), 1);
  setenv("PALLASTER_DRIVES", "D=/from/env;E=/e;bad", 1);
  setenv("PALLASTER_CODEPAGE", "850", 1);
  setenv("PALLASTER_DOS_SUPPORT", "on", 1);
  setenv("PALLASTER_MODULES", "RUDIVO", 1);
  std::vector<std::string> problems;
  kernel::Settings s = kernel::LoadSettings(&problems);
  EXPECT_EQ(s.drives.at('D'), "/from/env");
  EXPECT_EQ(s.drives.at('E'), "/e");
  // Neither source names C, so it comes from the defaults.
  EXPECT_TRUE(s.drives.contains('C'));
  EXPECT_EQ(s.codePage, 850);
  EXPECT_EQ(s.dosSupportByte, 0);
  EXPECT_EQ(s.modules, std::vector<std::string>{"RUDIVO"});
  EXPECT_EQ(problems.size(), 2u);  // "bogus" in the file and "bad" in PALLASTER_DRIVES
}

TEST(Settings, DosSupportFollowsTheEmulatorUnlessSet) {
  TempDir tmp;
  setenv("PALLASTER_PLATFORM_CONF", (tmp / "none.conf").c_str(), 1);
  // An explicit value would win over the emulator check, and an earlier test may have left one.
  unsetenv("PALLASTER_DOS_SUPPORT");
  setenv("PALLASTER_DOSBOX", (tmp / "no-emulator").c_str(), 1);
  EXPECT_EQ(kernel::LoadSettings().dosSupportByte, 1);
  setenv("PALLASTER_DOSBOX", "/bin/true", 1);
  EXPECT_EQ(kernel::LoadSettings().dosSupportByte, 0);
  setenv("PALLASTER_DOS_SUPPORT", "off", 1);
  EXPECT_EQ(kernel::LoadSettings().dosSupportByte, 1);
}

}  // namespace
