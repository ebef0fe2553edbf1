// The About dialog, and the system menu that every dialog of the program trims to Move and Close.
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "dialogs/templates.h"
#include "common/context.h"

namespace {

using namespace dialogs_test;
using pallaster::Starter;

// One program in Tools is enough to reach the dialogs that work on a program; the group dialogs
// are opened from the group list.
class DialogMenus : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    WithService([](programs::ProgramListService& s) {
      const auto tools = s.CreateGroup("Tools", 0).ValueOr(0);
      ASSERT_TRUE(tools);
      ASSERT_TRUE(s.AddProgram(Program("Editor"), tools));
      // Delete Group opens only while another group is left.
      ASSERT_TRUE(s.CreateGroup("Spare", 0));
    });
    StartWithDrives();
    tools_ = GroupClient("Tools");
    ASSERT_TRUE(tools_);
    Select(tools_, "Editor");
  }
  vantry::Hwnd tools_ = 0;
};

TEST_F(DialogMenus, EnterAndTheOkButtonCloseTheAboutDialog) {
  // The steps are queued before the command because the dialog is modal: by the time Command
  // returns it has been inspected, answered and closed.
  Then(Inspect([](const vantry::DialogInfo& d) {
    EXPECT_EQ(d.id, pallaster::kAboutDialog);
    EXPECT_EQ(d.title, "About Pallaster");
    EXPECT_TRUE(Control(d, vantry::DID_OK).isDefault);
    bool named = false;
    // Some control has to show the program's name, whichever it is.
    for (const auto& c : d.controls) named |= c.text == "Pallaster";
    EXPECT_TRUE(named);
  }));
  Then(Screenshot("about"));
  Then(Key(vantry::VK_NEWLINE, '\r'));
  Command(Starter().groupListClient, 506);
  EXPECT_TRUE(leftOpen.empty());
  // A second round with the button, since the first closed the dialog with the key.
  Then(Press(vantry::DID_OK));
  Command(Starter().groupListClient, 506);
  EXPECT_TRUE(leftOpen.empty());
}

// The commands 102 to 105 go to the group window, the others to the group list. Where a row names
// a nested button, the Position dialog is opened from the first dialog and checked as well.
TEST_F(DialogMenus, EveryDialogsSystemMenuHoldsOnlyMoveAndClose) {
  const std::vector<uint16_t> moveAndClose{vantry::SC_MOVE, vantry::SC_CLOSE};
  struct Case {
    vantry::Hwnd client;
    uint16_t command;
    uint16_t nested;  // a button that opens the Position dialog, 0 for none
  } cases[] = {
      {tools_, 102, pallaster::kPositionButton},
      {tools_, 103, 0},
      {tools_, 105, 0},
      {Starter().groupListClient, 201, 0},
      {Starter().groupListClient, 202, 0},
      {Starter().groupListClient, 204, pallaster::kPositionButton},
      {Starter().groupListClient, 506, 0},
  };
  for (const Case& c : cases) {
    Then([&](vantry::Hwnd dlg) { EXPECT_EQ(SystemMenuItems(dlg), moveAndClose) << c.command; });
    if (c.nested) {
      Then(Press(c.nested));
      Then([&](vantry::Hwnd dlg) {
        EXPECT_EQ(SystemMenuItems(dlg), moveAndClose) << "position of " << c.command;
        // Posted, not sent, so this step returns before the Position dialog starts to close.
        vantry::PostMsg(dlg, vantry::VM_COMMAND, vantry::DID_CANCEL);
      });
    }
    // Closes the outer dialog, which is in front again once the nested one has gone.
    Then(Key(vantry::VK_ESC));
    Command(c.client, c.command);
    EXPECT_TRUE(leftOpen.empty()) << c.command;
  }
}

}  // namespace
