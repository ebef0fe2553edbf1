/*
 * Runs the program-list service against real profile files and checks both its answers and what
 * reaches the store. Most tests go through the service for changes and then compare titles,
 * definitions or a whole snapshot; some read or rewrite the order record directly, because that
 * record decides the listed order. Separate processes and second connections test locking and
 * sudden death of a writer. Failed changes are checked for leaving the earlier content in place.
 */
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "profile/statement.h"

#include "child_process.h"
#include "service_test_support.h"

using namespace testing_support;

// Gives each test a fresh profile file with an open store and service. Members are destroyed in
// reverse order, so opened_ closes its store before dir_ goes, and inside Opened the service goes
// before the store it was opened on.
class ProgramList : public ::testing::Test {
 protected:
  void SetUp() override {
    opened_ = OpenAt(dir_.File("profile.db"));
    ASSERT_TRUE(opened_.service);
  }
  ProgramListService& S() { return *opened_.service; }
  profile::ProfileStore& Store() { return *opened_.store; }

  TempDir dir_;
  Opened opened_;
};

TEST_F(ProgramList, GroupsAreListedInCreationOrderWithHandlesInTheHighBits) {
  EXPECT_TRUE(Items(S(), kGroupList).empty());
  ProgramHandle a = S().CreateGroup("Main", 0).ValueOr(0);
  ProgramHandle b = S().CreateGroup("Games", kFlagProtected).ValueOr(0);
  // The first group gets number 1, so its handle is 0x10000; the second gets 0x20000. The low 16
  // bits stay zero for the group's programs.
  EXPECT_EQ(a, 1u << 16);
  EXPECT_EQ(b, 2u << 16);
  EXPECT_EQ(Items(S(), kGroupList),
            (std::vector<Item>{{a, kTypeGroup, 0, "Main"}, {b, kTypeGroup, kFlagProtected, "Games"}}));
  EXPECT_EQ(S().FindGroup("Games"), b);
  // Titles are compared with case, so "games" does not find "Games".
  EXPECT_EQ(S().FindGroup("games"), kNoHandle);

  // A destroyed group's number is not handed out again straight away.
  ASSERT_TRUE(S().DestroyGroup(b));
  // Number 2 is free again, yet the next group gets 3, so an old handle to the destroyed group
  // does not at once point to a different one.
  EXPECT_EQ(S().CreateGroup("Other", 0).ValueOr(0), 3u << 16);
}

TEST_F(ProgramList, TitleRules) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  ProgramHandle other = S().CreateGroup("Other", 0).ValueOr(0);
  // This program must exist first: the duplicate, case and other-group cases below are all
  // measured against its title.
  ASSERT_NE(S().AddProgram(Details(Program("Clock")), g).ValueOr(0), kNoHandle);

  struct Case {
    const char* what;
    std::optional<std::string> title;
    ProgramHandle group;
    bool ok;
    Error error;
  };
  // The cases share the groups, and every accepted program stays for those that follow, so a new
  // case needs a title that no earlier one has used in that group. The limit is 60 bytes,
  // inclusive.
  for (const auto& c : std::vector<Case>{
           {"60 bytes", std::string(60, 'x'), g, true, Error::None},
           {"61 bytes", std::string(61, 'x'), g, false, Error::InvalidTitle},
           {"empty", std::string(), g, false, Error::InvalidTitle},
           {"none", std::nullopt, g, false, Error::InvalidTitle},
           {"duplicate in group", std::string("Clock"), g, false, Error::DuplicateTitle},
           {"differs in case only", std::string("clock"), g, true, Error::None},
           {"same title in another group", std::string("Clock"), other, true, Error::None},
       }) {
    auto def = Program("unused");
    def.title = c.title;
    const auto h = S().AddProgram(Details(def), c.group);
    EXPECT_EQ(h.Ok(), c.ok) << c.what;
    EXPECT_EQ(h.Failure(), c.error) << c.what;
  }

  EXPECT_EQ(S().CreateGroup("Main", 0).Failure(), Error::DuplicateTitle);
  EXPECT_EQ(S().CreateGroup("", 0).Failure(), Error::InvalidTitle);
  EXPECT_EQ(S().CreateGroup(std::string(61, 'g'), 0).Failure(), Error::InvalidTitle);
  EXPECT_NE(S().CreateGroup(std::string(60, 'g'), 0).ValueOr(0), kNoHandle);
  // Group titles follow the same rules as program titles, so "main" may stand beside "Main".
  EXPECT_NE(S().CreateGroup("main", 0).ValueOr(0), kNoHandle);
}

