// Save, Close all and Shutdown end to end: the dialogs as the user answers them, real programs
// started through the session starter, other Vantry programs on threads of their own, the worker
// and its completion, and the covered screen after a shutdown.
#include <optional>

#include "desktop/shutdown.h"
#include "desktop_fixture.h"
#include "desktop/shutdown_dialogs.h"
#include "profile/profile.h"
#include "vantry/dialog.h"
#include "vantry/menu.h"
#include "windows/item_window.h"

namespace {

using desktop_test::DesktopTest;
using desktop_test::OtherProgram;
using pallaster::Starter;

// Pallaster with two open groups: Games, which is empty, and Tools, which holds two programs that
// sleep for a minute. They outlast the waits in these tests, so a session that is gone was ended
// by the command under test.
class Ending : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    WithService([&](programs::ProgramListService& s) {
      const uint32_t g = s.CreateGroup("Tools", programs::kFlagOpenAtStartup).ValueOr(0);
      for (const char* title : {"Sleeper 1", "Sleeper 2"}) {
        programs::ProgramDefinition def = RecorderProgram(title, "");
        // Added on a line of its own, so whatever environment the recorder program already has is
        // kept.
        def.environment = def.environment.value_or("") + "\nRECORDER_SLEEP_MS=60000";
        ASSERT_TRUE(AddProgram(s, g, def));
      }
    });
    // Tools is not in this list because it was created above with its programs; both groups carry
    // the flag that opens them at start-up.
    StartWithGroups({"Games"});
  }

  // Starts the two sleepers from the Tools window; answers when both run.
  bool StartSleepers() {
    const vantry::Hwnd tools = ToolsClient();
    for (const char* title : {"Sleeper 1", "Sleeper 2"}) {
      Open(tools, title);
      // Each program has to record its start before the next is opened, so none is still starting
      // when the test goes on.
      if (!Recorded(title, std::chrono::seconds(20))) return false;
    }
    return session::ListSessions().size() == 2;
  }

  // No value means the key is absent, which the tests tell apart from a stored "0".
  std::optional<std::string> SaveState() {
    if (!Starter().profile->QuerySize(pallaster::kSaveStateApp, pallaster::kSaveStateKey)) return std::nullopt;
    return Starter().profile->ReadText(pallaster::kSaveStateApp, pallaster::kSaveStateKey, "");
  }
  bool HasWindowPos(const std::string& app) { return Starter().profile->QuerySize(app, "WindowPos").has_value(); }
  // Writing empty data removes the entry as far as HasWindowPos is concerned, so a position found
  // later was stored by the command just tested.
  void ForgetWindowPositions() {
    for (const char* app : {"VY_ProgramStarter", "Tools", "Games"}) EXPECT_TRUE(Starter().profile->WriteBinary(app, "WindowPos", {}));
  }
  // The window covering the screen after a shutdown, if there is one.
  static vantry::Hwnd Cover() {
    for (vantry::Hwnd w : vantry::QueryChildren(vantry::kDesktop))
      if (vantry::QueryClassName(w) == pallaster::kFakeDesktopClass) return w;
    return 0;
  }
  static bool DialogOpen(uint16_t id) {
    for (vantry::Hwnd d : vantry::QueryOpenDialogs())
      if (vantry::QueryWindowId(d) == id) return true;
    return false;
  }
  // Answers the next close-all or shutdown question: what it showed, and with which button.
  struct Question {
    // Stays -1 if the dialog never came, which matches neither state of the check box.
    int shownChecked = -1;
    std::string title;
    std::vector<uint16_t> systemMenu;
  };
  // Call it before the command that opens the dialog. The values are captured by copy because
  // Answer returns long before the action runs; seen is only a pointer, so the Question must live
  // until the dialog is answered.
  void Answer(uint16_t dialog, uint16_t button, bool toggleSave, Question* seen = nullptr) {
    WhenDialogOpens(dialog, [=](vantry::Hwnd dlg) {
      if (seen) {
        // Read before the toggle below, so it is the state the dialog opened with.
        seen->shownChecked = vantry::QueryButtonCheckstate(dlg, pallaster::kSaveCheckBox);
        seen->title = vantry::QueryWindowText(dlg);
        const vantry::Hwnd sys = vantry::FrameControl(dlg, vantry::FID_SYSMENU);
        const vantry::Hwnd pull = vantry::SubmenuOf(sys, vantry::MenuItemIdAt(sys, 0), false);
        for (int i = 0; i < vantry::QueryMenuItemCount(pull); ++i) seen->systemMenu.push_back(vantry::MenuItemIdAt(pull, i));
      }
      if (toggleSave) vantry::SendDlgItemMsg(dlg, pallaster::kSaveCheckBox, vantry::BM_CLICK);
      vantry::SendDlgItemMsg(dlg, button, vantry::BM_CLICK);
    });
  }
  // The work block exists while the worker runs. If the question was cancelled there is none, and
  // this answers true after the first pump.
  bool WaitForCompletion() { return PumpUntil([] { return pallaster::CurrentShutdown().workBlock == nullptr; }); }
};

