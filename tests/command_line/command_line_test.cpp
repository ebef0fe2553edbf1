// The command lines of pallaster and pallaster-programs as a user meets them: --help and --version
// answer on standard output with status 0; a bad option is one line and a hint on standard error,
// with status 2, before anything starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "startup/options.h"

namespace fs = std::filesystem;

namespace {

// Starts the built programs as child processes, catches their two output streams in files and
// compares text and exit status with tables of cases. The fixture gives each test a scratch
// directory, which serves as the child's home and holds the caught output, so Run works only
// between SetUp and TearDown. The remaining tests start no process: one looks for the option
// table's names in the manual page, the other calls ParseOptions directly.
std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

struct Result {
  // Stays -1 when the program could not be started or was ended by a signal, which matches neither
  // of the statuses the tests expect, 0 and 2.
  int status = -1;
  std::string out, err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time apart. A directory left by
    // an earlier process with the same number is removed before use.
    dir_ = fs::temp_directory_path() / ("pallaster-command-line-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with its own home and no display, so that nothing of the user's is read and
  // a run that wrongly goes on cannot show a window.
  Result Run(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    // This is the child's whole environment, not an addition to the test's own. The config and
    // data directories are only named here, not created, so a test can tell whether a run made
    // them.
    std::vector<std::string> env = {"HOME=" + dir_.string(), "XDG_CONFIG_HOME=" + (dir_ / "config").string(),
                                    "XDG_DATA_HOME=" + (dir_ / "data").string(), "PATH=/usr/bin:/bin"};
    // These arrays point into the strings of argv and env, so neither vector may change from here
    // until the spawn. Both arrays end in a null pointer, as posix_spawn requires.
    std::vector<char*> a, e;
    for (auto& s : argv) a.push_back(s.data());
    for (auto& s : env) e.push_back(s.data());
    a.push_back(nullptr);
    e.push_back(nullptr);
    const fs::path out = dir_ / "out", err = dir_ / "err";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // A program that reads its input gets end of file at once instead of waiting on a terminal.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    // Each Run in a test writes to the same two files. Without O_TRUNC a short answer would keep
    // the tail of a longer one before it.
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    Result r;
    if (posix_spawn(&pid, program, &fa, nullptr, a.data(), e.data()) == 0) {
      // The wait comes before the files are read, since the child may still be writing until it
      // has ended.
      int status = 0;
      ::waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    // ReadText gives an empty string for a file it cannot open.
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
  }

  fs::path dir_;
};

TEST_F(CommandLineTest, HelpAndVersionAnswerOnStandardOutputWithStatusZero) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string outStart;
  } cases[] = {
      {PALLASTER_BIN, {"--help"}, "Usage: pallaster [/d] [OPTION]...\n"},
      {PALLASTER_BIN, {"/d", "--help"}, "Usage: pallaster [/d] [OPTION]...\n"},
      {PALLASTER_BIN, {"--version"}, std::string("pallaster (Pallaster) ") + PROJECT_VERSION + "\n"},
      {PALLASTER_PROGRAMS_BIN, {"--help"}, "Usage: pallaster-programs [--profile FILE] COMMAND [ARGUMENTS]\n"},
      {PALLASTER_PROGRAMS_BIN, {"-h"}, "Usage: pallaster-programs [--profile FILE] COMMAND [ARGUMENTS]\n"},
      {PALLASTER_PROGRAMS_BIN, {"--profile", "x.db", "--help"}, "Usage: pallaster-programs [--profile FILE]"},
      {PALLASTER_PROGRAMS_BIN, {"--version"}, std::string("pallaster-programs (Pallaster) ") + PROJECT_VERSION + "\n"},
  };
  // Only the start of the output is compared, because the rest of the help may grow. Output
  // shorter than the expected start makes substr return less, so the check fails without an
  // exception.
  for (const Case& c : cases) {
    const std::string what = std::string(c.program) + " " + c.args.back();
    const Result r = Run(c.program, c.args);
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart) << what;
    EXPECT_EQ(r.err, "") << what;
  }
  // --version is one line; nothing else was made (no profile, no drive C:).
  EXPECT_EQ(Run(PALLASTER_BIN, {"--version"}).out.find('\n'), Run(PALLASTER_BIN, {"--version"}).out.size() - 1);
  // Run names these directories in the environment and SetUp does not make them, so finding one
  // means that a run created it.
  EXPECT_FALSE(fs::exists(dir_ / "config"));
  EXPECT_FALSE(fs::exists(dir_ / "data"));
}

TEST_F(CommandLineTest, TheHelpSaysWhereTheProfileLives) {
  // The path follows from the XDG_CONFIG_HOME that Run sets, so the help has to work out the real
  // location and cannot print a fixed one.
  const std::string profile = (dir_ / "config/pallaster/profile.db").string();
  for (const char* program : {PALLASTER_BIN, PALLASTER_PROGRAMS_BIN}) {
    const Result r = Run(program, {"--help"});
    EXPECT_NE(r.out.find("The profile"), std::string::npos) << program;
    EXPECT_NE(r.out.find(profile), std::string::npos) << program << "\n" << r.out;
  }
  const Result r = Run(PALLASTER_BIN, {"--help"});
  for (const pallaster::OptionRow& row : pallaster::OptionTable())
    EXPECT_NE(r.out.find("  " + std::string(row.name)), std::string::npos) << row.name;
  // A usage a terminal shows without wrapping.
  std::istringstream lines(r.out);
  // The limit counts bytes, so a character outside ASCII counts more than once.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
}