TEST_F(ProgramList, InvalidRecordsAndHandlesAreRefused) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  // Three records that can be read but not accepted: a group offered as a program, an unknown
  // type, and a parameter text of 260 characters.
  auto group = Program("Sub");
  group.type = kTypeGroup;
  auto badType = Program("Bad");
  badType.type = 9;
  auto longText = Program("Long");
  longText.parameters = std::string(260, 'p');
  for (const auto& def : {group, badType, longText}) {
    EXPECT_EQ(S().AddProgram(Details(def), g).Failure(), Error::InvalidRecord) << *def.title;
  }
  auto fits = Program("Fits");
  // With its terminator this text fills exactly 260 bytes, the longest that is accepted.
  fits.parameters = std::string(259, 'p');
  EXPECT_NE(S().AddProgram(Details(fits), g).ValueOr(0), kNoHandle);

  // One byte less than the fixed part of a record, so there is nothing complete to read.
  std::vector<uint8_t> shortRecord(63, 0);
  EXPECT_EQ(S().AddProgram(shortRecord, g).Failure(), Error::InvalidRecord);

  // No handle, the list of groups, a handle of the program form and a group number never given
  // out: none of them names a group that can take a program.
  for (ProgramHandle bad : {kNoHandle, kGroupList, g | 1u, 77u << 16}) {
    EXPECT_EQ(S().AddProgram(Details(Program("X")), bad).Failure(), Error::NotFound) << bad;
  }
  EXPECT_EQ(S().RemoveProgram(g | 0x99).Failure(), Error::NotFound);
  // A group's handle is refused here even though the group exists; groups go through DestroyGroup.
  EXPECT_FALSE(S().RemoveProgram(g));
  EXPECT_EQ(S().ChangeProgram(g | 0x99, Details(Program("Y"))).Failure(), Error::NotFound);
  EXPECT_FALSE(S().DestroyGroup(77u << 16));
  EXPECT_EQ(S().QueryDefinition(g | 0x99, {}).Failure(), Error::NotFound);
  // A definition that cannot be had says why, as every other answer does.
  EXPECT_EQ(S().Definition(g | 0x99).Failure(), Error::NotFound);
  EXPECT_EQ(S().Definition(kGroupList).Failure(), Error::NotFound);
}

