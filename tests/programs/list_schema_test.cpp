// A program list whose tables were damaged is refused, not made again empty over the damage; a
// profile that never had a list gets one; tables of a later version with more columns are fine.
// The tool reads a profile it cannot write.
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "restricted_child.h"
#include "service_test_support.h"

using namespace testing_support;

namespace {

// The whole file as a string, for comparing it before and after. A file that cannot be opened
// reads as empty.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Uses a plain SQLite connection, so the damage is done without the service noticing or repairing
// it. Returns void because ASSERT_EQ needs that, and a failed ASSERT_EQ leaves only this helper,
// not the test.
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << ": " << sql;
  sqlite3_free(error);
  sqlite3_close(db);
}

// A profile with one group of two programs, closed.
std::string MakeList(const TempDir& dir) {
  // The profile closes when this function returns, so callers can alter or read the file with no
  // connection open. The caller's TempDir must outlive the path.
  const std::string path = dir.File("p.db");
  Opened o = OpenAt(path);
  const ProgramHandle g = o.service->CreateGroup("Main", 0).ValueOr(0);
  EXPECT_TRUE(g);
  EXPECT_TRUE(o.service->AddProgram(Details(Program("Editor")), g));
  EXPECT_TRUE(o.service->AddProgram(Details(Program("Shell", "/bin/sh")), g));
  return path;
}

// These triggers can outlive the list's tables, and while they exist a profile without tables
// counts as damaged. Dropping them as well makes it look as if it never had a list.
const char* kDropTriggers =
    "DROP TRIGGER program_changes_trim; DROP TRIGGER program_order_insert; DROP TRIGGER program_order_update;"
    " DROP TRIGGER program_order_delete; DROP TRIGGER program_marks_order_insert;"
    " DROP TRIGGER program_marks_order_update; DROP TRIGGER program_marks_order_delete;";

}  // namespace

TEST(ListSchema, APartOfTheListMissingIsRefusedAndTheFileKeepsItsBytes) {
  struct Case {
    const char* name;
    std::string sql;
    const char* message;
  };
  const Case cases[] = {
      {"groups dropped", "DROP TABLE program_groups", "the table program_groups is missing"},
      {"programs dropped", "DROP TABLE program_items", "the table program_items is missing"},
      {"state dropped", "DROP TABLE program_state", "the table program_state is missing"},
      // Every table gone, but the triggers on the records still name them: a list was there.
      {"all tables dropped",
       "DROP TABLE program_groups; DROP TABLE program_items; DROP TABLE program_changes; DROP TABLE program_state",
       "is missing"},
      {"a column lost",
       "CREATE TABLE g2(handle INTEGER PRIMARY KEY, title BLOB NOT NULL UNIQUE, next_program INTEGER NOT NULL DEFAULT 1);"
       " INSERT INTO g2 SELECT handle, title, next_program FROM program_groups; DROP TABLE program_groups;"
       " ALTER TABLE g2 RENAME TO program_groups",
       "the table program_groups has no column flags"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = MakeList(dir);
    Sql(path, c.sql);
    // Taken after the damage: what must stay the same is the damaged file, not the original list.
    const std::string before = Bytes(path);
    auto r = profile::ProfileStore::Open(path);
    // The profile itself still opens; only the list in it is refused.
    ASSERT_TRUE(r.store) << r.message;
    std::string message;
    EXPECT_FALSE(ProgramListService::Open(*r.store, &message));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // Closed before the comparison, because SQLite can still write to the file when a connection
    // closes.
    r.store.reset();
    EXPECT_TRUE(Bytes(path) == before) << "the file was changed";
  }
}

TEST(ListSchema, AProfileThatNeverHadAListGetsOneAndLaterColumnsAreFine) {
  {
    TempDir dir;
    const std::string path = MakeList(dir);
    // Unlike the "all tables dropped" case above, the triggers and program_title_marks go too, so
    // no trace of a list is left and opening makes a new one.
    Sql(path, std::string(kDropTriggers) +
                  " DROP TABLE program_groups; DROP TABLE program_items; DROP TABLE program_changes;"
                  " DROP TABLE program_state; DROP TABLE program_title_marks");
    Opened o = OpenAt(path);
    ASSERT_TRUE(o.service);
    auto all = o.service->Snapshot();
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->empty());
    EXPECT_TRUE(o.service->CreateGroup("New", 0));
  }
  {
    TempDir dir;
    const std::string path = MakeList(dir);
    // Triggers of an older version missing: made again, the data stays.
    Sql(path, std::string(kDropTriggers) + " ALTER TABLE program_items ADD COLUMN desktop_id BLOB;"
                                           " CREATE TABLE program_later(x)");
    Opened o = OpenAt(path);
    ASSERT_TRUE(o.service);
    const ProgramHandle g = o.service->FindGroup("Main");
    ASSERT_TRUE(g);
    EXPECT_TRUE(o.service->FindProgram(g, "Shell"));
    // Adding must still work with a column the service does not know; desktop_id allows NULL, so
    // an insert may leave it out.
    EXPECT_TRUE(o.service->AddProgram(Details(Program("Third")), g));
  }
}

TEST(ListSchema, TheToolReadsAProfileItCannotWriteAndRefusesItsWrites) {
  TempDir dir;
  // A subfolder, so that it alone can be made read-only while the output file beside it stays
  // writable.
  const std::string folder = (dir.Path() / "ro").string();
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/p.db";
  {
    Opened o = OpenAt(path);
    const ProgramHandle g = o.service->CreateGroup("Main", 0).ValueOr(0);
    ASSERT_TRUE(o.service->AddProgram(Details(Program("Editor")), g));
  }
  // Read after the block above has closed the profile. The folder modes follow: mkdtemp gives the
  // outer folder 0700, which would keep "nobody" from reaching the profile, and 0555 stops new
  // files beside it.
  const std::string before = Bytes(path);
  ::chmod(dir.Path().c_str(), 0755);
  ::chmod(folder.c_str(), 0555);
  struct Case {
    const char* name;
    restricted::Restriction how;
  };
  // Permission bits do not hold back root, so the first case changes the user; the second stays
  // root and relies on the read-only mount.
  const Case cases[] = {
      {"folder without write permission, as another user", {.asNobody = true, .readOnlyDir = {}}},
      {"read-only file system", {.asNobody = false, .readOnlyDir = folder}},
  };
  int ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.File("out");
    const int status = restricted::Run({PALLASTER_PROGRAMS, "--profile", path, "list"}, c.how, out);
    // A case that cannot be set up here is passed over, not failed; ran counts those that were
    // really tested.
    if (status == restricted::kCannotRestrict) continue;
    ++ran;
    EXPECT_EQ(status, 0) << Bytes(out);
    // The group's title, then one indented line per program with tabs between the fields; the last
    // field is empty here.
    EXPECT_EQ(Bytes(out), "Main\n  Editor\t/bin/true\t\n");
    EXPECT_EQ(restricted::Run({PALLASTER_PROGRAMS, "--profile", path, "add", "Main", "New", "/bin/true"}, c.how, out), 1);
    EXPECT_NE(Bytes(out).find("cannot be read or written"), std::string::npos) << Bytes(out);
    EXPECT_TRUE(Bytes(path) == before) << "the file was changed";
    // Reading must not leave SQLite's side files next to the profile either.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(path + suffix));
  }
  ::chmod(folder.c_str(), 0755);
  // Comes after the folder is writable again, so that TempDir can empty it. With no case run, the
  // test reports a skip instead of passing without having checked anything.
  if (ran == 0) GTEST_SKIP() << "needs root to run a child as nobody or to mount a folder read-only";
}