// Each row gives the stored state, the answer and what must be found afterwards. In the second row
// "1" is stored, so the box opens checked (1); the toggle clears it, button 1 confirms, "0" is
// stored and no window position is written. Button 2 cancels, so the toggle in the fifth row
// leaves "0" as it was.
TEST_F(Ending, TheSaveCheckBoxShowsTheLastStateAndKeepsTheNewOne) {
  struct Case {
    uint16_t command, dialog;
    std::optional<std::string> before;
    bool toggle;
    uint16_t button;
    int shown;
    std::optional<std::string> after;
    bool saved;  // the programs were asked to save
  } cases[] = {
      {307, pallaster::kCloseAllDialog, std::nullopt, true, 1, 0, "1", true},
      {307, pallaster::kCloseAllDialog, "1", true, 1, 1, "0", false},
      {307, pallaster::kCloseAllDialog, "0", false, 1, 0, "0", false},
      {305, pallaster::kShutdownDialog, "1", false, 2, 1, "1", false},  // Cancel stores nothing
      {305, pallaster::kShutdownDialog, "0", true, 2, 0, "0", false},
      {307, pallaster::kCloseAllDialog, "1", false, 1, 1, "1", true},
  };
  for (const Case& c : cases) {
    // The row without a stored value has to come first: no row removes the key, and later ones
    // would find what an earlier one left.
    if (c.before) {
      EXPECT_TRUE(Starter().profile->WriteText(pallaster::kSaveStateApp, pallaster::kSaveStateKey, *c.before));
    }
    ForgetWindowPositions();
    Question seen;
    Answer(c.dialog, c.button, c.toggle, &seen);
    Command(c.command);
    EXPECT_EQ(seen.shownChecked, c.shown) << c.command << " " << c.before.value_or("none");
    EXPECT_EQ(SaveState(), c.after) << c.command << " " << c.before.value_or("none");
    EXPECT_EQ(HasWindowPos("VY_ProgramStarter"), c.saved) << c.command << " " << c.before.value_or("none");
    EXPECT_EQ(HasWindowPos("Tools"), c.saved);
    EXPECT_EQ(seen.title, c.command == 305 ? "Shutdown" : "Close all");
    EXPECT_EQ(seen.systemMenu, (std::vector<uint16_t>{vantry::SC_MOVE, vantry::SC_CLOSE}));
    // The next row needs the worker finished, since a request made while it runs is not taken up.
    ASSERT_TRUE(WaitForCompletion());
    EXPECT_TRUE(EndingCommandsEnabled());
    EXPECT_TRUE(GroupFrame("Tools")) << "the group windows stay";
  }
}