TEST_F(ProgramList, DefinitionsThroughTheSizeThenBufferProtocol) {
  ProgramHandle g = S().CreateGroup("Main", kFlagOpenAtStartup).ValueOr(0);
  auto def = Program("Editor", "/usr/bin/vi");
  def.type = kTypeWindowedText;
  def.parameters = "[File name]";
  def.directory = "/tmp";
  def.icon = "/usr/share/pixmaps/vi.png";
  def.environment = "TERM=vt100";
  def.flags = kFlagHidden;
  def.position.x = 10;
  def.position.y = 20;
  ProgramHandle h = S().AddProgram(Details(def), g).ValueOr(0);
  // The low half of a program's handle counts from 1 within its group, giving 0x10001 here.
  ASSERT_EQ(h, g | 1u);

  // An empty buffer asks for the size only. The caller allocates that many bytes and calls again
  // with the same handle.
  uint32_t size = S().QueryDefinition(h, {}).ValueOr(0);
  ASSERT_EQ(size, DetailsSize(def));
  std::vector<uint8_t> small(size - 1);
  // A buffer one byte short is an error and not a partial answer.
  EXPECT_EQ(S().QueryDefinition(h, small).Failure(), Error::BufferTooSmall);
  std::vector<uint8_t> buf(size);
  ASSERT_EQ(S().QueryDefinition(h, buf).ValueOr(0), size);
  EXPECT_EQ(ReadDetails(buf), def);

  // A group's definition: type 5, its flags and title, nothing else.
  std::vector<uint8_t> gbuf(S().QueryDefinition(g, {}).ValueOr(0));
  // More than 64 bytes, because the title text follows the fixed part.
  ASSERT_GT(gbuf.size(), 64u);
  ASSERT_EQ(S().QueryDefinition(g, gbuf).ValueOr(0), gbuf.size());
  DetailsRecord rec(gbuf);
  EXPECT_EQ(rec.Type(), kTypeGroup);
  EXPECT_EQ(rec.Flags(), kFlagOpenAtStartup);
  EXPECT_EQ(rec.Title(), "Main");
  EXPECT_FALSE(rec.Executable());

  // Hidden items are listed; the caller leaves them out.
  EXPECT_EQ(Items(S(), g), (std::vector<Item>{{h, kTypeWindowedText, kFlagHidden, "Editor"}}));
  // Four bytes cannot hold even one 16-byte entry, so the call must fail and not report a count of
  // zero.
  std::vector<uint8_t> tiny(4);
  EXPECT_EQ(S().QueryTitles(g, tiny).Failure(), Error::BufferTooSmall);
  // An empty group is a success with zero bytes and zero items; callers must not take a size of 0
  // for a failure.
  const auto empty = S().QueryTitles(S().CreateGroup("Empty", 0).ValueOr(0), {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->bytes, 0u);
  EXPECT_EQ(empty->count, 0u);
}

TEST_F(ProgramList, AFillAfterAChangeAnswersTheChangedList) {
  const ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  (void)S().AddProgram(Details(Program("A")), g);
  const auto size = S().QueryTitles(g, {}).ValueOr({});
  ASSERT_EQ(size.count, 1u);
  (void)S().AddProgram(Details(Program("B")), g);
  // The list has grown since the size query, so a buffer of just size.bytes would be too small.
  // The extra 100 bytes leave room for the entry and title of "B", and the fill must then report
  // the new size, not the one measured before.
  std::vector<uint8_t> buf(size.bytes + 100);
  const auto filled = S().QueryTitles(g, buf).ValueOr({});
  EXPECT_GT(filled.bytes, size.bytes);
  EXPECT_EQ(filled.count, 2u);
  // The fill right after a size query answers what that query measured, once.
  const auto again = S().QueryTitles(g, {}).ValueOr({});
  const auto refilled = S().QueryTitles(g, buf).ValueOr({});
  EXPECT_EQ(refilled.bytes, again.bytes);
  EXPECT_EQ(ReadTitles(std::span(buf).first(again.bytes), refilled.count)->size(), 2u);
  // The buffer is now used for a different, empty group. Zero bytes show that nothing measured for
  // the first group is handed out for this one.
  EXPECT_EQ(S().QueryTitles(S().CreateGroup("Other", 0).ValueOr(0), buf).ValueOr({}).bytes, 0u);
}

TEST_F(ProgramList, ChangeAndRemovePrograms) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  ProgramHandle a = S().AddProgram(Details(Program("A")), g).ValueOr(0);
  ProgramHandle b = S().AddProgram(Details(Program("B")), g).ValueOr(0);
  auto changed = Program("A2", "/bin/false");
  changed.flags = kFlagProtected;
  ASSERT_TRUE(S().ChangeProgram(a, Details(changed)));
  EXPECT_EQ(S().Definition(a), changed);
  EXPECT_TRUE(S().ChangeProgram(a, Details(changed)));  // its own title is no duplicate
  // The title check leaves out the program being changed but still covers its neighbours in the
  // group.
  EXPECT_EQ(S().ChangeProgram(a, Details(Program("B"))).Failure(), Error::DuplicateTitle);
  EXPECT_EQ(S().ChangeProgram(a, Details(Program(""))).Failure(), Error::InvalidTitle);
  // Neither refused change left a trace, and the renamed program kept its place in the order.
  EXPECT_EQ(Titles(S(), g), (std::vector<std::string>{"A2", "B"}));

  // A group must be emptied before it can be destroyed; its programs are not removed along with
  // it.
  EXPECT_EQ(S().DestroyGroup(g).Failure(), Error::NotEmpty);
  ASSERT_TRUE(S().RemoveProgram(a));
  EXPECT_EQ(S().RemoveProgram(a).Failure(), Error::NotFound);
  EXPECT_EQ(Titles(S(), g), (std::vector<std::string>{"B"}));
  ASSERT_TRUE(S().RemoveProgram(b));
  // With the last program gone the order record may be missing or empty; value_or(0) accepts both.
  EXPECT_FALSE(Store().QuerySize(OrderAppName(g), kOrderKey).value_or(0));
  ASSERT_TRUE(S().DestroyGroup(g));
  EXPECT_TRUE(Items(S(), kGroupList).empty());
  // Destroying the group must remove the key itself, so here a present but empty record would
  // fail.
  EXPECT_FALSE(Store().QuerySize(OrderAppName(g), kOrderKey));
}

