// The dialogs' changes when the profile cannot be written (a read-only file, a full disk, the
// database held by another process), driven through their controls: New Group shows 210, Delete
// Group 211, group Properties 212, the program dialog 213 and 214, Copy Program 215. Each leaves
// the store and the windows as they were (a group rename keeps "WindowPos" under the old name),
// and once the store can be written again the same change goes through.
#include <atomic>
#include <chrono>
#include <climits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/templates.h"
#include "profile_fault.h"

namespace {

using namespace dialogs_test;
using pallaster::Starter;
using reliability_test::Fault;

// Each test runs once per fault. The steps queued with Then() run inside the following Command(),
// which drives one dialog to its end, and ExpectBox() then looks at what that one command showed.
// Begin() comes after the groups' ids are read and Release() before the last checks, so the same
// running program is seen with the fault and after it.
class DialogFault : public DialogTest, public testing::WithParamInterface<Fault> {
 protected:
  // The order matters: the groups and the position must be stored while the profile can still be
  // written, Prepare() supplies the options the program is started with, and before_ is read last
  // so that anything start-up writes itself does not count as a change.
  void SetUp() override {
    DialogTest::SetUp();
    WithService([](programs::ProgramListService& s) {
      const auto tools = s.CreateGroup("Tools", programs::kFlagRunOnOpen).ValueOr(0);
      ASSERT_TRUE(tools);
      ASSERT_TRUE(s.AddProgram(Program("Editor"), tools));
      ASSERT_TRUE(s.CreateGroup("Empty", 0));
    });
    {
      // A connection of its own, in a block so that it is gone before the fault is prepared and
      // the program starts.
      auto opened = profile::ProfileStore::Open(profilePath_);
      ASSERT_TRUE(opened.store);
      ASSERT_TRUE(opened.store->WriteBinary("Tools", "WindowPos", kPosition));
    }
    fault_.emplace(GetParam(), profilePath_);
    startOptions_ = fault_->Prepare();
    StartWithDrives();
    list_ = Starter().groupListClient;
    before_ = FileBytes();
  }
  void TearDown() override {
    // The fault ends before the base class takes its own things down.
    fault_.reset();
    DialogTest::TearDown();
  }