TEST_F(Ending, EnterAndEscCancelTheQuestion) {
  for (const uint16_t vk : {vantry::VK_NEWLINE, vantry::VK_ESC}) {
    // Compared after the dialog is gone, to show that a cancelled question gives back all the
    // scratch memory it took.
    const size_t used = Starter().scratchHeap->Used();
    WhenDialogOpens(pallaster::kShutdownDialog, [vk](vantry::Hwnd) {
      vantry::InjectKey(vk, vk == vantry::VK_NEWLINE ? '\r' : 0, 0, false);
      vantry::InjectKey(vk, 0, 0, true);
    });
    Command(305);
    EXPECT_FALSE(DialogOpen(pallaster::kShutdownDialog));
    EXPECT_TRUE(GroupFrame("Tools"));
    EXPECT_TRUE(EndingCommandsEnabled());
    EXPECT_EQ(Starter().scratchHeap->Used(), used);
    // Nothing has written the key in this test, so it must still be absent, not merely unchanged.
    EXPECT_FALSE(SaveState());
  }
}

TEST_F(Ending, CloseAllEndsEveryProgramAndPallasterKeepsRunning) {
  ASSERT_TRUE(StartSleepers());
  OtherProgram& other = StartOtherProgram(false);
  // Taken after the programs have started, so that the difference measured below comes from the
  // command alone.
  const size_t used = Starter().scratchHeap->Used();
  Answer(pallaster::kCloseAllDialog, 1, false);
  Command(307);
  // The worker runs: the two commands wait for it, and its block is taken.
  EXPECT_FALSE(EndingCommandsEnabled());
  // Exactly one block more: whatever the dialog itself took has been returned by now.
  EXPECT_EQ(Starter().scratchHeap->Used(), used + pallaster::kWorkBlockBytes);
  // A second request meanwhile is not taken up.
  Command(307);
  // No answer was queued for this second request, so a dialog opened by it would have nothing to
  // close it.
  EXPECT_FALSE(DialogOpen(pallaster::kCloseAllDialog));

  ASSERT_TRUE(WaitForCompletion());
  EXPECT_TRUE(EndingCommandsEnabled());
  EXPECT_EQ(Starter().scratchHeap->Used(), used);
  EXPECT_TRUE(session::ListSessions().empty());
  // The other program ends on its own thread, perhaps a little after the worker is done, hence the
  // wait. Ended turns true only after its queue is destroyed, so its frame must be gone too.
  EXPECT_TRUE(PumpUntil([&] { return other.Ended(); }));
  EXPECT_FALSE(vantry::IsWindow(other.Frame()));
  // Pallaster itself goes on: its windows stay, nothing covers the screen.
  EXPECT_TRUE(vantry::IsWindow(Starter().groupListFrame));
  EXPECT_TRUE(GroupFrame("Tools") && GroupFrame("Games"));
  EXPECT_FALSE(Cover());
  EXPECT_FALSE(DialogOpen(pallaster::kSysLockedDialog));
  // And it can do it again.
  ASSERT_TRUE(StartSleepers());
  Answer(pallaster::kCloseAllDialog, 1, false);
  Command(307);
  ASSERT_TRUE(WaitForCompletion());
  EXPECT_TRUE(session::ListSessions().empty());
  EXPECT_TRUE(EndingCommandsEnabled());
}

TEST_F(Ending, WithoutAWorkBlockNothingIsEndedAndTheCommandsStayUsable) {
  ASSERT_TRUE(StartSleepers());
  vantry::Heap& scratch = *Starter().scratchHeap;
  // One byte short of what the block needs: with 1000 bytes in use and a block of 200, the limit
  // would be 1199.
  scratch.SetLimit(scratch.Used() + pallaster::kWorkBlockBytes - 1);
  Answer(pallaster::kCloseAllDialog, 1, false);
  Command(307);
  EXPECT_TRUE(EndingCommandsEnabled());
  EXPECT_EQ(pallaster::CurrentShutdown().workBlock, nullptr);
  // Gives any request to end that was posted by mistake the time to take effect before the
  // sessions are counted.
  Idle();
  EXPECT_EQ(session::ListSessions().size(), 2u);
  // Lifted again so that the teardown does not run under the limit.
  scratch.SetLimit(SIZE_MAX);
}