TEST_F(ProgramList, ChangingAGroupRenamesItAndRewritesOnlyItsTwoFlags) {
  ProgramHandle g = S().CreateGroup("Main", kFlagProtected | kFlagHidden).ValueOr(0);
  (void)S().CreateGroup("Other", 0);
  ProgramDefinition def;
  def.type = kTypeGroup;
  def.title = "Renamed";
  def.flags = kFlagOpenAtStartup;  // clears hidden and protected in the record, which must not count
  ASSERT_TRUE(S().ChangeProgram(g, Details(def)));
  auto now = S().Definition(g);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->title, "Renamed");
  // Only open-at-startup and run-on-open are taken from the record. Hidden and protected keep the
  // values given at creation, although the record had both clear.
  EXPECT_EQ(now->flags, kFlagOpenAtStartup | kFlagProtected | kFlagHidden);
  def.flags = kFlagRunOnOpen;
  ASSERT_TRUE(S().ChangeProgram(g, Details(def)));
  // The two flags are replaced, not added to: open-at-startup is gone because this record no
  // longer sets it.
  EXPECT_EQ(S().Definition(g)->flags, kFlagRunOnOpen | kFlagProtected | kFlagHidden);

  def.title = "Other";
  EXPECT_EQ(S().ChangeProgram(g, Details(def)).Failure(), Error::DuplicateTitle);
  def.title = std::string(61, 'x');
  EXPECT_EQ(S().ChangeProgram(g, Details(def)).Failure(), Error::InvalidTitle);

  // SetFlags writes the whole set, so it can clear the hidden and protected flags that
  // ChangeProgram leaves alone.
  ASSERT_TRUE(S().SetFlags(g, 0));
  EXPECT_EQ(S().Definition(g)->flags, 0);
}

// The order record is the listed order: rewriting it between lock and unlock, as the reordering
// of a group window does, changes what the service lists.
TEST_F(ProgramList, RewritingTheOrderRecordChangesTheListedOrder) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  std::vector<ProgramHandle> h;
  for (const char* t : {"First", "Second", "Third"}) h.push_back(S().AddProgram(Details(Program(t)), g).ValueOr(0));
  const std::string app = OrderAppName(g);
  ASSERT_EQ(app, "VY_ProgramList001");

  // The lock spans the read and the write of the record. Without it another writer could add a
  // program in between, and writing back the older copy would drop that program's entry.
  ASSERT_TRUE(S().Lock());
  auto size = Store().QuerySize(app, kOrderKey);
  // One entry for each program, in listed order, with no header before them.
  ASSERT_EQ(size, 3 * kOrderEntrySize);
  std::vector<uint8_t> rec(*size);
  ASSERT_EQ(Store().ReadBinary(app, kOrderKey, rec), *size);
  EXPECT_EQ(ReadOrderHandles(rec), h);
  // The title copy starts at byte 6 of an entry, so this is the first letter of "Second".
  EXPECT_EQ(rec[kOrderEntrySize + 6], 'S');  // the readable copy of the title
  // Move the first before the third: second, first, third.
  std::vector<uint8_t> moved(rec.begin() + kOrderEntrySize, rec.begin() + 2 * kOrderEntrySize);
  moved.insert(moved.end(), rec.begin(), rec.begin() + kOrderEntrySize);
  moved.insert(moved.end(), rec.begin() + 2 * kOrderEntrySize, rec.end());
  ASSERT_TRUE(Store().WriteBinary(app, kOrderKey, moved));
  ASSERT_TRUE(S().Unlock());
  EXPECT_EQ(Titles(S(), g), (std::vector<std::string>{"Second", "First", "Third"}));

  // New programs go to the end; removed ones leave the record.
  ProgramHandle fourth = S().AddProgram(Details(Program("Fourth")), g).ValueOr(0);
  // This removes "First", which the rewrite had put in the middle; the others must close up around
  // it without going back to handle order.
  ASSERT_TRUE(S().RemoveProgram(h[0]));
  EXPECT_EQ(Titles(S(), g), (std::vector<std::string>{"Second", "Third", "Fourth"}));
  EXPECT_EQ(ReadOrderHandles(*Store().Read(app, kOrderKey)), (std::vector<ProgramHandle>{h[1], h[2], fourth}));

  // A damaged record: unknown and repeated handles are skipped, a torn tail ignored, and programs
  // it does not name follow in handle order.
  std::vector<uint8_t> damaged(3 * kOrderEntrySize + 5, 0);
  // The record now holds the fourth handle, an unknown one, the fourth again, and five loose
  // bytes.
  le::PutU32(damaged, 0, fourth);
  le::PutU32(damaged, kOrderEntrySize, 0xDEAD);
  le::PutU32(damaged, 2 * kOrderEntrySize, fourth);
  ASSERT_TRUE(Store().WriteBinary(app, kOrderKey, damaged));
  // "Fourth" counts once, from its first entry. "Second" and "Third" are not named at all, so they
  // follow by handle: a damaged record can change the order but cannot hide a program.
  EXPECT_EQ(Titles(S(), g), (std::vector<std::string>{"Fourth", "Second", "Third"}));
}

