// A profile that is damaged when Pallaster starts: start-up stops with 234 and the file keeps every
// byte it had, so that the user (or a backup) can still recover it.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "reliability_fixture.h"

namespace {

using reliability_test::FileBytes;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the file with SQLite alone, as another program would; leaveLog ends like a process
// that never closed it, its write-ahead log left with the commit's frames.
void Sql(const std::string& path, const char* sql, bool leaveLog = false) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  if (leaveLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db);
}

// The profile as a plain rollback-journal file, so that all its records are in the file itself.
void Checkpointed(const std::string& path) { Sql(path, "PRAGMA journal_mode=DELETE"); }

struct Damage {
  const char* name;
  std::string (*apply)(std::string bytes);
};

const Damage kDamages[] = {
    // A b-tree page overwritten, the header intact: the file still says it is a profile. The whole
    // page in the middle of the file, its page header too, so that the damage cannot fall into a
    // page's unused space, wherever the schema's tables and indexes put their pages.
    {"PageOverwritten",
     [](std::string b) {
       const size_t page = 4096, from = b.size() / 2 / page * page;
       for (size_t i = from; i < from + page && i < b.size(); ++i) b[i] = static_cast<char>(0xA5);
       return b;
     }},
    // The second half of the file lost, as after a failed copy.
    {"CutShort", [](std::string b) { return b.substr(0, b.size() / 2); }},
    // Cut inside its last page: the missing part would read as zeros.
    {"CutInsideTheLastPage", [](std::string b) { return b.substr(0, b.size() - 4095); }},
    // A newer program's format version (user_version, big-endian at offset 60).
    {"NewerFormat",
     [](std::string b) {
       b[63] = 2;
       return b;
     }},
    // The root page of the schema cleared.
    {"SchemaCleared",
     [](std::string b) {
       for (size_t i = 100; i < 4096 && i < b.size(); ++i) b[i] = 0;
       return b;
     }},
};

class DamagedProfile : public reliability_test::FaultTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedProfile, StopsStartUpWith234AndIsLeftByteForByte) {
  // Enough programs that the records fill several pages.
  WithService([](programs::ProgramListService& s) {
    const auto g = s.CreateGroup("Tools", 0).ValueOr(0);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(s.AddProgram(Program("Tool " + std::to_string(i)), g));
  });
  Checkpointed(profilePath_);
  const std::string damaged = GetParam().apply(FileBytes(profilePath_));
  WriteBytes(profilePath_, damaged);

  EXPECT_FALSE(Start());
  const auto shown = pallaster::ShownMessages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().id, 234);
  pallaster::ExitSequence();
  EXPECT_EQ(FileBytes(profilePath_), damaged);
  EXPECT_FALSE(std::filesystem::exists(profilePath_ + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedProfile, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

// How the file was left by the process that wrote it last.
struct Leftover {
  const char* name;
  bool logWithFrames;  // killed after a commit: the newest pages are still in the write-ahead log
};

class DamageStartUpNeverReads : public reliability_test::FaultTest, public testing::WithParamInterface<Leftover> {};

TEST_P(DamageStartUpNeverReads, IsFoundByTheCheckBesideStartUpWhichStopsWith234AndWritesNothing) {
  // A table of a later version that start-up does not read, its pages last in the file: opening
  // checks only the size, tables and version, and start-up reads none of the damaged pages.
  Sql(profilePath_,
      "CREATE TABLE later_things(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1"
      " FROM n WHERE i < 400) INSERT INTO later_things SELECT randomblob(100) FROM n");
  std::string bytes = FileBytes(profilePath_);
  ASSERT_GT(bytes.size(), 4u * 4096);
  for (size_t i = bytes.size() - 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
  WriteBytes(profilePath_, bytes);
  if (GetParam().logWithFrames) {
    // A commit that touches one small record, then the end of a process that never closed.
    Sql(profilePath_,
        "INSERT OR REPLACE INTO profile_records VALUES(CAST('Later' AS BLOB), CAST('K' AS BLOB), CAST('v' AS BLOB))",
        true);
    ASSERT_TRUE(FileBytes(profilePath_) == bytes);
  }
  const std::string log = FileBytes(profilePath_ + "-wal");
  ASSERT_EQ(log.size() > 32, GetParam().logWithFrames);

  EXPECT_FALSE(Start());
  const auto shown = pallaster::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.back().id, 234);
  // Nothing of the start-up's windows is left to be drawn behind the box.
  const vantry::Hwnd frame = pallaster::Starter().groupListFrame;
  EXPECT_TRUE(frame == 0 || !vantry::IsWindowVisible(frame));
  if (frame && GroupList()) {
    for (int i = 0; i < GroupList()->count; ++i)
      if (const vantry::Hwnd w = GroupList()->Entry(i).window) {
        EXPECT_FALSE(vantry::IsWindowVisible(w));
      }
  }
  pallaster::ExitSequence();
  EXPECT_TRUE(FileBytes(profilePath_) == bytes) << "the damaged profile was written to";
  if (GetParam().logWithFrames) {
    EXPECT_TRUE(FileBytes(profilePath_ + "-wal") == log) << "its log was changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Leftovers, DamageStartUpNeverReads,
                         testing::Values(Leftover{"ClosedCleanly", false}, Leftover{"LogWithFrames", true}),
                         [](const testing::TestParamInfo<Leftover>& p) { return std::string(p.param.name); });

}  // namespace
