// An installed tree works on its own: cmake --install into a temporary prefix, then the installed
// pallaster and pallaster-programs run from there and find their help file beside them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("pallaster-install-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "home");
    prefix_ = dir_ / "prefix";
    ASSERT_EQ(Shell(std::string(CMAKE_COMMAND_PATH) + " --install " + Quoted(BUILD_DIR) + " --prefix " + Quoted(prefix_) +
                  " >" + Quoted(dir_ / "install.log") + " 2>&1"),
              0)
        << ReadText(dir_ / "install.log");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The installed program with a home of its own, so that no drive C: or setting of the user's
  // gets in, and with no help folder named by the environment.
  std::string Env() const {
    const fs::path home = dir_ / "home";
    return "env -u PALLASTER_HELP_DIR -u PALLASTER_PLATFORM_CONF -u PALLASTER_DRIVES HOME=" + Quoted(home) +
           " XDG_CONFIG_HOME=" + Quoted(home / "config") + " XDG_DATA_HOME=" + Quoted(home / "data") + " ";
  }

  // Runs the installed pallaster with F2 (extended help of the group list window) and answers the
  // dump's help windows.
  nlohmann::json HelpAfterF2() {
    std::ofstream(dir_ / "t.script") << "key F2\ndump " << (dir_ / "d.json").string() << "\n";
    EXPECT_EQ(Shell(Env() + Quoted(prefix_ / "bin/pallaster") + " --headless --no-import --profile " + Quoted(dir_ / "p.db") +
                  " --script " + Quoted(dir_ / "t.script") + " 2>" + Quoted(dir_ / "err")),
              0)
        << ReadText(dir_ / "err");
    std::ifstream f(dir_ / "d.json");
    return f ? nlohmann::json::parse(f)["help"] : nlohmann::json();
  }

  fs::path dir_, prefix_;
};

TEST_F(InstallTest, ThePrefixHoldsTheProgramsTheHelpFileTheDesktopEntryAndTheManualPages) {
  for (const char* file : {"bin/pallaster", "bin/pallaster-programs", "share/pallaster/help/TOLMARH.HLP",
                           "share/applications/pallaster.desktop", "share/icons/hicolor/32x32/apps/pallaster.png",
                           "share/man/man1/pallaster.1", "share/man/man1/pallaster-programs.1"})
    EXPECT_TRUE(fs::is_regular_file(prefix_ / file)) << file;
  const std::string entry = ReadText(prefix_ / "share/applications/pallaster.desktop");
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(entry.find("\nExec=pallaster "), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=pallaster\n"), std::string::npos);
}

TEST_F(InstallTest, TheInstalledPallasterShowsHelpFromItsOwnHelpFile) {
  nlohmann::json help = HelpAfterF2();
  ASSERT_EQ(help.size(), 1u) << "no help window: the installed program found no help file";
  EXPECT_EQ(help[0]["panel"], 1);
  EXPECT_EQ(help[0]["panelTitle"], "Pallaster windows");

  // A help file of the prefix's own, different from the build tree's, is the one shown: the
  // installed program does not read the build tree.
  std::string source = ReadText(HELP_SOURCE);
  const std::string title = ":panel 1 Pallaster windows\n";
  const size_t at = source.find(title);
  ASSERT_NE(at, std::string::npos);
  source.replace(at, title.size(), ":panel 1 The installed help file\n");
  std::ofstream(dir_ / "marked.help") << source;
  ASSERT_EQ(Shell(std::string(HELPC_BIN) + " " + Quoted(dir_ / "marked.help") + " " +
                Quoted(prefix_ / "share/pallaster/help/TOLMARH.HLP")),
            0);
  help = HelpAfterF2();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0]["panelTitle"], "The installed help file");
}

TEST_F(InstallTest, TheInstalledToolWorksOnAProfileThatPallasterThenShows) {
  const std::string tool = Env() + Quoted(prefix_ / "bin/pallaster-programs") + " --profile " + Quoted(dir_ / "p.db");
  ASSERT_EQ(Shell(tool + " group-create Tools"), 0);
  ASSERT_EQ(Shell(tool + " add Tools Shell /bin/sh >/dev/null"), 0);
  std::ofstream(dir_ / "t.script") << "dump " << (dir_ / "d.json").string() << "\n";
  ASSERT_EQ(Shell(Env() + Quoted(prefix_ / "bin/pallaster") + " --headless --no-import --profile " + Quoted(dir_ / "p.db") +
                " --script " + Quoted(dir_ / "t.script")),
            0);
  std::ifstream f(dir_ / "d.json");
  const nlohmann::json windows = nlohmann::json::parse(f)["itemWindows"];
  ASSERT_GE(windows.size(), 2u);
  EXPECT_EQ(windows[0]["items"][0]["title"], "Tools");
  EXPECT_EQ(windows[1]["items"][0]["title"], "Shell");
}

TEST_F(InstallTest, TheManualPagesFormatWithoutWarnings) {
  if (Shell("command -v groff >/dev/null") != 0) GTEST_SKIP() << "groff is not installed";
  for (const char* page : {"pallaster.1", "pallaster-programs.1"}) {
    const fs::path err = dir_ / "groff.err";
    EXPECT_EQ(Shell("groff -man -Tutf8 -ww -z " + Quoted(prefix_ / "share/man/man1" / page) + " 2>" + Quoted(err)), 0);
    EXPECT_EQ(ReadText(err), "") << page;
  }
}

}  // namespace