TEST_F(ProgramList, LockIsExclusiveAcrossProcesses) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  ChildProcess child({PROGRAMS_CHILD, dir_.File("profile.db"), "lock"});
  // The child writes 'L' only after its Lock succeeded, so from here on the lock is known to be
  // held; 'F' would mean it failed.
  ASSERT_EQ(child.ReadByte(), 'L');
  // A short wait of 200 ms lets the refused writes below give up quickly while the child still
  // holds the lock.
  auto waiting = OpenAt(dir_.File("profile.db"), {.writeFault = {}, .busyTimeoutMs = 200});
  ASSERT_TRUE(waiting.service);
  EXPECT_EQ(waiting.service->AddProgram(Details(Program("A")), g).Failure(), Error::StoreFailed);
  EXPECT_FALSE(waiting.service->Lock());
  EXPECT_EQ(Titles(*waiting.service, kGroupList), (std::vector<std::string>{"Main"}));  // reads go on
  // Any byte releases the child. Waiting for exit code 0 also confirms that its Unlock succeeded
  // before the next write is tried.
  ASSERT_TRUE(child.WriteByte('u'));
  EXPECT_TRUE(child.ExitedWith(0));
  EXPECT_NE(waiting.service->AddProgram(Details(Program("A")), g).ValueOr(0), kNoHandle);
}

TEST_F(ProgramList, FullDiskAndReadOnlyFileFailWithoutChangingAnything) {
  std::string path = dir_.File("faulty.db");
  auto full = std::make_shared<std::atomic<bool>>(false);
  // The callback holds its own share of the flag, so the flag lives as long as the store may ask
  // for it. Setting it to true makes writes fail from that moment, without reopening the file.
  auto o = OpenAt(path, {.writeFault = [full] { return full->load(); }, .busyTimeoutMs = 1000});
  ASSERT_TRUE(o.service);
  ProgramHandle g = o.service->CreateGroup("Main", 0).ValueOr(0);
  ProgramHandle a = o.service->AddProgram(Details(Program("A")), g).ValueOr(0);
  ASSERT_NE(a, kNoHandle);
  auto before = o.service->Snapshot();

  // Each kind of change is tried while writes fail, and each must answer StoreFailed.
  full->store(true);
  EXPECT_EQ(o.service->AddProgram(Details(Program("B")), g).Failure(), Error::StoreFailed);
  EXPECT_EQ(o.service->ChangeProgram(a, Details(Program("A2"))).Failure(), Error::StoreFailed);
  EXPECT_EQ(o.service->RemoveProgram(a).Failure(), Error::StoreFailed);
  EXPECT_EQ(o.service->CreateGroup("New", 0).Failure(), Error::StoreFailed);
  full->store(false);
  // Compared after writes work again: a change that was only partly undone would show up as a
  // difference here.
  EXPECT_EQ(o.service->Snapshot(), before);
  o = {};

  // A file without write permission still opens and answers reads; only changes fail.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  auto ro = OpenAt(path);
  ASSERT_TRUE(ro.service);
  EXPECT_EQ(Titles(*ro.service, g), (std::vector<std::string>{"A"}));
  EXPECT_EQ(ro.service->AddProgram(Details(Program("B")), g).Failure(), Error::StoreFailed);
  EXPECT_EQ(ro.service->CreateGroup("New", 0).Failure(), Error::StoreFailed);
  EXPECT_EQ(ro.service->Snapshot(), before);
  ::chmod(path.c_str(), 0644);
}

