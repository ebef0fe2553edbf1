// The group dialogs of the group list window, driven through their controls: New Group with its
// checks, Delete Group with the focus on Cancel, and Properties with the flags and the saved
// window position that follows the new name.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/templates.h"
#include "launch/current_item.h"
#include "model/refresh.h"
#include "profile/profile.h"
#include "common/context.h"

namespace {

using namespace dialogs_test;
using pallaster::Current;
using pallaster::Starter;

// Two groups cover both sides of the delete and rename rules: "Tools" holds one program and
// "Empty" holds none. Both are created through the service before the program starts. Commands go
// to list_, the client of the group list window, and act on the item that Select marked there.
class GroupDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WithService([](programs::ProgramListService& s) {
      const auto tools = s.CreateGroup("Tools", 0).ValueOr(0);
      ASSERT_TRUE(tools);
      ASSERT_TRUE(s.AddProgram(Program("Editor"), tools));
      ASSERT_TRUE(s.CreateGroup("Empty", 0));
    });
    StartWithDrives();
    list_ = Starter().groupListClient;
  }

  // Answers nullopt when the profile has no "WindowPos" record under the group's name. Records are
  // filed by name and not by handle, which is why a rename has to carry them along.
  std::optional<profile::WindowPos> SavedPos(const std::string& group) {
    auto bytes = Starter().profile->Read(group, "WindowPos");
    if (!bytes) return std::nullopt;
    return profile::ReadWindowPos(*bytes);
  }

  vantry::Hwnd list_ = 0;
};

TEST_F(GroupDialogs, NewGroupRefusesEmptyAndDuplicateNamesAndCreatesTheRest) {
  struct Case {
    const char* typed;
    std::vector<uint16_t> boxes;
    std::string insert;  // the text of the first box, when one is expected
  } cases[] = {
      {"", {210}, "Cannot add \" \".  Type a valid and unique group name.  (VYV4004)"},
      {"    ", {210}, "Cannot add \" \".  Type a valid and unique group name.  (VYV4004)"},
      {"Tools", {235}, "Cannot add Tools because this group already exists.  Type a valid and unique group name.  (VYV4025)"},
      {"  Tools ", {235}, ""},  // trimmed first
  };
  for (const Case& c : cases) {
    Then(Type(pallaster::kNewGroupName, c.typed));
    Then(Key(vantry::VK_NEWLINE, '\r'));
    Command(list_, 201);
    // Comparing the whole list also catches a second box that should not have come.
    EXPECT_EQ(BoxIds(), c.boxes) << c.typed;
    if (!c.insert.empty() && !boxes.empty()) {
      EXPECT_EQ(boxes[0].text, c.insert);
    }
    // A refused name must leave the dialog up, so the clean-up finds it and reports its
    // identifier. Had the dialog accepted the name, leftOpen would be empty.
    EXPECT_EQ(leftOpen, std::vector<uint16_t>{pallaster::kNewGroupDialog}) << c.typed;
  }
  // A name that differs in case only is no duplicate for the dialog's own check.
  Then(Type(pallaster::kNewGroupName, "  Games  "));
  Then(Screenshot("new_group"));
  Then(Key(vantry::VK_NEWLINE, '\r'));
  Command(list_, 201);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(leftOpen.empty());
  // Typed with two blanks on either side, yet found as "Games": the name is trimmed before it
  // reaches the service, not just for the duplicate check.
  const uint32_t games = Service().FindGroup("Games");
  ASSERT_TRUE(games);
  EXPECT_EQ(Current().group, games);
  EXPECT_STREQ(pallaster::PendingGroupName(), "Games");
  Then(Type(pallaster::kNewGroupName, "tools"));
  Then(Key(vantry::VK_NEWLINE, '\r'));
  Command(list_, 201);
  // Rules out box 235 alone. Whether the service then accepts "tools" beside "Tools" is left open
  // here, so another box would not fail the test.
  for (const Box& b : boxes) EXPECT_NE(b.id, 235);
}

