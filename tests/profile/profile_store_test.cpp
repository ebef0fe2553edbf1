/*
 * Checks the profile store against real database files: where the default path lies, how records
 * are written, read and removed, which files are refused, and what is left after a failed write, a
 * killed writer or a held lock. Tests commonly close a store and open the same path again, which
 * tells what reached the file from what one connection sees. The two tests that need a second
 * process run the helper through ChildProcess and wait for its one-byte signal before going on. A
 * refused write is judged by its error and, where a value existed, by that value still being
 * there.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "profile/profile.h"
#include "profile/statement.h"
#include "child_process.h"
#include "temp_dir.h"

using kernel::Error;
using profile::OpenStatus;
using profile::ProfileStore;

namespace {

// A wrong status is reported without stopping the test, and the pointer may then be null, so
// callers assert it before using the store.
std::unique_ptr<ProfileStore> OpenOk(const std::string& path, profile::OpenOptions options = {}) {
  auto r = ProfileStore::Open(path, std::move(options));
  EXPECT_EQ(r.status, OpenStatus::Ok) << r.message;
  return std::move(r.store);
}

// A view without a copy and without a terminator: "hello" gives 5 bytes, where WriteText would
// store 6.
std::span<const uint8_t> Bytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::string FileContents(const std::string& path) {
  std::string out(std::filesystem::file_size(path), '\0');
  std::ifstream(path, std::ios::binary).read(out.data(), static_cast<std::streamsize>(out.size()));
  return out;
}

}  // namespace

TEST(ProfilePath, FollowsXdgConfigHomeThenHome) {
  // The environment belongs to the whole process, so both variables are put back at the end. The
  // values are copied into strings because a later setenv may invalidate what getenv returned.
  std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/x/cfg", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(profile::DefaultProfilePath(), "/x/cfg/pallaster/profile.db");
  // Set but empty must count the same as unset, which the next case checks.
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(profile::DefaultProfilePath(), "/home/u/.config/pallaster/profile.db");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(profile::DefaultProfilePath(), "/home/u/.config/pallaster/profile.db");
  unsetenv("HOME");
  // With neither variable there is no default, and the empty path is one that Open answers with
  // CannotOpen.
  EXPECT_EQ(profile::DefaultProfilePath(), "");
  if (!savedXdg.empty()) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
}

TEST(ProfileStore, CreatesMissingDirectoryAndKeepsRecordsAcrossOpens) {
  TempDir dir;
  // Neither a nor b exists yet, so opening has to make both levels. The first store lives in its
  // own block and is closed before the second opens.
  std::string path = dir.File("a/b/profile.db");
  {
    auto store = OpenOk(path);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->WriteText("VY_ProgramStarter", "MinimizeOnRun", "8"));
    uint8_t pos[22] = {1, 2, 3};
    EXPECT_TRUE(store->WriteBinary("Main", "WindowPos", pos));
  }
  auto store = OpenOk(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->ReadInt("VY_ProgramStarter", "MinimizeOnRun", 0), 8);
  EXPECT_EQ(store->QuerySize("Main", "WindowPos"), 22u);
}

TEST(ProfileStore, BinaryRecords) {
  TempDir dir;
  // dir is declared before the store and so destroyed after it, once the database is closed.
  auto store = OpenOk(dir.File("p.db"));
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->QuerySize("App", "Key"));
  uint8_t buf[8] = {};
  EXPECT_FALSE(store->ReadBinary("App", "Key", buf));

  ASSERT_TRUE(store->WriteBinary("App", "Key", Bytes("hello")));
  EXPECT_EQ(store->QuerySize("App", "Key"), 5u);
  EXPECT_EQ(store->ReadBinary("App", "Key", buf), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "hello");

  // A smaller buffer gets the first bytes; the size query tells the caller there is more.
  uint8_t small[2] = {};
  EXPECT_EQ(store->ReadBinary("App", "Key", small), 2u);
  EXPECT_EQ(small[0], 'h');

  // Values are bytes, NULs included; a new value replaces the old one whole.
  uint8_t withNul[3] = {0, 7, 0};
  ASSERT_TRUE(store->WriteBinary("App", "Key", withNul));
  EXPECT_EQ(store->Read("App", "Key"), (std::vector<uint8_t>{0, 7, 0}));

  // Writing no data removes the key.
  ASSERT_TRUE(store->WriteBinary("App", "Key", {}));
  EXPECT_FALSE(store->QuerySize("App", "Key"));
  EXPECT_TRUE(store->WriteBinary("App", "Key", {}));  // removing a missing key is fine

  EXPECT_EQ(store->WriteBinary("", "Key", Bytes("x")).Failure(), Error::InvalidName);
  EXPECT_EQ(store->WriteBinary("App", "", Bytes("x")).Failure(), Error::InvalidName);
}

TEST(ProfileStore, NamesCompareByteForByte) {
  TempDir dir;
  auto store = OpenOk(dir.File("p.db"));
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->WriteText("Games", "CurrentView", "402"));
  // Each pair misses the stored name by one thing: case in the app, a trailing space, case in the
  // key, a missing last letter. A comparison that ignored case or padding, or matched prefixes,
  // would find the record.
  for (auto [app, key] : std::vector<std::pair<std::string, std::string>>{
           {"games", "CurrentView"}, {"Games ", "CurrentView"}, {"Games", "currentview"}, {"Game", "CurrentView"}}) {
    EXPECT_FALSE(store->QuerySize(app, key)) << app << "/" << key;
  }
  // Bytes outside ASCII, as a double-byte code page has them, are names like any other.
  std::string dbcs = "\x93\xfa\x96\x7b";
  ASSERT_TRUE(store->WriteText(dbcs, "MinOnUse", "8"));
  EXPECT_EQ(store->ReadInt(dbcs, "MinOnUse", 0), 8);
  // Only keys of the named app are listed, so MinOnUse, stored under the other app, must not
  // appear.
  EXPECT_EQ(store->Keys("Games"), std::vector<std::string>{"CurrentView"});
}

TEST(ProfileStore, TextAndIntegerRecords) {
  TempDir dir;
  auto store = OpenOk(dir.File("p.db"));
  ASSERT_TRUE(store);
  EXPECT_EQ(store->ReadText("A", "missing", "dflt"), "dflt");
  EXPECT_EQ(store->ReadInt("A", "missing", -7), -7);

  ASSERT_TRUE(store->WriteText("A", "T", "1"));
  EXPECT_EQ(store->QuerySize("A", "T"), 2u);  // stored with its terminator
  EXPECT_EQ(store->ReadText("A", "T", ""), "1");

  struct Case {
    std::string stored;
    int64_t expected;
  };
  // Leading blanks and a sign are accepted and reading stops at the first character that is no
  // digit, so "12abc" gives 12. Text without digits gives the default, here 99 so that it cannot
  // be mistaken for a parsed 0.
  for (const auto& c : std::vector<Case>{
           {"1", 1}, {"0", 0}, {" 42", 42}, {"-3", -3}, {"+5", 5}, {"12abc", 12}, {"abc", 99}, {"", 99}, {" ", 99}}) {
    ASSERT_TRUE(store->WriteText("A", "N", c.stored));
    EXPECT_EQ(store->ReadInt("A", "N", 99), c.expected) << '"' << c.stored << '"';
  }
  // A binary record read as text ends at its first NUL.
  uint8_t raw[4] = {'a', 'b', 0, 'c'};
  ASSERT_TRUE(store->WriteBinary("A", "R", raw));
  EXPECT_EQ(store->ReadText("A", "R", "x"), "ab");
}

TEST(ProfileStore, NeverWritesToAFileThatIsNotAProfile) {
  TempDir dir;
  std::string text = dir.File("notes.txt");
  std::ofstream(text) << "these are my notes, not a database\n";
  // A sound SQLite database with somebody else's table: being a database is not enough to be taken
  // for a profile.
  std::string otherDb = dir.File("other.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(otherDb.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  for (const auto& path : {text, otherDb}) {
    std::string before = FileContents(path);
    auto r = ProfileStore::Open(path);
    EXPECT_EQ(r.status, OpenStatus::NotAProfile) << path;
    EXPECT_FALSE(r.store);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(FileContents(path), before) << path;
    // A write can land in a log beside the database instead of in it, so unchanged bytes alone
    // would not prove that nothing was written.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  }
  EXPECT_EQ(ProfileStore::Open(dir.Path().string()).status, OpenStatus::NotAProfile);

  // An empty file holds nothing to lose and becomes a profile.
  std::string empty = dir.File("empty.db");
  std::ofstream{empty};
  auto store = OpenOk(empty);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->WriteText("A", "B", "c"));
}

TEST(ProfileStore, CannotOpenWhereNoDirectoryCanBeMade) {
  TempDir dir;
  // A regular file stands where a directory is needed, so making file/sub fails whatever the
  // user's permissions are, even for root.
  std::ofstream(dir.File("file")) << "x";
  auto r = ProfileStore::Open(dir.File("file/sub/profile.db"));
  EXPECT_EQ(r.status, OpenStatus::CannotOpen);
  EXPECT_FALSE(r.store);
  EXPECT_EQ(ProfileStore::Open("").status, OpenStatus::CannotOpen);
}

TEST(ProfileStore, ReadOnlyFileReadsButRefusesWrites) {
  TempDir dir;
  std::string path = dir.File("p.db");
  {
    auto store = OpenOk(path);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->WriteText("A", "K", "old"));
  }
  // The first store is closed by now, so the mode is met by a fresh open. Mode 0444 still allows
  // reading, and the store must open rather than be refused.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  auto store = OpenOk(path);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->ReadOnly());
  EXPECT_EQ(store->ReadText("A", "K", ""), "old");
  EXPECT_EQ(store->WriteText("A", "K", "new").Failure(), Error::AccessDenied);
  // Empty data means removal, which is a write too and must be refused alike.
  EXPECT_EQ(store->WriteBinary("A", "K", {}).Failure(), Error::AccessDenied);
  EXPECT_EQ(store->ReadText("A", "K", ""), "old");
  ::chmod(path.c_str(), 0644);
}

TEST(ProfileStore, FullDiskFailsTheWriteAndKeepsTheOldValue) {
  TempDir dir;
  std::string path = dir.File("p.db");
  // The callback holds its own reference to the flag, so the test can fill and empty the disk
  // while the store stays open.
  auto full = std::make_shared<std::atomic<bool>>(false);
  auto store = OpenOk(path, {.writeFault = [full] { return full->load(); }});
  ASSERT_TRUE(store);
  // At 4096 bytes a page this value needs at least 25 pages, so a failed replacement has many
  // pages to take back.
  std::vector<uint8_t> big(100000, 0xAB);
  ASSERT_TRUE(store->WriteBinary("A", "Big", big));
  ASSERT_TRUE(store->WriteText("A", "K", "old"));

  full->store(true);
  EXPECT_EQ(store->WriteText("A", "K", "new").Failure(), Error::DiskFull);
  EXPECT_EQ(store->WriteBinary("A", "Big", std::vector<uint8_t>(200000, 0xCD)).Failure(), Error::DiskFull);
  EXPECT_EQ(store->WriteBinary("A", "K", {}).Failure(), Error::DiskFull);
  EXPECT_EQ(store->ReadText("A", "K", ""), "old");

  // Under the lock a write waits for the lock's commit; the disk fills before it, and the commit
  // answers why and takes the write back.
  full->store(false);
  ASSERT_TRUE(store->Lock());
  ASSERT_TRUE(store->WriteText("A", "K", "locked"));
  full->store(true);
  EXPECT_EQ(store->Unlock().Failure(), Error::DiskFull);
  // A failed commit also ends the lock; the caller has nothing left to unlock.
  EXPECT_FALSE(store->Locked());
  EXPECT_EQ(store->ReadText("A", "K", ""), "old");

  full->store(false);
  EXPECT_EQ(store->Read("A", "Big"), big);
  EXPECT_TRUE(store->WriteText("A", "K", "newer"));
  // Closing and opening again checks what the file holds, not just what the old connection
  // answered.
  store.reset();
  auto again = OpenOk(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ReadText("A", "K", ""), "newer");
  EXPECT_EQ(again->Read("A", "Big"), big);
}

// A child writes a thousand records and is killed at a random moment; every record the store then
// holds is whole, and the database passes its integrity check.
TEST(ProfileStore, KilledWriterLeavesWholeRecords) {
  TempDir dir;
  std::string path = dir.File("p.db");
  { ASSERT_TRUE(OpenOk(path)); }
  // The seed is fixed, so the delays repeat from run to run, though where the kill lands still
  // depends on timing. The file is kept between rounds, so each child writes over what the last
  // kill left.
  std::mt19937 rng(12345);
  int killed = 0;
  for (int round = 0; round < 6; ++round) {
    {
      ChildProcess child({PROFILE_CHILD, "write1000", path});
      ASSERT_TRUE(child.Started());
      // The helper sends this byte after its first record was written, so the kill cannot come
      // before there is something to tear.
      ASSERT_EQ(child.ReadByte(), 'r');
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
      child.Kill();
      int status = child.Wait();
      // A child that finished before the kill is no failure but proves nothing, so only those
      // ended by the signal are counted.
      if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
      } else {
        ++killed;
      }
    }
    auto store = OpenOk(path);
    ASSERT_TRUE(store);
    {
      profile::Statement st = store->Prepare("PRAGMA integrity_check");
      ASSERT_TRUE(st.Ok());
      ASSERT_TRUE(st.Row());
      EXPECT_EQ(st.Text(0), "ok");
    }
    for (int k = 0; k < 10; ++k) {
      auto value = store->Read("Kill", "k" + std::to_string(k));
      if (!value) continue;  // not written yet in the first round
      ASSERT_GE(value->size(), 3000u);
      // The helper fills record i with the byte i % 250, under key i % 10, at 3000 + fill % 7
      // bytes. For i = 263 the fill is 13, the key k3 and the size 3006. As 250 is a multiple of
      // 10, fill % 10 gives the key back, so one byte is enough to check key, size and content.
      uint8_t fill = (*value)[0];
      EXPECT_EQ(fill % 10, k);
      EXPECT_EQ(value->size(), 3000u + fill % 7);
      for (uint8_t b : *value) ASSERT_EQ(b, fill) << "torn record k" << k;
    }
  }
  EXPECT_GT(killed, 0) << "every writer finished before the kill; the test proved nothing";
}

TEST(ProfileStore, LockMakesOtherProcessesWaitAndTimeOut) {
  TempDir dir;
  std::string path = dir.File("p.db");
  // The short time-out keeps the two blocked calls below from holding up the test.
  auto store = OpenOk(path, {.writeFault = {}, .busyTimeoutMs = 200});
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->WriteText("A", "K", "before"));
  ChildProcess child({PROFILE_CHILD, "lock", path});
  // By now the helper has locked twice and unlocked once, so this also shows that locks nest: the
  // outer one still holds, with "locked" written but not committed.
  ASSERT_EQ(child.ReadByte(), 'L');
  // Reads see the last commit; writes wait for the time-out and fail.
  EXPECT_EQ(store->ReadText("A", "K", ""), "before");
  EXPECT_EQ(store->WriteText("A", "K", "mine").Failure(), Error::SharingViolation);
  EXPECT_EQ(store->Lock().Failure(), Error::SharingViolation);
  ASSERT_TRUE(child.WriteByte('u'));
  // Waiting for the exit makes sure the helper's last Unlock has committed before the next read;
  // status 0 says that it succeeded.
  EXPECT_TRUE(child.ExitedWith(0));
  EXPECT_EQ(store->ReadText("A", "K", ""), "locked");
  EXPECT_TRUE(store->WriteText("A", "K", "mine"));
  EXPECT_EQ(store->Unlock().Failure(), Error::InvalidFunction);  // nothing locked
}

TEST(ProfileStore, LockedWritesCommitTogetherOrNotAtAll) {
  TempDir dir;
  std::string path = dir.File("p.db");
  auto store = OpenOk(path);
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->Lock());
  EXPECT_TRUE(store->Locked());
  ASSERT_TRUE(store->WriteText("A", "1", "x"));
  ASSERT_TRUE(store->WriteText("A", "2", "y"));
  EXPECT_EQ(store->ReadText("A", "1", ""), "x");  // the lock holder sees its own writes
  {
    // A second store on the same path stands in for another program. It must open while the lock
    // is held and see only what was committed, so the record is absent.
    auto other = OpenOk(path);
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->QuerySize("A", "1"));
  }
  ASSERT_TRUE(store->Unlock());
  auto other = OpenOk(path);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->ReadText("A", "2", ""), "y");
}

TEST(WindowPosRecord, LayoutIsLittleEndianAt22Bytes) {
  profile::WindowPos p;
  p.flags = profile::WindowPos::kFlagMinimized | profile::WindowPos::kFlagShow;
  p.cy = 300;
  p.cx = -2;
  p.y = 10;
  p.x = 0x1234;
  p.unused[0] = 9;
  p.xIcon = 5;
  p.yIcon = -1;
  uint8_t b[22];
  ASSERT_TRUE(profile::WriteWindowPos(p, b));
  // Fields are 16-bit, low byte first: cy 300 is 0x012C, stored 2C 01, and cx -2 is 0xFFFE, stored
  // FE FF. The unused bytes take offsets 10 to 17 and are carried through as they are; xIcon
  // follows at 18 and yIcon at 20.
  const uint8_t expected[22] = {0x08, 0x04, 0x2C, 0x01, 0xFE, 0xFF, 0x0A, 0x00, 0x34, 0x12, 9,
                                0,    0,    0,    0,    0,    0,    0,    5,    0,    0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(b, expected, 22));
  EXPECT_EQ(profile::ReadWindowPos(b), p);
  // One byte short of the full record is refused in both directions, rather than read or written
  // in part.
  EXPECT_FALSE(profile::ReadWindowPos(std::span<const uint8_t>(b, 21)));
  EXPECT_FALSE(profile::WriteWindowPos(p, std::span<uint8_t>(b, 21)));
}