// A profile made before the title index: read-only it answers the same titles without it; the
// first open that may write adds it, and nothing else changes.
TEST_F(ProgramList, AProfileWithoutTheTitleIndexGetsItWhereWritesAreAllowed) {
  // A separate file is used because it has to be closed and reopened with different permissions,
  // while the fixture keeps its own profile open.
  const std::string path = dir_.File("old.db");
  ProgramHandle g = kNoHandle;
  ErrorOr<std::vector<GroupContent>> before = Error::NotFound;
  // Counts the index through a read-only connection of its own and not through the service, whose
  // opening may add the index. It answers 1 or 0, or -1 when the query fails.
  auto indexes = [&] {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'program_items_titles'", -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
  };
  {
    // The inner block closes this store before the permissions change, so that the next open
    // starts afresh.
    auto o = OpenAt(path);
    ASSERT_TRUE(o.service);
    g = o.service->CreateGroup("Main", 0).ValueOr(0);
    // These titles are not in alphabetical order, so a listing that came out sorted by title
    // instead of by the order record would be noticed.
    for (const char* t : {"Zeta", "Alpha", "Mid"}) ASSERT_NE(o.service->AddProgram(Details(Program(t)), g).ValueOr(0), kNoHandle);
    before = o.service->Snapshot();
    // Dropping the index leaves the file as a profile made without it.
    ASSERT_TRUE(o.store->Exec("DROP INDEX program_items_titles"));
  }
  ASSERT_EQ(indexes(), 0);

  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  {
    auto ro = OpenAt(path);
    ASSERT_TRUE(ro.service);
    EXPECT_EQ(Titles(*ro.service, g), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
  }
  ::chmod(path.c_str(), 0644);
  EXPECT_EQ(indexes(), 0) << "a read-only profile is left as it is";

  // Opening with write permission is enough to add the index; no change to the list is needed
  // first.
  auto rw = OpenAt(path);
  ASSERT_TRUE(rw.service);
  EXPECT_EQ(indexes(), 1);
  EXPECT_EQ(Titles(*rw.service, g), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
  EXPECT_EQ(rw.service->Snapshot(), before);
}

TEST_F(ProgramList, ReplaceAllChecksEverythingFirst) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  (void)S().AddProgram(Details(Program("A")), g);
  auto before = S().Snapshot();
  ASSERT_TRUE(before);

  // Two programs with the same title inside one new group. The content to be put in must be
  // checked in full before the old is given up.
  std::vector<GroupContent> dup = {{"X", 0, {Program("P"), Program("P")}}};
  EXPECT_EQ(S().ReplaceAll(dup).Failure(), Error::DuplicateTitle);
  std::vector<GroupContent> dupGroups = {{"X", 0, {}}, {"X", 0, {}}};
  EXPECT_FALSE(S().ReplaceAll(dupGroups));
  std::vector<GroupContent> badTitle = {{"", 0, {}}};
  EXPECT_FALSE(S().ReplaceAll(badTitle));
  // After three refusals the old group and its program are still there.
  EXPECT_EQ(S().Snapshot(), before);

  std::vector<GroupContent> next = {{"Tools", kFlagProtected, {Program("Z"), Program("Y")}}, {"Empty", 0, {}}};
  ASSERT_TRUE(S().ReplaceAll(next));
  // The order given is the order kept, "Z" before "Y", and a group without programs survives as
  // well.
  EXPECT_EQ(S().Snapshot(), next);
  EXPECT_EQ(Titles(S(), kGroupList), (std::vector<std::string>{"Tools", "Empty"}));
}

TEST_F(ProgramList, BatchUndoesEverythingWhenItFails) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  // The first add succeeds and the second fails on the same title. The failure returned by the
  // function becomes the answer of Batch, and the first add is undone with it.
  EXPECT_EQ(S().Batch([&]() -> ErrorOr<void> {
              if (auto first = S().AddProgram(Details(Program("A")), g); !first) return first.Failure();
              return S().AddProgram(Details(Program("A")), g).Failure();
            }).Failure(),
            Error::DuplicateTitle);
  EXPECT_TRUE(Titles(S(), g).empty());
  // Failure() of a successful add is Error::None, which Batch takes as success and keeps the
  // change.
  EXPECT_TRUE(S().Batch([&] { return S().AddProgram(Details(Program("A")), g).Failure(); }));
  EXPECT_EQ(Titles(S(), g), (std::vector<std::string>{"A"}));
}