TEST_F(GroupDialogs, DeleteGroupStartsOnCancelAndRefusesAGroupWithPrograms) {
  Select(list_, "Tools");
  // Must be the first step, since it checks the focus the dialog gives itself before any input.
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(Control(d, pallaster::kGroupNameControl).text, "Tools");
    EXPECT_TRUE(Control(d, vantry::DID_CANCEL).focused);
  }));
  Then(Screenshot("delete_group"));
  Then(Key(vantry::VK_NEWLINE, '\r'));  // Enter presses Cancel
  Command(list_, 202);
  EXPECT_TRUE(leftOpen.empty());
  EXPECT_TRUE(Service().FindGroup("Tools"));

  // "Tools" is still selected from the first run. It holds the program Editor, so OK brings box
  // 227, the dialog stays open and the group survives.
  Then(Press(vantry::DID_OK));
  Command(list_, 202);
  EXPECT_EQ(BoxIds(), std::vector<uint16_t>{227});
  EXPECT_EQ(leftOpen, std::vector<uint16_t>{pallaster::kDeleteGroupDialog});
  EXPECT_TRUE(Service().FindGroup("Tools"));

  Select(list_, "Empty");
  Then(Press(vantry::DID_OK));
  Command(list_, 202);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(leftOpen.empty());
  EXPECT_FALSE(Service().FindGroup("Empty"));
}

TEST_F(GroupDialogs, RenamingMovesTheSavedPositionOnlyWhenThereIsOne) {
  profile::WindowPos pos;
  pos.flags = vantry::SWP_SHOW | vantry::SWP_MOVE | vantry::SWP_SIZE;
  pos.x = 40;
  pos.y = 50;
  pos.cx = 300;
  pos.cy = 200;
  uint8_t bytes[profile::WindowPos::kSize];
  ASSERT_TRUE(profile::WriteWindowPos(pos, bytes));
  ASSERT_TRUE(Starter().profile->WriteBinary("Tools", "WindowPos", bytes));
  // The first round renames "Tools", which has a record, to "Workshop"; the second renames
  // "Empty", which has none, to "Vacant". The second guards against a rename that writes a record
  // where there was nothing to move.
  for (bool saved : {true, false}) {
    const std::string from = saved ? "Tools" : "Empty", to = saved ? "Workshop" : "Vacant";
    Select(list_, from);
    Then(Inspect([&](const vantry::DialogInfo& d) {
      EXPECT_EQ(d.title, "Properties");
      EXPECT_EQ(Control(d, pallaster::kGroupNameControl).text, from);
    }));
    Then(Type(pallaster::kGroupNameControl, to));
    Then(Key(vantry::VK_NEWLINE, '\r'));
    Command(list_, 204);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(leftOpen.empty());
    const uint32_t h = Service().FindGroup(to);
    ASSERT_TRUE(h) << to;
    EXPECT_EQ(Current().group, h);
    // Holds in both rounds: a moved record must be gone from the old name, and a missing one must
    // not appear there.
    EXPECT_FALSE(SavedPos(from));
    if (saved) {
      EXPECT_EQ(SavedPos(to), pos);
    } else {
      EXPECT_FALSE(SavedPos(to));
    }
    Idle();
  }
}