TEST_F(Ending, AShutdownThatAProgramRefusesLeavesTheDesktopUsable) {
  ASSERT_TRUE(StartSleepers());
  OtherProgram& stubborn = StartOtherProgram(true);
  Answer(pallaster::kShutdownDialog, 1, false);
  Command(305);
  // The group windows close before the programs are asked to end.
  EXPECT_FALSE(GroupFrame("Tools"));
  EXPECT_FALSE(GroupFrame("Games"));
  EXPECT_FALSE(EndingCommandsEnabled());
  // The stubborn program keeps its queue until the shutdown gives up on it, when the clock has
  // gone on long enough from whenever the wait began.
  ASSERT_TRUE(PumpUntil([&] {
    // Each round moves the clock on by a tenth of the timeout, so about ten rounds after the wait
    // begins it has run out, whichever round that was.
    host_->Advance(vantry::kShutdownTimeoutMs / 10);
    return pallaster::CurrentShutdown().workBlock == nullptr;
  }));
  EXPECT_TRUE(EndingCommandsEnabled());
  EXPECT_FALSE(Cover());
  EXPECT_FALSE(DialogOpen(pallaster::kSysLockedDialog));
  // It still runs here; the teardown tells it to leave.
  EXPECT_FALSE(stubborn.Ended());
  // The refusal of one program does not bring back the sessions that had already ended.
  EXPECT_TRUE(session::ListSessions().empty());
  EXPECT_TRUE(vantry::IsWindowEnabled(Starter().groupListFrame));
  EXPECT_EQ(vantry::QuerySysModalWindow(), 0u);
}