  // Handles messages for a fifth of a second, so that notices already under way arrive.
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Reads the main database file only, not a log beside it. A file that cannot be opened gives an
  // empty string.
  std::string FileBytes() {
    std::ifstream in(profilePath_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::optional<std::vector<uint8_t>> Position(const std::string& group) {
    return Starter().profile->Read(group, "WindowPos");
  }
  // Looks in the window's item table and not in the store, so a window that no longer agrees with
  // the store is noticed. Without a table the answer is false.
  bool GroupListShows(const std::string& title) {
    const pallaster::ItemTable* g = GroupList();
    for (int i = 0; g && i < g->count; ++i)
      if (title == g->Entry(i).title) return true;
    return false;
  }
  // The one box the last command showed: its message, style and owner (the dialog on top).
  void ExpectBox(uint16_t id, pallaster::MessageBoxStyle style, const std::string& text) {
    // Guards boxes[0] below. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(BoxIds(), std::vector<uint16_t>{id});
    EXPECT_EQ(boxes[0].style, pallaster::StyleOf(style));
    EXPECT_EQ(boxes[0].text, text);
    // dialog_ is not cleared between commands, so every command checked here must queue
    // KeepDialog() first, or the owner is compared with an earlier dialog. The check for nonzero
    // below stops a box without an owner from matching a handle that was never set.
    EXPECT_EQ(boxes[0].owner, dialog_) << "owned by the dialog";
    EXPECT_TRUE(dialog_);
  }
  Step KeepDialog() {
    return [this](vantry::Hwnd dlg) { dialog_ = dlg; };
  }
  // A read-only file is never written, whatever was tried.
  void ExpectFileKept() {
    if (GetParam() == Fault::ReadOnlyFile) {
      EXPECT_EQ(FileBytes(), before_);
    }
  }

  // Ten bytes are given and the other twelve are zero. The tests compare the record as a whole and
  // never interpret it.
  static constexpr uint8_t kPosition[22] = {1, 0, 10, 0, 20, 0, 200, 0, 100, 0};
  // Optional because it can be built only in SetUp(), once the profile has its contents.
  std::optional<reliability_test::ProfileFault> fault_;
  vantry::Hwnd list_ = 0;
  vantry::Hwnd dialog_ = 0;
  std::string before_;
};

TEST_P(DialogFault, GroupDialogsShowTheirMessagesAndChangeNothing) {
  // Ids taken before the fault: finding the same id afterwards shows that the group itself stayed,
  // not that one of the same name was made again.
  const uint32_t tools = Service().FindGroup("Tools");
  const uint32_t empty = Service().FindGroup("Empty");
  fault_->Begin();

  // Queued first, so that the handle is known before Enter leads to the box that the dialog must
  // own.
  Then(KeepDialog());
  Then(Type(pallaster::kNewGroupName, "Games"));
  Then(Key(vantry::VK_NEWLINE, '\r'));
  Command(list_, 201);
  ExpectBox(210, pallaster::MessageBoxStyle::StopWithHelp,
            "Cannot add Games.  Type a valid and unique group name.  (VYV4004)");
  EXPECT_EQ(leftOpen, std::vector<uint16_t>{pallaster::kNewGroupDialog}) << "the dialog stays open";
  EXPECT_FALSE(Service().FindGroup("Games"));

  Select(list_, "Empty");
  Then(KeepDialog());
  Then(Press(vantry::DID_OK));
  Command(list_, 202);
  ExpectBox(211, pallaster::MessageBoxStyle::Stop,
            "Cannot delete Empty.  Make sure that the disk that contains the file INI is not full and is not "
            "write-protected.  Also check that the file INI is not read-only.  (VYV4005)");
  EXPECT_TRUE(leftOpen.empty()) << "Delete Group ends after the message";
  EXPECT_EQ(Service().FindGroup("Empty"), empty);

  // A rename with a changed flag: neither the name, the flags nor the saved position move.
  Select(list_, "Tools");
  Then(KeepDialog());
  Then(Type(pallaster::kGroupNameControl, "Tools Renamed"));
  Then(Click(pallaster::kGroupOpenAtStartup));
  Then(Press(vantry::DID_OK));
  Command(list_, 204);
  ExpectBox(212, pallaster::MessageBoxStyle::StopWithHelp,
            "Cannot rename Tools.  Type a valid and unique group name.  (VYV4006)");
  EXPECT_EQ(leftOpen, std::vector<uint16_t>{pallaster::kGroupPropertiesDialog});
  EXPECT_EQ(Service().FindGroup("Tools"), tools);
  EXPECT_FALSE(Service().FindGroup("Tools Renamed"));
  const auto def = Service().Definition(tools);
  ASSERT_TRUE(def);
  // SetUp() gave the group this flag alone, so a half-stored change would show here as an added
  // open-at-startup flag even though the name was refused.
  EXPECT_EQ(def->flags, programs::kFlagRunOnOpen);
  EXPECT_EQ(Position("Tools"), std::vector<uint8_t>(std::begin(kPosition), std::end(kPosition)));
  EXPECT_FALSE(Position("Tools Renamed"));

  // False when the store still cannot be written after the release; the retry at the end is then
  // skipped.
  const bool recovers = fault_->Release();
  // Without this wait a late notice could still change the list after the checks had passed.
  Settle();
  for (const char* g : {"Tools", "Empty"}) EXPECT_TRUE(GroupListShows(g)) << g;
  EXPECT_FALSE(GroupListShows("Games"));
  ExpectFileKept();
  if (!recovers) return;

  // The same rename once the store can be written: the position follows the new name.
  Select(list_, "Tools");
  Then(Type(pallaster::kGroupNameControl, "Tools Renamed"));
  Then(Press(vantry::DID_OK));
  Command(list_, 204);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(leftOpen.empty());
  // The id is the one from before the fault: a rename keeps the group and changes only its name.
  EXPECT_EQ(Service().FindGroup("Tools Renamed"), tools);
  EXPECT_FALSE(Position("Tools"));
  EXPECT_EQ(Position("Tools Renamed"), std::vector<uint8_t>(std::begin(kPosition), std::end(kPosition)));
}

TEST_P(DialogFault, ProgramDialogsShowTheirMessagesAndChangeNothing) {
  const vantry::Hwnd client = GroupClient("Tools");
  ASSERT_TRUE(client);
  const uint32_t tools = Service().FindGroup("Tools");
  const uint32_t editor = Service().FindProgram(tools, "Editor");
  // A real file for the path field, made before the fault begins.
  const std::string exe = WriteFile("bin/view.sh", "#!/bin/sh\n");
  fault_->Begin();

  Then(KeepDialog());
  Then(Type(pallaster::kProgramTitleField, "Viewer"));
  Then(Type(pallaster::kProgramPathField, exe));
  Then(Key(vantry::VK_TAB));
  Then(Key(vantry::VK_NEWLINE, '\r'));
  Command(client, 102);
  ExpectBox(213, pallaster::MessageBoxStyle::StopWithHelp,
            "Cannot add Viewer.  Type a valid program title that is unique within the group.  (VYV4007)");
  EXPECT_EQ(leftOpen, std::vector<uint16_t>{pallaster::kProgramDialog});
  EXPECT_FALSE(Service().FindProgram(tools, "Viewer"));

  Select(client, "Editor");
  Then(KeepDialog());
  Then(Type(pallaster::kProgramTitleField, "Writer"));
  Then(Key(vantry::VK_NEWLINE, '\r'));
  Command(client, 103);
  // This message names the new title, "Writer", while those for a group rename and a copy name the
  // old one.
  ExpectBox(214, pallaster::MessageBoxStyle::StopWithHelp,
            "Cannot change Writer.  Type a valid program title that is unique within the group.  (VYV4008)");
  EXPECT_EQ(leftOpen, std::vector<uint16_t>{pallaster::kProgramDialog});
  EXPECT_EQ(Service().FindProgram(tools, "Editor"), editor);
  EXPECT_FALSE(Service().FindProgram(tools, "Writer"));

  Select(client, "Editor");
  Then(KeepDialog());
  Then(Type(pallaster::kCopyNewTitle, "Editor Copy"));
  Then(Press(vantry::DID_OK));
  Command(client, 105);
  ExpectBox(215, pallaster::MessageBoxStyle::StopWithHelp,
            "Cannot copy Editor.  The new program title must be valid and unique within the group.  (VYV4009)");
  EXPECT_EQ(leftOpen, std::vector<uint16_t>{pallaster::kCopyProgramDialog});
  EXPECT_FALSE(Service().FindProgram(tools, "Editor Copy"));

  const bool recovers = fault_->Release();
  Settle();
  const pallaster::ItemTable* t = pallaster::TableOfClient(client);
  ASSERT_TRUE(t);
  // One item means that neither "Viewer" nor "Editor Copy" reached the window.
  ASSERT_EQ(t->count, 1);
  EXPECT_STREQ(t->Entry(0).title, "Editor");
  ExpectFileKept();
  if (!recovers) return;

  // No Select() here: "Editor" is still selected from the refused copy.
  Then(Type(pallaster::kCopyNewTitle, "Editor Copy"));
  Then(Press(vantry::DID_OK));
  Command(client, 105);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(Service().FindProgram(tools, "Editor Copy"));
}

INSTANTIATE_TEST_SUITE_P(Faults, DialogFault, reliability_test::kAllFaults, reliability_test::FaultName);

}  // namespace

namespace {

using namespace dialogs_test;

// The disk fills part way through a rename: the first k writes go through, every later one fails.
// For every k the group's saved window position is kept, under the old name or the new one.
class RenameWriteFault : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WithService([](programs::ProgramListService& s) { ASSERT_TRUE(s.CreateGroup("Tools", 0)); });
    {
      auto opened = profile::ProfileStore::Open(profilePath_);
      ASSERT_TRUE(opened.store);
      ASSERT_TRUE(opened.store->WriteBinary("Tools", "WindowPos", kPosition));
    }
    // fetch_sub returns the value before the subtraction, so an allowance of 2 answers false for 2
    // and 1, letting two writes through, and true from 0 downwards, failing every later one.
    startOptions_.writeFault = [this] { return allowance_.fetch_sub(1) <= 0; };
    StartWithDrives();
  }
  std::optional<std::vector<uint8_t>> Position(const std::string& group) {
    return Starter().profile->Read(group, "WindowPos");
  }
  static constexpr uint8_t kPosition[22] = {1, 0, 10, 0, 20, 0, 200, 0, 100, 0};
  // Practically without limit, so that start-up and the steps between attempts can write.
  std::atomic<int> allowance_{INT_MAX};
};

TEST_F(RenameWriteFault, TheSavedPositionIsNeverLost) {
  const std::vector<uint8_t> saved(std::begin(kPosition), std::end(kPosition));
  const vantry::Hwnd list = Starter().groupListClient;
  bool whole = false;
  // Each round allows one write more, until name and position have both moved completely. 400 only
  // bounds the search.
  for (int k = 0; k < 400 && !whole; ++k) {
    SCOPED_TRACE("writes let through: " + std::to_string(k));
    Select(list, "Tools");
    Then(Type(pallaster::kGroupNameControl, "Tools Renamed"));
    // Set after the typing and just before OK, so that the count starts with the rename's own
    // writes.
    Then([this, k](vantry::Hwnd) { allowance_ = k; });
    Then(Press(vantry::DID_OK));
    // Any further write fails until Command() has returned. Half of INT_MIN leaves room for the
    // countdown to go on without wrapping round to a positive allowance.
    Then([this](vantry::Hwnd) { allowance_ = INT_MIN / 2; });
    Command(list, 204);
    allowance_ = INT_MAX;
    // A refused rename has changed nothing, so the next round can start without putting anything
    // back.
    if (!Service().FindGroup("Tools Renamed")) {
      ASSERT_EQ(Position("Tools"), saved) << "a refused rename leaves the position where it was";
      continue;
    }
    const auto moved = Position("Tools Renamed");
    // The name may be stored although the position's move failed; the position must then still be
    // under the old name.
    ASSERT_TRUE(moved == saved || Position("Tools") == saved) << "the position is kept somewhere";
    // A copy left under the old name does not count as a finished move, and the search goes on.
    whole = moved == saved && !Position("Tools");
    // Back to the start for the next k.
    ASSERT_TRUE(Starter().profile->WriteBinary("Tools Renamed", "WindowPos", {}));
    ASSERT_TRUE(Starter().profile->WriteBinary("Tools", "WindowPos", saved));
    // The list window follows the store only after a notice, and Select() below needs the new name
    // to be there.
    ASSERT_GE(WaitForItem(list, "Tools Renamed"), 0);
    Then(Type(pallaster::kGroupNameControl, "Tools"));
    Then(Press(vantry::DID_OK));
    Select(list, "Tools Renamed");
    Command(list, 204);
    ASSERT_TRUE(Service().FindGroup("Tools"));
    // Written again after the rename back, so that the next round starts from the saved position
    // whatever that rename did with the record.
    ASSERT_TRUE(Starter().profile->WriteBinary("Tools", "WindowPos", saved));
    ASSERT_GE(WaitForItem(list, "Tools"), 0);
  }
  // Fails if the limit was reached first, so the test cannot pass on refused or partial renames
  // alone.
  EXPECT_TRUE(whole) << "with room enough the position follows the name";
}

}  // namespace