TEST_F(ProgramList, GroupNumbersRunOutAtNineHundredNinetyNine) {
  // All 999 groups are made in one batch, and each must get the next number in turn. A wrong
  // handle returns an error, which would undo them all and fail the test.
  ASSERT_TRUE(S().Batch([&]() -> ErrorOr<void> {
    for (int i = 1; i <= 999; ++i) {
      if (S().CreateGroup("G" + std::to_string(i), 0).ValueOr(0) != (static_cast<ProgramHandle>(i) << 16))
        return Error::InvalidFunction;
    }
    return {};
  }));
  EXPECT_EQ(S().CreateGroup("One too many", 0).Failure(), Error::NoRoom);
  // Once the counter has run out, the lowest free number is taken, and its stale order record
  // does not order the new group.
  ProgramHandle g5 = 5u << 16;
  ASSERT_NE(S().AddProgram(Details(Program("P")), g5).ValueOr(0), kNoHandle);
  ASSERT_TRUE(S().RemoveProgram(g5 | 1));
  // The bytes 1, 0, 5, 0 read as the little-endian handle 0x00050001, program 1 of group 5, which
  // was just removed.
  uint8_t stale[kOrderEntrySize] = {1, 0, 5, 0};
  ASSERT_TRUE(Store().WriteBinary(OrderAppName(g5), kOrderKey, stale));
  ASSERT_TRUE(S().DestroyGroup(g5));
  // The record is written again after DestroyGroup has cleared it, so only CreateGroup is left to
  // remove it.
  ASSERT_TRUE(Store().WriteBinary(OrderAppName(g5), kOrderKey, stale));
  EXPECT_EQ(S().CreateGroup("Reused", 0).ValueOr(0), g5);
  // Had the stale record stayed, the first program of the reused group would get a matching handle
  // and be ordered by an entry that was never meant for it.
  EXPECT_FALSE(Store().QuerySize(OrderAppName(g5), kOrderKey));
  EXPECT_EQ(OrderAppName(999u << 16), "VY_ProgramList999");
}

// Adding a program writes its definition, its group's order record and the change log in one
// transaction; a writer killed at any moment leaves the three in step.
TEST_F(ProgramList, KilledWriterLeavesDefinitionsAndOrderInStep) {
  ProgramHandle g = S().CreateGroup("Main", 0).ValueOr(0);
  std::string path = dir_.File("profile.db");
  int killed = 0;
  for (int round = 0; round < 4; ++round) {
    {
      ChildProcess child({PROGRAMS_CHILD, path, "add-many", std::to_string(g)});
      // The child sends this byte once its first program is stored, so the kill falls among the
      // adds and not during start-up.
      ASSERT_EQ(child.ReadByte(), 'r');
      // Waits of 20, 57, 94 and 131 ms spread the kills over different moments of the child's
      // work.
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round));
      child.Kill();
      // A child ended by the signal has not exited normally and counts as killed; one that
      // finished its 1000 programs first does not.
      if (!WIFEXITED(child.Wait())) ++killed;
    }
    auto o = OpenAt(path);
    ASSERT_TRUE(o.service);
    std::vector<ProgramHandle> members;
    {
      // Handles come straight from the table and not from the service, whose listing makes up for
      // gaps in the order record and would hide a mismatch.
      profile::Statement st = o.store->Prepare("SELECT handle FROM program_items WHERE grp = ?1 ORDER BY handle");
      st.Bind(1, static_cast<int64_t>(g));
      while (st.Row()) members.push_back(static_cast<ProgramHandle>(st.Int(0)));
    }
    // A missing record counts as empty, which agrees only with a group that has no programs.
    auto record = o.store->Read(OrderAppName(g), kOrderKey).value_or(std::vector<uint8_t>{});
    EXPECT_EQ(record.size() % kOrderEntrySize, 0u);
    // The child adds programs one after another at the end, so order and content must both equal
    // the table's handles sorted upwards.
    EXPECT_EQ(ReadOrderHandles(record), members) << "round " << round;
    // Start the next round from an empty group, as the child adds the same titles again.
    ASSERT_TRUE(o.service->Batch([&]() -> ErrorOr<void> {
      for (ProgramHandle h : members) {
        if (auto removed = o.service->RemoveProgram(h); !removed) return removed;
      }
      return {};
    }));
  }
  EXPECT_GT(killed, 0) << "every writer finished before the kill; the test proved nothing";
}