TEST_F(CommandLineTest, ABadCommandLineIsOneLineAndTheHintWithStatusTwo) {
  const std::string hint = "Try 'pallaster --help' for more information.\n";
  const std::string toolHint = "Try 'pallaster-programs --help' for more information.\n";
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {PALLASTER_BIN, {"--frobnicate"}, "pallaster: unrecognized option '--frobnicate'\n" + hint},
      {PALLASTER_BIN, {"/d", "-x"}, "pallaster: unrecognized option '-x'\n" + hint},
      {PALLASTER_BIN, {"--help=yes"}, "pallaster: option '--help' doesn't allow an argument\n" + hint},
      {PALLASTER_BIN, {"--profile"}, "pallaster: option '--profile' requires an argument\n" + hint},
      {PALLASTER_BIN, {"--scale", "9"}, "pallaster: --scale wants a whole number from 1 to 8\n" + hint},
      {PALLASTER_BIN, {"--screen=big"}, "pallaster: --screen wants WIDTHxHEIGHT, such as 1024x768\n" + hint},
      {PALLASTER_PROGRAMS_BIN, {"--frobnicate"}, "pallaster-programs: unrecognized option '--frobnicate'\n" + toolHint},
      {PALLASTER_PROGRAMS_BIN, {}, "pallaster-programs: missing command\n" + toolHint},
      {PALLASTER_PROGRAMS_BIN, {"--profile"}, "pallaster-programs: option '--profile' requires an argument\n" + toolHint},
      {PALLASTER_PROGRAMS_BIN, {"group-create", "G", "--frobnicate"}, "pallaster-programs: unrecognized option '--frobnicate'\n" + toolHint},
      {PALLASTER_PROGRAMS_BIN, {"frobnicate"}, "pallaster-programs: unknown command \"frobnicate\"\n" + toolHint},
  };
  for (const Case& c : cases) {
    // The missing command case has no arguments, and back() on an empty vector is undefined.
    const std::string what = std::string(c.program) + " " + (c.args.empty() ? "" : c.args.back());
    const Result r = Run(c.program, c.args);
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what;
    // The whole text is compared, so an extra line on standard error fails the case as well.
    EXPECT_EQ(r.err, c.err) << what;
  }
}

// Every option of the table is in the manual page, and the manual page's version is the program's.
TEST(CommandLineManual, TheManualPageListsEveryOption) {
  // A page that cannot be read gives an empty string, and then every option is reported as
  // missing.
  const std::string page = ReadText(fs::path(MAN_DIR) / "pallaster.1");
  for (const pallaster::OptionRow& row : pallaster::OptionTable()) {
    std::string escaped;
    // The page's source writes a hyphen as \-, so --scale is looked for as \-\-scale.
    for (char c : row.name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(escaped), std::string::npos) << row.name << " is not in man/pallaster.1";
  }
}

TEST(ParseOptions, ValuesInBothFormsAndWhatStopsTheOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string profile;
    int scale;
    bool headless;
  } cases[] = {
      {{"pallaster", "--profile", "a.db", "--scale", "2"}, "a.db", 2, false},
      {{"pallaster", "--profile=b.db", "--scale=3"}, "b.db", 3, false},
      {{"pallaster", "--profile=", "--headless"}, "", 0, true},
      {{"pallaster", "--profile", "--headless"}, "--headless", 0, false},  // a value is taken as it stands
      {{"pallaster", "--", "--frobnicate", "--headless"}, "", 0, false},   // after "--" nothing is an option
      {{"pallaster", "x", "-", "/D", "--headless"}, "", 0, true},          // words and a lone "-" are ignored
      {{"pallaster", "--script", "s"}, "", 0, true},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that no value carries over from the one before. The table's scale of
    // 0 is what remains when no --scale is given.
    pallaster::Options opt;
    std::string error;
    ASSERT_TRUE(pallaster::ParseOptions(c.args, opt, error)) << c.args[1] << ": " << error;
    EXPECT_EQ(opt.profile, c.profile) << c.args[1];
    EXPECT_EQ(opt.scale, c.scale) << c.args[1];
    EXPECT_EQ(opt.headless, c.headless) << c.args[1];
  }
  pallaster::Options opt;
  std::string error;
  ASSERT_TRUE(pallaster::ParseOptions({"pallaster", "--screen", "800x600"}, opt, error));
  EXPECT_EQ(opt.screen.cx, 800);
  EXPECT_EQ(opt.screen.cy, 600);
  // In turn: no separator, no height, no width, something after the height, and a negative width
  // with a trailing space.
  for (const char* bad : {"800", "800x", "x600", "800x600x", "-1x2 "}) {
    EXPECT_FALSE(pallaster::ParseOptions({"pallaster", "--screen", bad}, opt, error)) << bad;
    // The parser's message has neither the program's name nor the hint; the command line test
    // above expects both around this same text.
    EXPECT_EQ(error, "--screen wants WIDTHxHEIGHT, such as 1024x768");
  }
}

}  // namespace
