// Opening profiles that are damaged, newer, cut short or read-only: each is refused or opened
// read-only, and none is written to.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "profile/profile.h"
#include "restricted_child.h"
#include "temp_dir.h"

using profile::OpenStatus;
using profile::ProfileStore;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }

// Runs SQL on the file with SQLite alone, as another program (or a user) would.
void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << ": " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// A profile of several pages, closed, so the file alone is the whole database.
std::string MakeProfile(const TempDir& dir, int records = 24) {
  const std::string path = dir.File("p.db");
  auto r = ProfileStore::Open(path);
  EXPECT_TRUE(r.store) << r.message;
  for (int i = 0; i < records; ++i)
    EXPECT_TRUE(r.store->WriteBinary("App", "k" + std::to_string(i), std::vector<uint8_t>(1500, static_cast<uint8_t>(i))));
  EXPECT_TRUE(r.store->WriteText("A", "K", "kept"));
  return path;
}

// Nothing but the file itself: no journal, log or index was left beside it.
void ExpectNoCompanions(const std::string& path) {
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(std::filesystem::exists(path + suffix)) << path << suffix;
}

}  // namespace

TEST(ProfileOpen, AProfileCutOrGrownAtAnyPageBoundaryIsRefusedAndKeepsItsBytes) {
  TempDir dir;
  const std::string path = MakeProfile(dir);
  const std::string whole = Bytes(path);
  ExpectNoCompanions(path);
  const size_t pageSize = 4096;
  ASSERT_EQ(whole.size() % pageSize, 0u);
  const size_t pages = whole.size() / pageSize;
  ASSERT_GE(pages, 8u);

  // Every page boundary, one byte before and one after, up to one page more than the file has.
  std::vector<size_t> cuts;
  for (size_t k = 0; k <= pages + 1; ++k)
    for (int d : {-1, 0, 1}) {
      const long long cut = static_cast<long long>(k * pageSize) + d;
      if (cut > 0 && static_cast<size_t>(cut) != whole.size()) cuts.push_back(static_cast<size_t>(cut));
    }
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
    std::string bytes = whole.substr(0, std::min(cut, whole.size()));
    bytes.resize(cut, '\0');  // grown: zeros after the end
    Put(path, bytes);
    auto r = ProfileStore::Open(path);
    EXPECT_FALSE(r.store);
    EXPECT_EQ(r.status, OpenStatus::Damaged) << r.message;
    EXPECT_TRUE(Bytes(path) == bytes) << "the file was changed";
    ExpectNoCompanions(path);
  }
  // The whole file opens and reads as written.
  Put(path, whole);
  auto r = ProfileStore::Open(path);
  ASSERT_TRUE(r.store) << r.message;
  EXPECT_EQ(r.store->ReadText("A", "K", ""), "kept");
  EXPECT_EQ(r.store->QuerySize("App", "k23"), 1500u);
}

