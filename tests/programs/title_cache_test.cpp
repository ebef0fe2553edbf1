// The title answers kept in the cache folder: after any change, by this connection, by another
// connection or by another process, a group's answer is the one the query gives without the cache,
// byte for byte; a kept answer is taken while nothing changed; damaged files are ignored.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "child_process.h"
#include "service_test_support.h"
#include "title_cache.h"

namespace {

using namespace testing_support;

// Two groups of unequal size on one profile, with the cache folder redirected into the test's own
// directory. The helpers compare the answer made with the cache off against the one made with it
// on, and use the file's inode to tell a kept answer from a remade one.
class TitleCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
    ::setenv("XDG_CACHE_HOME", dir_.File("cache").c_str(), 1);
    opened_ = OpenAt(Path());
    // A threshold of one makes groups as small as these count as large enough to be kept.
    S().CacheTitlesFrom(1);
    first_ = S().CreateGroup("First", 0).ValueOr(0);
    second_ = S().CreateGroup("Second", 0).ValueOr(0);
    // Numbers divisible by three go to the second group: Program 0, 3, 6 and so on, 10 in all. The
    // other 20, such as Program 1, 2 and 4, go to the first. Later cases look programs up by these
    // titles.
    for (int i = 0; i < 30; ++i) {
      ASSERT_TRUE(S().AddProgram(Details(Program("Program " + std::to_string(i))), i % 3 ? first_ : second_));
    }
  }
  void TearDown() override {
    if (old_) ::setenv("XDG_CACHE_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
  }

  std::string Path() const { return dir_.File("profile.db"); }
  ProgramListService& S() { return *opened_.service; }
  std::string CacheFile(ProgramHandle group) const { return programs::detail::TitleCachePath(Path(), group); }

  // The whole answer through the size-then-buffer protocol, with answers kept for groups from
  // this size (0: without the cache).
  std::vector<uint8_t> Answer(ProgramHandle group, size_t cacheFrom) {
    S().CacheTitlesFrom(cacheFrom);
    // An empty buffer asks for the size alone; the second call then has exactly that room and must
    // report the same number of bytes.
    const auto sized = S().QueryTitles(group, {});
    std::vector<uint8_t> buf(sized.ValueOr({}).bytes);
    if (!buf.empty()) {
      EXPECT_EQ(S().QueryTitles(group, buf).ValueOr({}).bytes, buf.size());
    }
    S().CacheTitlesFrom(1);
    return buf;
  }
  ino_t Inode(ProgramHandle group) const {
    struct stat st {};
    // Zero stands for no file, which is why callers check for a nonzero inode before comparing.
    return ::stat(CacheFile(group).c_str(), &st) == 0 ? st.st_ino : 0;
  }
  // Both groups answer what the query answers, and the answer is kept: a second query takes the
  // file (a kept answer that had to be made again would be a new file).
  void ExpectFreshAndKept(const std::string& what) {
    for (ProgramHandle g : {first_, second_}) {
      const auto plain = Answer(g, 0);
      EXPECT_EQ(Answer(g, 1), plain) << what << ", group " << GroupNumber(g);
      const ino_t kept = Inode(g);
      EXPECT_NE(kept, 0u) << what;
      EXPECT_EQ(Answer(g, 1), plain) << what << ", group " << GroupNumber(g) << ", again";
      EXPECT_EQ(Inode(g), kept) << what << ": the kept answer was not taken";
    }
  }
  // SQL on a second connection of this process, as any other writer of the file would run it.
  void OtherConnection(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    // The fixture's own connection to the same file may still be open, so a lock is waited for, up
    // to five seconds, instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // Declared before opened_, so it is destroyed after it: the service is gone before the directory
  // object is.
  TempDir dir_;
  std::optional<std::string> old_;
  Opened opened_;
  ProgramHandle first_ = 0, second_ = 0;
};

// The cases share one profile and run in order, each starting from what the earlier ones left;
// moving an item back, for instance, needs the move before it.
TEST_F(TitleCacheTest, EveryChangeByAnyWriterGivesThePlainAnswer) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The lambdas hold references, so SQL text is built when a case runs and uses the handles of
  // that moment, including those looked up again after the whole list was replaced.
  const Case cases[] = {
      {"this connection adds", [&] { ASSERT_TRUE(S().AddProgram(Details(Program("Added")), first_)); }},
      {"this connection removes", [&] { ASSERT_TRUE(S().RemoveProgram(S().FindProgram(first_, "Program 1"))); }},
      {"this connection renames",
       [&] {
         ASSERT_TRUE(S().ChangeProgram(S().FindProgram(second_, "Program 3"), Details(Program("Renamed"))));
       }},
      {"this connection sets flags", [&] { ASSERT_TRUE(S().SetFlags(S().FindProgram(first_, "Program 2"), kFlagHidden)); }},
      {"this connection changes the type",
       [&] {
         auto def = Program("Program 4");
         def.type = kTypeDosWindowed;
         ASSERT_TRUE(S().ChangeProgram(S().FindProgram(first_, "Program 4"), Details(def)));
       }},
      {"this connection reorders through the order record",
       [&] {
         auto record = opened_.store->Read(OrderAppName(first_), kOrderKey).value_or(std::vector<uint8_t>{});
         ASSERT_GE(record.size(), 2 * kOrderEntrySize);
         // Moves the first entry to the end: A B C becomes B C A. The titles and flags stay as
         // they were, so the order alone must make the kept answer stale.
         std::rotate(record.begin(), record.begin() + kOrderEntrySize, record.end());
         ASSERT_TRUE(S().Lock());
         ASSERT_TRUE(opened_.store->WriteBinary(OrderAppName(first_), kOrderKey, record));
         ASSERT_TRUE(S().Unlock());
       }},
      {"this connection replaces the whole list",
       [&] {
         auto all = S().Snapshot().ValueOr({});
         ASSERT_EQ(all.size(), 2u);
         all[0].programs.pop_back();
         std::reverse(all[1].programs.begin(), all[1].programs.end());
         ASSERT_TRUE(S().ReplaceAll(all));
         first_ = S().FindGroup("First");
         second_ = S().FindGroup("Second");
       }},
      {"another process adds",
       [&] {
         ChildProcess child({PROGRAMS_CHILD, Path(), "add", std::to_string(second_), "From a child"});
         ASSERT_EQ(child.Wait(), 0);
       }},
      {"another connection renames",
       [&] { OtherConnection("UPDATE program_items SET title = CAST('Shell' AS BLOB) WHERE handle = (SELECT min(handle) FROM program_items WHERE grp = " + std::to_string(first_) + ")"); }},
      {"another connection moves an item to the other group",
       [&] { OtherConnection("UPDATE program_items SET grp = " + std::to_string(second_) + " WHERE handle = (SELECT max(handle) FROM program_items WHERE grp = " + std::to_string(first_) + ")"); }},
      {"another connection moves it back",
       [&] {
         // A moved item keeps its handle, whose part above the low 16 bits is still the number of
         // the first group; that singles it out among the second group's own rows.
         OtherConnection("UPDATE program_items SET grp = " + std::to_string(first_) + " WHERE grp = " +
                         std::to_string(second_) + " AND handle >> 16 = " + std::to_string(GroupNumber(first_)));
       }},
      {"another connection deletes",
       [&] { OtherConnection("DELETE FROM program_items WHERE handle = (SELECT min(handle) FROM program_items WHERE grp = " + std::to_string(second_) + ")"); }},
      {"another connection changes flags and type",
       [&] { OtherConnection("UPDATE program_items SET flags = 1, type = 3 WHERE grp = " + std::to_string(second_)); }},
      {"another connection reorders",
       [&] {
         // SQLite's substr counts from 1: everything from 68 on, then the first 67, so nothing is
         // lost. The casts matter because SQLite never finds a text equal to a blob.
         OtherConnection("UPDATE profile_records SET value = substr(value, 68) || substr(value, 1, 67) WHERE app = CAST('" +
                         OrderAppName(first_) + "' AS BLOB) AND key = CAST('ProgramEntry' AS BLOB)");
       }},
      {"another connection drops the order record",
       [&] {
         OtherConnection("DELETE FROM profile_records WHERE app = CAST('" + OrderAppName(second_) +
                         "' AS BLOB) AND key = CAST('ProgramEntry' AS BLOB)");
       }},
      {"another connection replaces a row of one group by a row of the other under its handle",
       [&] {
         // One statement takes a row from the first group and gives one to the second. SQLite
         // fires delete triggers for a row removed by REPLACE only with recursive triggers on, so
         // the first group's loss cannot be left to a plain delete trigger.
         OtherConnection("INSERT OR REPLACE INTO program_items(handle, grp, type, flags, title, position)"
                         " SELECT handle, " + std::to_string(second_) + ", 1, 0, CAST('Taken' AS BLOB), position"
                         " FROM program_items WHERE grp = " + std::to_string(first_) + " ORDER BY handle LIMIT 1");
       }},
  };
  ExpectFreshAndKept("at first");
  for (const Case& c : cases) {
    for (ProgramHandle g : {first_, second_}) (void)Answer(g, 1);  // both kept before the change
    c.change();
    ExpectFreshAndKept(c.what);
    // An ASSERT inside a lambda leaves just that lambda. Without this check the next cases would
    // run on a state they do not expect.
    if (HasFatalFailure()) return;
  }
}