// Issue 29: "Let system default" in the Position dialog removes the saved position when Change is
// pressed, whether the group was renamed or not; the other ways through keep or move it.
TEST_F(GroupDialogs, TheSavedPositionFollowsWhatThePositionDialogSaysRenamedOrNot) {
  // The record written before each round. Rounds that should leave it alone compare the result
  // with all of it, flags included.
  profile::WindowPos saved;
  saved.flags = vantry::SWP_SHOW | vantry::SWP_MOVE | vantry::SWP_SIZE;  // 0x0002: set by hand
  saved.x = 40;
  saved.y = 50;
  saved.cx = 300;
  saved.cy = 200;
  enum class Choice { NotOpened, SystemDefault, Manual, Cancelled };
  struct Case {
    std::string what;
    std::string newName;  // empty: the name stays
    Choice choice;
    bool recordAfter;     // a "WindowPos" record under the name the group has afterwards
  } cases[] = {
      {"Let system default, same name", "", Choice::SystemDefault, false},
      {"Let system default, renamed", "Workshop", Choice::SystemDefault, false},
      {"Position... not opened, same name", "", Choice::NotOpened, true},
      {"Position... not opened, renamed", "Bench", Choice::NotOpened, true},
      {"Position... cancelled, same name", "", Choice::Cancelled, true},
      {"Manually set, same name", "", Choice::Manual, true},
      {"Manually set, renamed", "Shed", Choice::Manual, true},
  };
  // Renames add up over the rounds, so this follows the group's current name: "Tools" becomes
  // "Workshop" in the second case, "Bench" in the fourth and "Shed" in the last.
  std::string name = "Tools";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t bytes[profile::WindowPos::kSize];
    ASSERT_TRUE(profile::WriteWindowPos(saved, bytes));
    // Written afresh each time, because an earlier round may have removed the record or changed
    // its x.
    ASSERT_TRUE(Starter().profile->WriteBinary(name, "WindowPos", bytes));
    Select(list_, name);
    if (!c.newName.empty()) Then(Type(pallaster::kGroupNameControl, c.newName));
    if (c.choice != Choice::NotOpened) {
      // Opens the Position dialog on top of Properties. The steps that follow get the inner dialog
      // as their argument, which the check of d.id confirms.
      Then(Press(pallaster::kPositionButton));
      Then(Inspect([](const vantry::DialogInfo& d) {
        EXPECT_EQ(d.id, pallaster::kGroupPositionDialog);
        EXPECT_EQ(Control(d, pallaster::kPositionManual).checked, 1);
      }));
      if (c.choice == Choice::SystemDefault) Then(Click(pallaster::kPositionDefault));
      if (c.choice == Choice::Manual) Then(Type(pallaster::kPositionX, "70"));
      // Ends the inner dialog, so the OK queued next reaches Properties, which is on top again.
      // Cancelling here drops the position choice but still lets the Properties dialog be
      // accepted.
      Then(Press(c.choice == Choice::Cancelled ? vantry::DID_CANCEL : vantry::DID_OK));
    }
    Then(Press(vantry::DID_OK));
    Command(list_, 204);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(leftOpen.empty());
    const std::string now = c.newName.empty() ? name : c.newName;
    ASSERT_TRUE(Service().FindGroup(now)) << now;
    if (now != name) {
      EXPECT_FALSE(SavedPos(name)) << "left under the old name " << name;
    }
    const std::optional<profile::WindowPos> after = SavedPos(now);
    EXPECT_EQ(after.has_value(), c.recordAfter);
    // The manual case types x alone, 70 in place of 40, and expects the flags to be rewritten to
    // exactly 0x0003. In the other cases that keep a record, it must come through unchanged.
    if (after && c.choice == Choice::Manual) {
      EXPECT_EQ(after->x, 70);
      EXPECT_EQ(after->flags, 0x0003);
    } else if (after) {
      EXPECT_EQ(*after, saved);
    }
    name = now;
    // The list learns of a rename through a notice, so the next round waits until the new name
    // shows there.
    ASSERT_GE(WaitForItem(list_, name), 0);
  }
}

