// Whole-program runs on files that start-up reads and the user can put anything into: the help file
// on drive C:. Whatever they hold, Pallaster comes up.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "restricted_child.h"
#include "whole_run.h"

namespace {

using pallaster_test::ReadJson;
using pallaster_test::TempDir;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs pallaster on the folder's profile with drive C: at dir/c and the address space limited to
// limitBytes (0: no limit); its exit status, or -1 when it died.
int RunWithDriveC(const TempDir& dir, const std::string& script, rlim_t limitBytes) {
  std::ofstream(dir.Path() / "t.script") << script;
  const std::string profile = (dir.Path() / "p.db").string(), scriptPath = (dir.Path() / "t.script").string();
  const std::string drives = "PALLASTER_DRIVES=C=" + (dir.Path() / "c").string();
  const std::string err = (dir.Path() / "err").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (limitBytes) {
      const rlimit limit{limitBytes, limitBytes};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 2);
    ::putenv(const_cast<char*>(drives.c_str()));
    ::unsetenv("PALLASTER_HELP_DIR");
    ::execl(PALLASTER_BIN, PALLASTER_BIN, "--headless", "--profile", profile.c_str(), "--script", scriptPath.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StartupFiles, AOneGigabyteHelpFileUnderAMemoryLimitMeansNoHelpAndPallasterRuns) {
  // A limit that the program fits in with room to spare but that a 1 GB file cannot: a start that
  // reads the file whole dies of it. Under the address sanitizer, whose shadow memory needs a vast
  // address space, the run goes without the limit (the file is still not read).
  const rlim_t limit = kAddressSanitizer ? 0 : rlim_t{700} << 20;
  TempDir dir;
  const auto helpDir = dir.Path() / "c" / "ELVANE" / "HELP";
  std::filesystem::create_directories(helpDir);
  const auto dump = dir.Path() / "d.json";
  const std::string script = "key F1\ndump " + dump.string() + "\n";

  // With the real help file on C:, F1 shows a help window: the sign that the run would show one.
  std::filesystem::copy_file(PALLASTER_HELP_FILE_FOR_TESTS, helpDir / "TOLMARH.HLP");
  ASSERT_EQ(RunWithDriveC(dir, script, limit), 0) << ReadAll(dir.Path() / "err");
  ASSERT_EQ(ReadJson(dump)["help"].size(), 1u);

  // The same file made 1 GB (sparse): no help, no message, the windows as always.
  std::filesystem::remove(dump);
  std::filesystem::resize_file(helpDir / "TOLMARH.HLP", uintmax_t{1} << 30);
  ASSERT_EQ(RunWithDriveC(dir, script, limit), 0) << ReadAll(dir.Path() / "err");
  const nlohmann::json j = ReadJson(dump);
  EXPECT_TRUE(j["help"].empty());
  EXPECT_TRUE(j["dialogs"].empty());
  ASSERT_EQ(j["itemWindows"].size(), 2u);
  EXPECT_EQ(j["itemWindows"][0]["title"], "Pallaster");
}

TEST(StartupFiles, AProfileThatCannotBeWrittenOpensAndEachWriteShowsItsMessage) {
  TempDir dir;
  const auto folder = dir.Path() / "ro", out = dir.Path() / "out";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(out);
  const std::string profile = (folder / "p.db").string();
  {
    auto opened = profile::ProfileStore::Open(profile);
    ASSERT_TRUE(opened.store) << opened.message;
    auto list = programs::ProgramListService::Open(*opened.store);
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->CreateGroup("Tools", 0));
  }
  const std::string before = ReadAll(profile);
  ::chmod(dir.Path().c_str(), 0755);
  ::chmod(out.c_str(), 0777);
  ::chmod(folder.c_str(), 0555);
  const auto dump = out / "d.json", script = out / "t.script";
  // The View menu's Icon item: the view is a setting written at once, so the write fails.
  std::ofstream(script) << "key Alt+V\nkey i\ndump " << dump.string() << "\nkey Enter\n";
  struct Case {
    const char* name;
    restricted::Restriction how;
  };
  const Case cases[] = {
      {"folder without write permission, as another user", {.asNobody = true, .readOnlyDir = {}}},
      {"read-only file system", {.asNobody = false, .readOnlyDir = folder.string()}},
  };
  int ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dump);
    const int status = restricted::Run(
        {PALLASTER_BIN, "--headless", "--profile", profile, "--script", script.string()}, c.how, (out / "err").string());
    if (status == restricted::kCannotRestrict) continue;
    ++ran;
    ASSERT_EQ(status, 0) << ReadAll(out / "err");
    const nlohmann::json j = ReadJson(dump);
    ASSERT_EQ(j["itemWindows"].size(), 2u) << "the group list and the open group";
    EXPECT_EQ(j["itemWindows"][0]["items"][0]["title"], "Tools");
    ASSERT_EQ(j["dialogs"].size(), 1u) << j["dialogs"].dump();
    EXPECT_EQ(j["dialogs"][0]["id"], 222);
    EXPECT_TRUE(ReadAll(profile) == before) << "the profile was changed";
    for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(profile + suffix));
  }
  ::chmod(folder.c_str(), 0755);
  if (ran == 0) GTEST_SKIP() << "needs root to run a child as nobody or to mount a folder read-only";
}

}  // namespace