TEST_F(TitleCacheTest, ADamagedOrForeignFileIsIgnoredAndWrittenAgain) {
  const auto plain = Answer(first_, 0);
  ASSERT_FALSE(plain.empty());
  (void)Answer(first_, 1);
  std::string good;
  {
    std::ifstream in(CacheFile(first_), std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(good.size(), plain.size());
  struct Case {
    const char* what;
    std::function<std::string(std::string)> damage;
  };
  // The answer sits at the end of the file: with a 600-byte file and a 500-byte answer, index 105
  // is byte 5 of the answer, counted from 0. Several cases flip a single bit and keep the length,
  // so a size check alone would not notice them.
  const Case cases[] = {
      {"empty", [](std::string) { return std::string(); }},
      {"cut short", [](std::string f) { return f.substr(0, f.size() - 1); }},
      {"one byte more", [](std::string f) { return f + 'x'; }},
      {"a title's byte changed", [](std::string f) { f[f.size() - 2] ^= 0x20; return f; }},
      {"a record's flags changed", [&](std::string f) { f[f.size() - plain.size() + 5] ^= 1; return f; }},
      {"another mark", [](std::string f) { f[16] ^= 1; return f; }},
      {"another count", [](std::string f) { f[24] ^= 1; return f; }},
      {"another group", [](std::string f) { f[12] ^= 1; return f; }},
      {"another layout", [](std::string f) { f[8] ^= 1; return f; }},
      {"another profile's", [](std::string f) { f[44] ^= 1; return f; }},
      {"not ours", [](std::string f) { return "PNG" + f; }},
  };
  for (const Case& c : cases) {
    {
      std::ofstream out(CacheFile(first_), std::ios::binary | std::ios::trunc);
      const std::string bytes = c.damage(good);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(Answer(first_, 1), plain) << c.what;
    EXPECT_EQ(Answer(first_, 1), plain) << c.what << ", again";
    std::ifstream in(CacheFile(first_), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good) << c.what << ": not written again";
  }
  // A folder where the file goes: answered from the rows, nothing written.
  std::filesystem::remove(CacheFile(first_));
  std::filesystem::create_directory(CacheFile(first_));
  EXPECT_EQ(Answer(first_, 1), plain);
  EXPECT_TRUE(std::filesystem::is_directory(CacheFile(first_)));
}

TEST_F(TitleCacheTest, SmallGroupsAndAnUnwritableFolderAreAnsweredFromTheRows) {
  // The second group has 10 programs, the first 20.
  const auto second = Answer(second_, 0), first = Answer(first_, 0);
  // With 11 as the threshold the group of 10 stays below it and leaves no file, while the group of
  // 20 is kept.
  EXPECT_EQ(Answer(second_, 11), second);
  EXPECT_FALSE(std::filesystem::exists(CacheFile(second_)));
  EXPECT_EQ(Answer(first_, 11), first);
  EXPECT_TRUE(std::filesystem::exists(CacheFile(first_)));
  ::setenv("XDG_CACHE_HOME", dir_.File("profile.db").c_str(), 1);  // a file, not a folder
  // No folder can be made under a regular file, so nothing can be kept; the query must still
  // answer, twice alike.
  EXPECT_EQ(Answer(first_, 1), first);
  EXPECT_EQ(Answer(first_, 1), first);
}

TEST_F(TitleCacheTest, TheFilesOfProfilesThatAreGoneAndOlderFilesAreRemovedWhenAnotherIsWritten) {
  (void)Answer(first_, 1);
  const std::string kept = CacheFile(first_);
  ASSERT_TRUE(std::filesystem::exists(kept));
  // Closes the profile before its files go, along with the -wal and -shm files SQLite may keep
  // beside it.
  opened_ = {};
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(Path() + suffix);
  const std::string foreign = std::filesystem::path(kept).parent_path() / "not-ours";
  std::ofstream(foreign) << "some other file";
  // A file an older build wrote (its own layout, names made another way) for a profile still there.
  const std::string older = std::filesystem::path(kept).parent_path() / "0123456789abcdef-1";
  {
    // The explicit length keeps the zero bytes; without it the string would end after the 9th
    // character. Padding to 44 puts the profile's path at the offset where the damage test above
    // alters it.
    std::string head("PLTITLES\x01\0\0\0", 12);
    head.resize(44, '\0');
    std::ofstream(older, std::ios::binary) << head << dir_.File("other.db");
  }
  // Another profile's large group writes its answer.
  Opened other = OpenAt(dir_.File("other.db"));
  other.service->CacheTitlesFrom(1);
  const ProgramHandle g = other.service->CreateGroup("Other", 0).ValueOr(0);
  ASSERT_TRUE(other.service->AddProgram(Details(Program("One")), g));
  // Reading the list is what writes the answer, and with it comes the sweep whose results are
  // checked next.
  EXPECT_EQ(Items(*other.service, g).size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(programs::detail::TitleCachePath(dir_.File("other.db"), g)));
  EXPECT_FALSE(std::filesystem::exists(kept));
  // The profile other.db exists, so this file goes for its old layout or name, not for a missing
  // profile.
  EXPECT_FALSE(std::filesystem::exists(older));
  EXPECT_TRUE(std::filesystem::exists(foreign));
}

TEST_F(TitleCacheTest, AProfileWithoutMarksGetsThemAtOpen) {
  const auto plain = Answer(first_, 0);
  opened_ = {};
  // A profile made before the marks: the table and its triggers are not there.
  OtherConnection(
      "DROP TRIGGER program_marks_group; DROP TRIGGER program_marks_insert; DROP TRIGGER program_marks_update;"
      " DROP TRIGGER program_marks_delete; DROP TRIGGER program_marks_order_insert;"
      " DROP TRIGGER program_marks_order_update; DROP TRIGGER program_marks_order_delete;"
      " DROP TABLE program_title_marks;");
  opened_ = OpenAt(Path());
  // The setting belongs to the service object, and this one is new.
  S().CacheTitlesFrom(1);
  EXPECT_EQ(Answer(first_, 1), plain);
  const ino_t kept = Inode(first_);
  EXPECT_NE(kept, 0u);
  EXPECT_EQ(Answer(first_, 1), plain);
  EXPECT_EQ(Inode(first_), kept);
  // Shows that the remade triggers work: had the insert left no mark, the kept answer without the
  // new program would be taken.
  ASSERT_TRUE(S().AddProgram(Details(Program("After")), first_));
  EXPECT_EQ(Answer(first_, 1), Answer(first_, 0));
}

}  // namespace