TEST_F(GroupDialogs, PropertiesRewriteOnlyTheTwoFlagsAndReportFailures) {
  const uint32_t tools = Service().FindGroup("Tools");
  ASSERT_TRUE(Service().SetFlags(tools, programs::kFlagOpenAtStartup | programs::kFlagRunOnOpen | programs::kFlagProtected));
  // The flags were changed behind the list's back. Waiting until its entry carries them keeps the
  // dialog from opening on the old values.
  ASSERT_TRUE(Eventually([&] {
    const int i = pallaster::FindItemByHandle(*GroupList(), tools);
    return i >= 0 && (GroupList()->Entry(i).itemFlags & programs::kFlagRunOnOpen);
  }));
  Select(list_, "Tools");
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(Control(d, pallaster::kGroupOpenAtStartup).checked, 1);
    EXPECT_EQ(Control(d, pallaster::kGroupRunOnOpen).checked, 1);
  }));
  Then(Click(pallaster::kGroupOpenAtStartup));
  Then(Click(pallaster::kGroupRunOnOpen));
  Then(Screenshot("group_properties"));
  Then(Press(vantry::DID_OK));
  Command(list_, 204);
  EXPECT_TRUE(leftOpen.empty());
  // Both check boxes were clicked off, so just kFlagProtected may remain. It was set beforehand
  // and no step touched it, which shows that the dialog changes its two bits and does not
  // overwrite the whole value.
  EXPECT_EQ(Service().Definition(tools)->flags, programs::kFlagProtected);

  // An empty name, one of blanks only (New Group refuses it too), then a name the service refuses
  // (another group's), then Cancel.
  Select(list_, "Tools");
  // Each refusal keeps the dialog open, so the three names can be tried within one command. The
  // boxes come in the same order: 242 for the empty name, 242 for the blanks and 212 for the name
  // already in use.
  Then(Type(pallaster::kGroupNameControl, ""));
  Then(Press(vantry::DID_OK));
  Then(Type(pallaster::kGroupNameControl, "   "));
  Then(Press(vantry::DID_OK));
  Then(Type(pallaster::kGroupNameControl, "Empty"));
  Then(Press(vantry::DID_OK));
  Then(Inspect([](const vantry::DialogInfo& d) { EXPECT_TRUE(d.visible); }));
  Then(Press(vantry::DID_CANCEL));
  Command(list_, 204);
  EXPECT_EQ(BoxIds(), (std::vector<uint16_t>{242, 242, 212}));
  ASSERT_EQ(boxes.size(), 3u);
  // The message names the group as it is still called, not the name that was typed.
  EXPECT_EQ(boxes[2].text, "Cannot rename Tools.  Type a valid and unique group name.  (VYV4006)");
  EXPECT_TRUE(leftOpen.empty());
  EXPECT_TRUE(Service().FindGroup("Tools"));
}

TEST_F(GroupDialogs, APositionSetInThePositionDialogIsSavedUnderTheName) {
  Select(list_, "Empty");
  Then(Press(pallaster::kPositionButton));
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(d.id, pallaster::kGroupPositionDialog);
    EXPECT_EQ(Control(d, pallaster::kPositionDefault).checked, 1);
  }));
  // "Empty" has no record yet, so the dialog opened on the system default. Manual is chosen before
  // the numbers are typed, because with the default they would be stored as zeros.
  Then(Click(pallaster::kPositionManual));
  Then(Type(pallaster::kPositionX, "10"));
  Then(Type(pallaster::kPositionY, "20"));
  Then(Type(pallaster::kPositionCx, "400"));
  Then(Type(pallaster::kPositionCy, "300"));
  Then(Type(pallaster::kPositionMinX, "5"));
  Then(Type(pallaster::kPositionMinY, "-6"));
  Then(Click(pallaster::kPositionMaximize));
  Then(Screenshot("group_position"));
  Then(Press(vantry::DID_OK));
  // The first OK closes the Position dialog and the second closes Properties, which is what writes
  // the record to the profile.
  Then(Press(vantry::DID_OK));
  Command(list_, 204);
  EXPECT_TRUE(leftOpen.empty());
  auto saved = SavedPos("Empty");
  ASSERT_TRUE(saved);
  // 0x0003 stands for the manual position and 0x0800 comes from the maximize box.
  EXPECT_EQ(saved->flags, 0x0003 | 0x0800);
  EXPECT_EQ(saved->x, 10);
  EXPECT_EQ(saved->y, 20);
  EXPECT_EQ(saved->cx, 400);
  EXPECT_EQ(saved->cy, 300);
  EXPECT_EQ(saved->xIcon, 5);
  EXPECT_EQ(saved->yIcon, -6);

  // Cancel in the Properties dialog saves nothing, also not what Position... set.
  EXPECT_TRUE(Starter().profile->WriteBinary("Empty", "WindowPos", {}));
  Select(list_, "Empty");
  Then(Press(pallaster::kPositionButton));
  Then(Click(pallaster::kPositionManual));
  Then(Press(vantry::DID_OK));
  // The position was accepted in the inner dialog, then Properties is cancelled. The record of the
  // first half was overwritten with an empty value, so a position found afterwards could come from
  // this run alone.
  Then(Press(vantry::DID_CANCEL));
  Command(list_, 204);
  EXPECT_FALSE(SavedPos("Empty"));
}

}  // namespace