TEST(ProfileOpen, MissingTablesAndNewerFormatsAreRefusedAndKeepTheirBytes) {
  struct Case {
    const char* name;
    const char* sql;
    OpenStatus status;
    const char* message;
  };
  const Case cases[] = {
      {"records table dropped", "DROP TABLE profile_records", OpenStatus::Damaged, "without its records table"},
      {"records table without its value column",
       "CREATE TABLE r2(app BLOB, key BLOB, PRIMARY KEY(app, key)) WITHOUT ROWID; DROP TABLE profile_records;"
       " ALTER TABLE r2 RENAME TO profile_records",
       OpenStatus::Damaged, "(or its column value)"},
      {"newer format", "PRAGMA user_version = 2", OpenStatus::Newer, "format 2, newer than this program's 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = MakeProfile(dir, 2);
    Sql(path, c.sql);
    Sql(path, "PRAGMA journal_mode=WAL");  // closed again: the file is the whole database
    const std::string before = Bytes(path);
    auto r = ProfileStore::Open(path);
    EXPECT_FALSE(r.store);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_TRUE(Bytes(path) == before) << "the file was changed";
    ExpectNoCompanions(path);
  }
}

TEST(ProfileOpen, AddedColumnsAndTablesOfALaterVersionAreFine) {
  TempDir dir;
  const std::string path = MakeProfile(dir, 2);
  Sql(path, "ALTER TABLE profile_records ADD COLUMN note BLOB; CREATE TABLE later_things(x)");
  auto r = ProfileStore::Open(path);
  ASSERT_TRUE(r.store) << r.message;
  EXPECT_EQ(r.store->ReadText("A", "K", ""), "kept");
  EXPECT_TRUE(r.store->WriteText("A", "K", "changed"));
}

TEST(ProfileOpen, DamageTheCheapChecksCannotSeeIsFoundBeforeTheFirstWriteAndNothingIsWritten) {
  TempDir dir;
  const std::string path = MakeProfile(dir);
  std::string bytes = Bytes(path);
  // A page in the middle overwritten; the header and the size are right.
  for (size_t i = 4 * 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
  Put(path, bytes);
  auto r = ProfileStore::Open(path);
  ASSERT_TRUE(r.store) << r.message;  // opening checks only what costs nothing
  EXPECT_FALSE(r.store->WriteText("A", "K", "changed"));  // waits for the check begun at open
  EXPECT_TRUE(r.store->Damaged());
  EXPECT_EQ(r.store->WriteText("Other", "K", "x").Failure(), kernel::Error::StoreFailed) << "every later write fails too";
  EXPECT_EQ(r.store->Lock().Failure(), kernel::Error::StoreFailed);
  r.store.reset();
  EXPECT_TRUE(Bytes(path) == bytes) << "the file was changed";
}

// The check begun at open reads the database as it was then. Another process's commit after it
// means the first write builds on what the check never saw: it is checked again under the lock.
TEST(ProfileOpen, DamageSeenOnlyAfterAnotherProcessWroteIsFoundBeforeTheFirstWrite) {
  TempDir dir;
  const std::string path = MakeProfile(dir);
  auto r = ProfileStore::Open(path);
  ASSERT_TRUE(r.store) << r.message;
  ASSERT_FALSE(r.store->Damaged());  // the check's answer, taken: sound
  std::string bytes = Bytes(path);
  for (size_t i = 4 * 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
  Put(path, bytes);
  Sql(path, "INSERT INTO profile_records VALUES(CAST('Other' AS BLOB), CAST('K' AS BLOB), CAST('v' AS BLOB))");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr), SQLITE_OK);
    const bool ok = sqlite3_step(st) == SQLITE_ROW && std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_FALSE(ok) << "the damage is not where the database reads";
  }
  EXPECT_FALSE(r.store->WriteText("A", "K", "changed"));
  EXPECT_TRUE(r.store->Damaged());
  r.store.reset();
  EXPECT_TRUE(Bytes(path) == bytes) << "the file was changed";
}

// A store closed at once, before its check could answer, stops the check and closes cleanly; the
// next open of the same file checks again.
TEST(ProfileOpen, AStoreClosedBeforeItsCheckAnswersStopsTheCheck) {
  TempDir dir;
  const std::string path = MakeProfile(dir, 200);
  for (int i = 0; i < 20; ++i) {
    auto r = ProfileStore::Open(path);
    ASSERT_TRUE(r.store) << r.message;
  }
  auto r = ProfileStore::Open(path);
  ASSERT_TRUE(r.store) << r.message;
  EXPECT_FALSE(r.store->Damaged());
  EXPECT_TRUE(r.store->WriteText("A", "K", "changed"));
}

TEST(ProfileOpen, AProfileInAReadOnlyFolderOrFileSystemOpensReadOnly) {
  struct Case {
    const char* name;
    restricted::Restriction how;
  };
  TempDir dir;
  const std::string folder = (dir.Path() / "ro").string();
  std::filesystem::create_directories(folder);
  {
    auto r = ProfileStore::Open(folder + "/p.db");
    ASSERT_TRUE(r.store) << r.message;
    ASSERT_TRUE(r.store->WriteText("A", "K", "kept"));
  }
  const std::string path = folder + "/p.db";
  const std::string before = Bytes(path);
  // The child reads the folder as another user would.
  ::chmod(dir.Path().c_str(), 0755);
  ::chmod(folder.c_str(), 0555);
  const Case cases[] = {
      {"folder without write permission, as another user", {.asNobody = true, .readOnlyDir = {}}},
      {"read-only file system", {.asNobody = false, .readOnlyDir = folder}},
      {"both", {.asNobody = true, .readOnlyDir = folder}},
  };
  int ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.File("out");
    const int status = restricted::Run({PROFILE_CHILD, "readonly", path}, c.how, out);
    if (status == restricted::kCannotRestrict) continue;
    ++ran;
    EXPECT_EQ(status, 0) << Bytes(out);
    EXPECT_TRUE(Bytes(path) == before) << "the file was changed";
    ExpectNoCompanions(path);
  }
  ::chmod(folder.c_str(), 0755);
  if (ran == 0) GTEST_SKIP() << "needs root to run a child as nobody or to mount a folder read-only";
}