TEST_F(Ending, ACompletedShutdownCoversTheScreenWithANoticeThatStays) {
  ASSERT_TRUE(StartSleepers());
  OtherProgram& other = StartOtherProgram(false);
  Answer(pallaster::kShutdownDialog, 1, false);
  // Filled in while the notice is up and checked after it has gone. The actions capture it by
  // reference, which holds because the test pumps until the second one has run.
  struct Seen {
    bool first = false, second = false;
    vantry::Hwnd cover = 0, dialog = 0;
    gpi::Rect coverRect, dialogRect;
    bool coverBelowNotice = false, sysModal = false, waitPointer = false;
    bool survivedCommands = false, keptFocus = false;
  } seen;
  WhenDialogOpens(pallaster::kSysLockedDialog, [&](vantry::Hwnd dlg) {
    seen.first = true;
    seen.dialog = dlg;
    seen.cover = Cover();
    seen.coverRect = RectOf(seen.cover);
    seen.dialogRect = RectOf(dlg);
    const auto top = vantry::QueryChildren(vantry::kDesktop);
    // The children of the desktop are listed from the top down: the notice first, the cover
    // directly under it.
    seen.coverBelowNotice = top.size() > 1 && top[0] == dlg && top[1] == seen.cover;
    seen.sysModal = vantry::QuerySysModalWindow() == dlg;
    seen.waitPointer = vantry::QueryPointer() == Starter().waitPointer;
    // Neither its commands nor the keys nor a click on the cover end it.
    for (uint16_t command : {vantry::DID_OK, vantry::DID_CANCEL})
      vantry::SendMsg(dlg, vantry::VM_COMMAND, command, vantry::MakeParam(vantry::CMDSRC_PUSHBUTTON, 0));
    vantry::SendMsg(dlg, vantry::VM_CLOSE);
    for (uint16_t vk : {vantry::VK_ESC, vantry::VK_NEWLINE}) {
      vantry::InjectKey(vk, 0, 0, false);
      vantry::InjectKey(vk, 0, 0, true);
    }
    vantry::InjectMouse({10, 10}, vantry::MouseAction::Down, 1);
    vantry::InjectMouse({10, 10}, vantry::MouseAction::Up, 1);
    // Queued after the commands, keys and clicks above. Comparing the handle with the first one
    // tells a notice that stayed from one that was closed and opened anew.
    WhenDialogOpens(pallaster::kSysLockedDialog, [&](vantry::Hwnd again) {
      seen.second = true;
      seen.survivedCommands = again == seen.dialog && vantry::IsWindowVisible(again);
      seen.keptFocus = vantry::QueryActiveWindow() == again;
      Shot("shutdown_notice");
      // Ends the modal loop directly, as no input does; otherwise the test would never get out of
      // it.
      vantry::DismissDlg(again, 0);  // the power switch
    });
  });
  Command(305);
  ASSERT_TRUE(PumpUntil([&] { return seen.second; }));
  EXPECT_TRUE(seen.first);
  EXPECT_EQ(seen.coverRect, (gpi::Rect{0, 0, 1024, 768}));
  EXPECT_TRUE(seen.coverBelowNotice);
  EXPECT_TRUE(seen.sysModal);
  EXPECT_TRUE(seen.waitPointer);
  EXPECT_TRUE(seen.survivedCommands);
  EXPECT_TRUE(seen.keptFocus);
  // Centred on the screen.
  EXPECT_EQ(seen.dialogRect.xLeft, (1024 - seen.dialogRect.Width()) / 2);
  EXPECT_EQ(seen.dialogRect.yBottom, (768 - seen.dialogRect.Height()) / 2);
  // Everything else has ended; the cover stays, and so do the disabled commands.
  EXPECT_TRUE(session::ListSessions().empty());
  EXPECT_TRUE(other.Ended());
  EXPECT_FALSE(GroupFrame("Tools"));
  EXPECT_TRUE(vantry::IsWindow(seen.cover));
  // Unlike after a refused shutdown, the commands do not come back although the work block is
  // free.
  EXPECT_FALSE(EndingCommandsEnabled());
  EXPECT_EQ(pallaster::CurrentShutdown().workBlock, nullptr);
}

TEST_F(Ending, SaveAsksFirstAndOnOkEveryProgramStoresItsState) {
  // Cancel goes first and must store nothing; OK then stores the positions of all three windows.
  for (const uint16_t button : {vantry::MBID_CANCEL, vantry::MBID_OK}) {
    ForgetWindowPositions();
    vantry::DialogInfo box;
    // The message box has the same number, 8, as the string it shows. Its contents are read before
    // the click, while it is still open.
    WhenDialogOpens(8, [&](vantry::Hwnd b) {
      vantry::QueryDialogInfo(b, box);
      vantry::SendDlgItemMsg(b, button, vantry::BM_CLICK);
    });
    Command(304);
    EXPECT_TRUE(box.messageBox);
    EXPECT_EQ(box.title, "Pallaster");
    EXPECT_EQ(box.text, vantry::LoadString(8).value_or("?"));
    std::vector<uint16_t> buttons;
    for (const auto& c : box.controls)
      if (c.kind == "pushbutton") buttons.push_back(c.id);
    EXPECT_EQ(buttons, (std::vector<uint16_t>{vantry::MBID_OK, vantry::MBID_CANCEL, vantry::MBID_HELP}));
    const bool saved = button == vantry::MBID_OK;
    EXPECT_EQ(HasWindowPos("VY_ProgramStarter"), saved);
    EXPECT_EQ(HasWindowPos("Tools"), saved);
    EXPECT_EQ(HasWindowPos("Games"), saved);
    EXPECT_EQ(vantry::QueryPointer(), Starter().arrowPointer);  // the wait pointer is off again
  }
}

}  // namespace