namespace {

using namespace dialogs_test;

TEST_F(GroupDialogs, RenamingAGroupWithAnOpenWindowKeepsEveryWindowWithItsGroup) {
  ASSERT_TRUE(GroupClient("Tools"));
  ASSERT_TRUE(GroupClient("Empty"));
  // Reads the list on each call, because a refresh may replace the table. Gives 0 both for an
  // unknown title and for a group whose window is not open; the typed zero keeps the two return
  // types equal, as the lambda requires.
  auto windowOf = [this](const std::string& title) {
    const pallaster::ItemTable* g = GroupList();
    for (int i = 0; g && i < g->count; ++i)
      if (title == g->Entry(i).title) return g->Entry(i).window;
    return vantry::Hwnd{0};
  };
  const vantry::Hwnd tools = windowOf("Tools"), empty = windowOf("Empty");
  for (const char* name : {"Tools Again", "Tools"}) {
    // Picks the name the group has now: "Tools" in the first round, "Tools Again" in the second,
    // when it is renamed back.
    Select(list_, windowOf("Tools") ? "Tools" : "Tools Again");
    Then(Type(pallaster::kGroupNameControl, name));
    Then(Key(vantry::VK_NEWLINE, '\r'));
    Command(list_, 204);
    ASSERT_TRUE(Eventually([&] { return windowOf(name) != 0; })) << name;
    // The same handle as before the rename means the window was kept and not closed and opened
    // again. The next check makes sure the other group's window was not mixed up with it.
    EXPECT_EQ(windowOf(name), tools) << name;
    EXPECT_EQ(windowOf("Empty"), empty) << name;
  }
}

}  // namespace

namespace {

using namespace dialogs_test;

// While the dialog is open another change removes a group listed before the one it shows; the
// refreshed group list window keeps the selection on that group, and the rename goes to it.
TEST_F(GroupDialogs, PropertiesActOnTheGroupTheyShowWhenTheListChangesMeanwhile) {
  // With this group the list holds Tools, Empty and Later. Once Tools is gone, Later stands in the
  // place that Empty had, so a selection kept by index would rename the wrong group.
  const uint32_t later = Service().CreateGroup("Later", 0).ValueOr(0);
  ASSERT_TRUE(later);
  ASSERT_GE(WaitForItem(list_, "Later"), 0);
  const uint32_t empty = Service().FindGroup("Empty");
  // Stands in for a change from elsewhere: it goes straight to the service and takes the program
  // out before it destroys the group.
  auto removeTools = [this](vantry::Hwnd) {
    const uint32_t tools = Service().FindGroup("Tools");
    if (Service().QueryTitles(tools, {}).ValueOr({}).count) {
      ASSERT_TRUE(Service().RemoveProgram(Service().FindProgram(tools, "Editor")));
    }
    ASSERT_TRUE(Service().DestroyGroup(tools));
  };
  // Sleeps without running the queue. What the watcher thread posts meanwhile is queued ahead of
  // the next step's message, so the dialog's loop handles the notice before the next step looks at
  // the list.
  auto waitForNotice = [](vantry::Hwnd) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };

  Select(list_, "Empty");
  Then(removeTools);
  Then(waitForNotice);
  Then([this](vantry::Hwnd) { EXPECT_EQ(GroupList()->count, 2) << "the refresh came while the dialog was open"; });
  Then(Type(pallaster::kGroupNameControl, "Emptied"));
  Then(Press(vantry::DID_OK));
  Command(list_, 204);
  EXPECT_TRUE(boxes.empty());
  // Handles are compared because they stay with the group while its name changes.
  EXPECT_EQ(Service().FindGroup("Emptied"), empty);
  EXPECT_EQ(Service().FindGroup("Later"), later) << "the group that moved into the selected place keeps its name";
}

}  // namespace
