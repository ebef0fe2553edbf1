#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "service_test_support.h"

using namespace testing_support;
using namespace std::chrono_literals;
using Notice = Notices::Notice;

constexpr uint32_t kWindow = 0x8000001;

class ProgramNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("profile.db");
    opened_ = OpenAt(path_);
    ASSERT_TRUE(opened_.service);
    ASSERT_TRUE(opened_.service->RegisterStarter(kWindow, notices_.OnChange(), notices_.OnWholeList()));
  }
  ProgramListService& S() { return *opened_.service; }

  TempDir dir_;
  std::string path_;
  Notices notices_;
  Opened opened_;
};

// Each operation's code, chosen so that the starter refreshes the right windows.
TEST_F(ProgramNotices, EveryChangeSendsItsCode) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  ProgramHandle a = S().AddProgram(Details(Program("A")), g).ValueOr(0);
  ASSERT_TRUE(S().ChangeProgram(a, Details(Program("A2"))));
  ASSERT_TRUE(S().RemoveProgram(a));
  ProgramDefinition rename;
  rename.type = kTypeGroup;
  rename.title = "Renamed";
  ASSERT_TRUE(S().ChangeProgram(g, Details(rename)));
  ASSERT_TRUE(S().DestroyGroup(g));
  const std::vector<Notice> expected = {
      {kWindow, kChangeGroupCreated, g},   {kWindow, kChangeProgramAdded, g},  {kWindow, kChangeProgramChanged, g},
      {kWindow, kChangeProgramRemoved, g}, {kWindow, kChangeGroupChanged, g}, {kWindow, kChangeGroupDestroyed, g},
  };
  EXPECT_EQ(notices_.WaitFor(expected.size()), expected);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(notices_.Take().size(), expected.size());  // nothing twice
}

TEST_F(ProgramNotices, FailedAndUndoneChangesSendNothing) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  ASSERT_EQ(notices_.WaitFor(1).size(), 1u);
  notices_.Take();
  EXPECT_EQ(S().CreateGroup("Main", 0).Failure(), Error::DuplicateTitle);
  // The body adds a program, then fails: the batch undoes the add.
  EXPECT_FALSE(S().Batch([&]() -> ErrorOr<void> {
    if (auto added = S().AddProgram(Details(Program("A")), g); !added) return added.Failure();
    return Error::InvalidFunction;
  }));
  EXPECT_TRUE(notices_.WaitFor(1, 600ms).empty());
}

TEST_F(ProgramNotices, RewritingTheOrderRecordAndReplacingTheListAreNoticed) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  (void)S().AddProgram(Details(Program("A")), g);
  (void)S().AddProgram(Details(Program("B")), g);
  ASSERT_EQ(notices_.WaitFor(3).size(), 3u);
  notices_.Take();

  auto& store = *opened_.store;
  ASSERT_TRUE(S().Lock());
  auto rec = *store.Read(OrderAppName(g), kOrderKey);
  std::rotate(rec.begin(), rec.begin() + kOrderEntrySize, rec.end());
  ASSERT_TRUE(store.WriteBinary(OrderAppName(g), kOrderKey, rec));
  ASSERT_TRUE(S().Unlock());
  EXPECT_EQ(notices_.WaitFor(1), (std::vector<Notice>{{kWindow, kChangeProgramAdded, g}}));
  notices_.Take();

  ASSERT_TRUE(S().ReplaceAll({{"New", 0, {Program("X")}}}));
  EXPECT_EQ(notices_.WaitFor(1), (std::vector<Notice>{{kWindow, 0, kGroupList}}));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(notices_.Take().size(), 1u);  // the whole-list notice stands for the rest
}

// Notices reach the registered window when another process changes the list: through the
// service, and through a plain SQLite client that only writes an order record.
TEST_F(ProgramNotices, ChangesByAnotherProcessArrive) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  ASSERT_EQ(notices_.WaitFor(1).size(), 1u);
  notices_.Take();
  {
    ChildProcess add({PROGRAMS_CHILD, path_, "add", std::to_string(g), "From child"});
    ASSERT_TRUE(add.ExitedWith(0));
    ChildProcess create({PROGRAMS_CHILD, path_, "create-group", "Child group"});
    ASSERT_TRUE(create.ExitedWith(0));
  }
  auto got = notices_.WaitFor(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Notice{kWindow, kChangeProgramAdded, g}));
  EXPECT_EQ(std::get<1>(got[1]), kChangeGroupCreated);
  EXPECT_EQ(Titles(S(), g), (std::vector<std::string>{"From child"}));
  notices_.Take();

  // A writer that knows nothing of the service: the database's own trigger logs the rewrite, and
  // the watcher finds it without the commit signal.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 2000);
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE profile_records SET value = value WHERE app = CAST('VY_ProgramList001' AS BLOB)"
                         " AND key = CAST('ProgramEntry' AS BLOB)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(notices_.WaitFor(1), (std::vector<Notice>{{kWindow, kChangeProgramAdded, g}}));
}

TEST_F(ProgramNotices, ReRegisteringMovesNoticesToTheNewWindow) {
  ASSERT_TRUE(S().RegisterStarter(42, notices_.OnChange(), notices_.OnWholeList()));
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  EXPECT_EQ(notices_.WaitFor(1), (std::vector<Notice>{{42, kChangeGroupCreated, g}}));
  S().UnregisterStarter();
  notices_.Take();
  (void)S().CreateGroup("Other", 0);
  EXPECT_TRUE(notices_.WaitFor(1, 300ms).empty());
}

// When a watcher falls behind further than the change log reaches, it sends the whole-list
// notice instead of a partial story.
TEST_F(ProgramNotices, ALostStretchOfTheLogBecomesAWholeListNotice) {
  S().UnregisterStarter();
  ASSERT_TRUE(S().RegisterStarter(kWindow, notices_.OnChange(), notices_.OnWholeList()));
  // Pretend many changes were trimmed away: bump the sequence far past what the watcher saw.
  ASSERT_TRUE(opened_.store->Exec("INSERT INTO program_changes(seq, code, grp) VALUES(5000, 1, 65536)"));
  opened_.store->SignalCommit();
  auto got = notices_.WaitFor(1);
  ASSERT_GE(got.size(), 1u);
  EXPECT_EQ(got[0], (Notice{kWindow, 0, kGroupList}));
}
