// Help instances on the real engine: requests, F1 on menu items, controls, dialogs and message
// boxes, the sub-item notice, and the help window's links, Back, Index and scrolling.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine_fixture.h"
#include "help/help.h"
#include "automation/automation.h"
#include "resources/help/help_table.h"
#include "vantry/controls.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "vantry/menu.h"
#include "vantry/scrollbar.h"
#include "windows/commands.h"

using namespace vantry;
using namespace vantry_test;

namespace host {
void AddHelpDumpSection();
}

namespace {

// One sub-item notice as the client received it. mp1 holds the window identifier and 1 for a menu
// item or 0 for a window, mp2 the identifier of the item or control.
struct Notice {
  Hwnd hwnd;
  MParam mp1, mp2;
};
// Global because the window procedure is a plain function without access to the fixture; SetUp
// empties it for each test.
std::vector<Notice> gNotices;
help::Hhi gAnswerWith = 0;  // when set, the client answers the notice by showing extended help itself

// Stands for Pallaster's client: it answers the keys-help query and the sub-item notice.
MResult StarterClient(Hwnd h, Msg m, MParam a, MParam b) {
  switch (m) {
    case help::HM_QUERY_KEYS_HELP: return 193;
    case help::HM_HELPSUBITEM_NOT_FOUND:
      gNotices.push_back({h, a, b});
      // The result is 0 whether or not the client showed help, so the help facility has to find
      // out by itself that a panel was already shown.
      if (gAnswerWith) help::ShowExtendedHelp(gAnswerWith);
      return 0;
    default: return DefWindowProc(h, m, a, b);
  }
}

// An item becomes a submenu only when it is given children; otherwise it keeps the default style
// of the template.
MenuItemTemplate Item(uint16_t id, const char* text, std::vector<MenuItemTemplate> sub = {}) {
  MenuItemTemplate t;
  t.id = id;
  t.text = text;
  if (!sub.empty()) {
    t.style = MIS_TEXT | MIS_SUBMENU;
    t.submenu = std::move(sub);
  }
  return t;
}

// Gives each test a help instance with Pallaster's real table and help file, on a menu whose item
// identifiers match that table. Tests create windows with MakeWindow, send input through Key and
// Click, and read the result with View.
class HelpWindowTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gNotices.clear();
    gAnswerWith = 0;
    // MakeWindow names this class and menu 1, so both must be registered before the first window
    // is made.
    RegisterClass(hab_, "Starter", StarterClient, 0, 0);
    MenuTemplate menu;
    menu.items.push_back(Item(400, "~View", {Item(402, "~Icon"), Item(401, "~Name"), Item(403, "~Text")}));
    menu.items.push_back(Item(500, "~Help", {Item(501, "~Help for help..."), Item(502, "~Extended help..."),
                                             Item(503, "~Keys help..."), Item(504, "Help ~index...")}));
    RegisterMenu(1, menu);
    // The instance is given the address of this table, so it lives in the fixture and not in a
    // local variable.
    table_ = pallaster::PallasterHelpTable(pallaster::CommandTable(), pallaster::PullDownTable());
    hi_ = help::CreateHelpInstance({&table_, 0, "Pallaster Help", PALLASTER_HELP_FILE});
    ASSERT_NE(hi_, 0u);
  }
  void TearDown() override {
    // The instance goes first because its help window belongs to the engine that is torn down
    // next.
    help::DestroyHelpInstance(hi_);
    EngineTest::TearDown();
  }

  // A frame with Pallaster's window identifier (1 the group list window, 2 a group window, 1002 a
  // dialog, 206 a message box), associated with the help instance.
  Hwnd MakeWindow(uint16_t id, Hwnd* client = nullptr, uint32_t flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU) {
    FrameCreate fc;
    fc.flags = flags;
    fc.clientClass = "Starter";
    fc.title = "Window";
    fc.resourceId = 1;
    // The frame identifier is what the help table is searched by; resourceId only picks the menu
    // and stays 1 for each window.
    fc.frameId = id;
    Hwnd c = 0;
    Hwnd f = CreateStdWindow(fc, &c);
    // The window is activated because extended help and keys help refer to the active window.
    SetWindowPos(f, kTop, 20, 40, 300, 250, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    help::AssociateHelpInstance(hi_, f);
    if (client) *client = c;
    Pump();
    return f;
  }

  // The message loop as Pallaster runs it: F1 goes to the help facility first.
  void Pump() {
    // Handling a message can post new ones, so rounds repeat until one finds the queue empty, with
    // 50 as the upper limit.
    for (int round = 0; round < 50; ++round) {
      QMsg m;
      bool any = false;
      while (PeekMsg(hab_, m)) {
        any = true;
        // A quit message is dropped, so closing a window in a test does not end the loop early.
        if (m.msg == VM_QUIT) continue;
        // A key that the help facility takes must not be dispatched as well, or the window would
        // handle the same F1 again.
        if (!help::TranslateHelpKey(m)) DispatchMsg(hab_, m);
      }
      if (!any) break;
    }
    Idle();
  }

  // Sends the press and then the release, and returns once both are handled, so a test can check
  // the result straight away.
  void Key(uint16_t vk) {
    InjectKey(vk, 0, 0, false);
    InjectKey(vk, 0, 0, true);
    Pump();
  }

  // Without a help window the query fails, which marks the test as failed but lets it go on with a
  // default view.
  help::HelpView View() {
    help::HelpView v;
    EXPECT_TRUE(help::QueryHelpView(hi_, v));
    return v;
  }

  // Takes a point in the help window's client area, as the link rectangles are given, and maps it
  // to the desktop where mouse input is placed.
  void Click(Point client) {
    Hwnd c = FrameControl(help::HelpWindow(hi_), FID_CLIENT);
    Point p = MapPoint(c, kDesktop, client);
    InjectMouse(p, MouseAction::Move);
    InjectMouse(p, MouseAction::Down, 1);
    InjectMouse(p, MouseAction::Up, 1);
    Pump();
  }

  help::HelpTable table_;
  help::Hhi hi_ = 0;
};

TEST_F(HelpWindowTest, EachRequestShowsItsPanel) {
  Hwnd groupList = MakeWindow(1);
  ASSERT_TRUE(help::DisplayPanel(hi_, 0));
  EXPECT_EQ(View().panel, 0);
  EXPECT_EQ(View().title, "Using help");
  Hwnd helpFrame = help::HelpWindow(hi_);
  ASSERT_NE(helpFrame, 0u);
  EXPECT_EQ(QueryWindowText(helpFrame), "Pallaster Help");
  EXPECT_TRUE(IsWindowVisible(helpFrame));

  // The help window became active when it showed the panel, so the window that the next request is
  // about must be activated again.
  SetActiveWindow(groupList);
  ASSERT_TRUE(help::ShowExtendedHelp(hi_));
  EXPECT_EQ(View().panel, 1);

  SetActiveWindow(groupList);
  ASSERT_TRUE(help::ShowKeysHelp(hi_));  // the client answers the query with 193
  EXPECT_EQ(View().panel, 193);

  ASSERT_TRUE(help::ShowHelpIndex(hi_));
  help::HelpView index = View();
  EXPECT_EQ(index.panel, help::kIndexPanel);
  EXPECT_EQ(index.title, "Help index");
  EXPECT_GT(index.linkCount, 40u);

  // Extended help of a dialog and of a group window.
  Hwnd dialog = MakeWindow(1002, nullptr, FCF_TITLEBAR);
  ASSERT_TRUE(help::ShowExtendedHelp(hi_));
  EXPECT_EQ(View().panel, 6);
  DestroyWindow(dialog);
  Hwnd group = MakeWindow(2);
  SetActiveWindow(group);
  ASSERT_TRUE(help::ShowExtendedHelp(hi_));
  // Group windows share their extended help with the group list, hence panel 1 again.
  EXPECT_EQ(View().panel, 1);
}

// The request reports failure but still opens the help window, so the user sees a message instead
// of nothing.
TEST_F(HelpWindowTest, AnUnknownPanelShowsThatHelpIsNotAvailable) {
  EXPECT_FALSE(help::DisplayPanel(hi_, 4242));
  EXPECT_EQ(View().title, "Help is not available");
}

TEST_F(HelpWindowTest, F1OnAMenuItemShowsItsPanel) {
  Hwnd frame = MakeWindow(1);
  Hwnd bar = FrameControl(frame, FID_MENU);
  ASSERT_NE(bar, 0u);
  // The last parameter 1 opens the pull-down of the item; the 0 used below only highlights an
  // item.
  SendMsg(bar, MM_SELECTITEM, 500, 1);
  Hwnd helpMenu = SubmenuOf(bar, 500, false);
  ASSERT_TRUE(IsWindowVisible(helpMenu));
  SendMsg(helpMenu, MM_SELECTITEM, 502, 0);
  Key(VK_F1);
  EXPECT_EQ(View().panel, 92);
  EXPECT_FALSE(IsWindowVisible(helpMenu));  // the menu closed for the help

  // The bar item itself, with its pull-down open and nothing highlighted in it.
  SendMsg(bar, MM_SELECTITEM, 400, 1);
  // With the highlight cleared, F1 has to fall back to the bar item 400, whose panel is 66.
  SendMsg(SubmenuOf(bar, 400, false), MM_SELECTITEM, MID_NONE, 0);
  Key(VK_F1);
  EXPECT_EQ(View().panel, 66);
  // Both items have entries in the table, so the client was never asked.
  EXPECT_TRUE(gNotices.empty());
}

TEST_F(HelpWindowTest, AMenuItemWithoutEntryGetsTheNoticeThenExtendedHelp) {
  Hwnd client = 0;
  Hwnd frame = MakeWindow(2, &client);
  Hwnd bar = FrameControl(frame, FID_MENU);
  SendMsg(bar, MM_SELECTITEM, 400, 1);
  SendMsg(SubmenuOf(bar, 400, false), MM_SELECTITEM, 402, 0);  // Icon has no entry
  Key(VK_F1);
  ASSERT_EQ(gNotices.size(), 1u);
  EXPECT_EQ(gNotices[0].hwnd, client);
  // Window identifier 2, and 1 because the help was asked for on a menu item.
  EXPECT_EQ(gNotices[0].mp1, MakeParam(2, 1));
  EXPECT_EQ(gNotices[0].mp2, 402u);
  EXPECT_EQ(View().panel, 1);
  // The notice itself shows no panel, so the extended help is the first one and leaves nothing to
  // go back to.
  EXPECT_EQ(View().history, 0u);
}

TEST_F(HelpWindowTest, F1InAWindowAnsweredByExtendedHelpShowsItOnce) {
  Hwnd client = 0;
  MakeWindow(1, &client);
  gAnswerWith = hi_;
  SetFocus(client);
  Key(VK_F1);
  ASSERT_EQ(gNotices.size(), 1u);
  EXPECT_EQ(gNotices[0].mp1, MakeParam(1, 0));
  // The client window has the focus, so its identifier stands for the item, and the second half of
  // mp1 is 0 as no menu is involved.
  EXPECT_EQ(gNotices[0].mp2, FID_CLIENT);
  EXPECT_EQ(View().panel, 1);
  EXPECT_EQ(View().history, 0u);  // shown by the client alone, not a second time
}

TEST_F(HelpWindowTest, DialogControlsDialogsAndMessageBoxesFindTheirPanels) {
  // A dialog 1002 with the path field (104) and the "Close window on exit" box (116), which the
  // table does not list.
  Hwnd dialog = MakeWindow(1002, nullptr, FCF_TITLEBAR);
  Hwnd path = Make(dialog, 10, 10, 100, 20, true, 104);
  Hwnd closeBox = Make(dialog, 10, 40, 100, 20, true, 116);
  SetFocus(path);
  // The control with the focus decides which item is looked up; the identifier passed in only
  // names the window.
  ASSERT_TRUE(help::HelpForWindow(dialog, 1002));
  EXPECT_EQ(View().panel, 27);
  SetFocus(closeBox);
  ASSERT_TRUE(help::HelpForWindow(dialog, 1002));
  EXPECT_EQ(View().panel, 6);  // the dialog's extended help
  // Only the box that is not listed caused a notice; the path field was found directly.
  EXPECT_EQ(gNotices.size(), 1u);

  // A message box: its window identifier is the message's string identifier; its buttons have
  // no entries of their own.
  Hwnd box = MakeWindow(206, nullptr, FCF_TITLEBAR);
  // Button 6 has no entry, so the lookup ends at the extended panel of the message, 501.
  SetFocus(Make(box, 10, 10, 60, 20, true, 6));
  ASSERT_TRUE(help::HelpForWindow(box, 206));
  EXPECT_EQ(View().panel, 501);
  Hwnd other = MakeWindow(222, nullptr, FCF_TITLEBAR);
  ASSERT_TRUE(help::HelpForWindow(other, 222));
  EXPECT_EQ(View().panel, 502);
}

// Builds one dialog item of fixed size at x 10. Callers pass y values 20 apart, more than the
// height of 12, so the items do not overlap.
DialogItem Control(uint16_t id, std::string_view cls, uint32_t style, int16_t y) {
  DialogItem item;
  item.id = id;
  item.className = cls;
  item.text = "x";
  item.x = 10;
  item.y = y;
  item.cx = 80;
  item.cy = 12;
  item.style = static_cast<uint32_t>(WS_VISIBLE) | WS_TABSTOP | style;
  return item;
}

TEST_F(HelpWindowTest, F1InARealDialogShowsThePanelOfTheFocusedControl) {
  DialogTemplate t;
  t.title = "Properties";
  t.cx = 200;
  t.cy = 100;
  t.flags = FCF_DLGBORDER | FCF_TITLEBAR | FCF_SYSMENU;
  t.items = {Control(104, kEntryFieldClass, ES_MARGIN, 70), Control(116, kButtonClass, BS_AUTOCHECKBOX, 50),
             Control(1, kButtonClass, BS_PUSHBUTTON | BS_DEFAULT, 10), Control(3, kButtonClass, BS_PUSHBUTTON | BS_HELP, 30)};
  // LoadDlg finds the template by this number, which is also the dialog's identifier in the help
  // table.
  RegisterDialog(1002, t);
  Hwnd owner = MakeWindow(2);
  Hwnd dlg = LoadDlg(kDesktop, owner, DefDlgProc, 1002);
  ASSERT_NE(dlg, 0u);
  Idle();
  struct Case {
    uint16_t focus;
    uint16_t panel;
  };
  // Through the dialog's own keyboard handling (no TranslateHelpKey in this loop).
  for (Case c : {Case{104, 27}, Case{116, 6}, Case{1, 18}}) {
    SetFocus(WindowFromID(dlg, c.focus));
    InjectKey(VK_F1, 0, 0, false);
    InjectKey(VK_F1, 0, 0, true);
    // Idle runs the engine's own loop. Pump would hand F1 to the help facility first and hide a
    // fault in the dialog's handling.
    Idle();
    EXPECT_EQ(View().panel, c.panel) << c.focus;
  }
  // The Help button.
  SetFocus(WindowFromID(dlg, 104));
  // The click message leaves the focus on field 104, so the button shows the help of that field.
  SendMsg(WindowFromID(dlg, 3), BM_CLICK);
  Idle();
  EXPECT_EQ(View().panel, 27);
  DestroyWindow(dlg);
}

TEST_F(HelpWindowTest, TheHelpButtonOfARealMessageBoxShowsTheMessagesPanel) {
  Hwnd owner = MakeWindow(2);
  uint16_t shown = 0;
  int step = 0;
  // MessageBox does not return until the box is closed, so the steps run from a driver called
  // while it waits. The first step clicks Help; the next reads the panel and answers No.
  host_->SetDriver(
      [&] {
        std::vector<Hwnd> open = QueryOpenDialogs();
        if (open.empty()) return false;
        Hwnd box = open.back();
        if (step == 0) {
          ++step;
          SendMsg(WindowFromID(box, MBID_HELP), BM_CLICK);
          return true;
        }
        help::HelpView v;
        // Without a help window the value stays 0, so the final check fails instead of passing by
        // accident.
        if (help::QueryHelpView(hi_, v)) shown = v.panel;
        DismissDlg(box, MBID_NO);
        return false;
      },
      nullptr);
  MessageBoxStyle confirm;
  confirm.buttons = MbButtons::YesNo;
  confirm.icon = MbIcon::Warning;
  confirm.defaultButton = 2;
  confirm.help = true;
  EXPECT_EQ(MessageBox(kDesktop, owner, "Are you sure that you want to delete %0?", "Pallaster", 206, confirm), MBID_NO);
  // The driver refers to local variables of this test, so it must be removed before they go out of
  // scope.
  host_->SetDriver(nullptr, nullptr);
  EXPECT_EQ(shown, 501);
}

TEST_F(HelpWindowTest, LinksByKeyboardAndMouseAndBack) {
  ASSERT_TRUE(help::DisplayPanel(hi_, 3));  // the Program menu: links to its items
  help::HelpView v = View();
  ASSERT_GE(v.linkCount, 6u);
  EXPECT_EQ(v.focusedLink, -1);
  Key(VK_TAB);
  EXPECT_EQ(View().focusedLink, 0);
  Key(VK_TAB);
  EXPECT_EQ(View().focusedLink, 1);
  Key(VK_BACKTAB);
  // Two tabs and one back leave the focus on link 0, which leads to panel 4.
  Key(VK_ENTER);
  EXPECT_EQ(View().panel, 4);  // Open
  EXPECT_EQ(View().history, 1u);
  Key(VK_BACKSPACE);
  EXPECT_EQ(View().panel, 3);
  // Back takes the panel off the history instead of adding the one that was left.
  EXPECT_EQ(View().history, 0u);

  // The mouse on the third link of the panel (New program is the second item's link).
  v = View();
  // Link numbers count from 0, so 1 is the second link. Searching by number avoids relying on the
  // order of the spots.
  auto spot = std::find_if(v.links.begin(), v.links.end(), [](const help::LinkSpot& s) { return s.link == 1; });
  ASSERT_NE(spot, v.links.end());
  Click({(spot->rect.xLeft + spot->rect.xRight) / 2, (spot->rect.yBottom + spot->rect.yTop) / 2});
  EXPECT_EQ(View().panel, 5);
  // A click beside the links changes nothing.
  Click({2, 2});
  EXPECT_EQ(View().panel, 5);

  // Back through the menu bar's Back item, then Index.
  Hwnd helpFrame = help::HelpWindow(hi_);
  Hwnd client = FrameControl(helpFrame, FID_CLIENT);
  // Command 1 is Back and 2 is Index; they are sent to the client as the menu would send them.
  SendMsg(client, VM_COMMAND, 1, CMDSRC_MENU);
  EXPECT_EQ(View().panel, 3);
  SendMsg(client, VM_COMMAND, 2, CMDSRC_MENU);
  EXPECT_EQ(View().panel, help::kIndexPanel);
  // An index entry leads to its panel.
  ASSERT_EQ(SendMsg(client, help::HM_FOLLOW_LINK, 0), 1u);
  EXPECT_NE(View().panel, help::kIndexPanel);
  ASSERT_EQ(SendMsg(client, help::HM_BACK), 1u);
  // The index is part of the history like any panel, so Back from an entry returns to it.
  EXPECT_EQ(View().panel, help::kIndexPanel);
}

TEST_F(HelpWindowTest, LongPanelsScrollWithKeysAndTheScrollBar) {
  ASSERT_TRUE(help::DisplayPanel(hi_, 193));
  help::HelpView v = View();
  // The rest of the test needs a panel longer than the window; otherwise no key would move it.
  ASSERT_GT(v.lineCount, v.visibleLines);
  Hwnd frame = help::HelpWindow(hi_);
  Hwnd bar = FrameControl(frame, FID_VERTSCROLL);
  ASSERT_NE(bar, 0u);
  EXPECT_TRUE(IsWindowEnabled(bar));
  Key(VK_PAGEDOWN);
  EXPECT_EQ(View().topLine, v.visibleLines < v.lineCount - v.visibleLines ? v.visibleLines : v.lineCount - v.visibleLines);
  EXPECT_EQ(QueryScrollPos(bar), View().topLine);
  Key(VK_END);
  EXPECT_EQ(View().topLine, v.lineCount - v.visibleLines);
  Key(VK_HOME);
  EXPECT_EQ(View().topLine, 0);
  // Sent as the scroll bar sends it, with the bar's identifier in the first parameter and the
  // action in the second.
  SendMsg(FrameControl(frame, FID_CLIENT), VM_VSCROLL, MakeParam(FID_VERTSCROLL, 0), MakeParam(0, SB_LINEDOWN));
  EXPECT_EQ(View().topLine, 1);
  EXPECT_EQ(QueryScrollPos(bar), 1);

  // Tab to a link below the window scrolls it into view.
  Key(VK_HOME);
  for (size_t i = 0; i < View().linkCount; ++i) Key(VK_TAB);
  Key(VK_END);
  // A short panel needs no scroll bar.
  ASSERT_TRUE(help::DisplayPanel(hi_, 513));
  // The bar remains in the frame and is only disabled, so the handle fetched earlier still works.
  EXPECT_FALSE(IsWindowEnabled(bar));
}

TEST_F(HelpWindowTest, ARequestBringsAMinimizedHelpWindowBack) {
  ASSERT_TRUE(help::DisplayPanel(hi_, 0));
  Hwnd frame = help::HelpWindow(hi_);
  SetWindowPos(frame, kTop, 0, 0, 0, 0, SWP_MINIMIZE);
  ASSERT_TRUE(QueryWindowStyle(frame) & WS_MINIMIZED);
  ASSERT_TRUE(help::DisplayPanel(hi_, 1));
  EXPECT_FALSE(QueryWindowStyle(frame) & WS_MINIMIZED);
  EXPECT_EQ(QueryActiveWindow(), frame);
  // The same window was restored and not replaced, so panel 0 is still in its history.
  EXPECT_EQ(View().history, 1u);
}

TEST_F(HelpWindowTest, EscClosesAndDestroyingTheInstanceTakesTheWindow) {
  ASSERT_TRUE(help::DisplayPanel(hi_, 0));
  Hwnd frame = help::HelpWindow(hi_);
  Key(VK_ESC);
  EXPECT_FALSE(IsWindow(frame));
  // Closing the window does not end the instance: the next request opens a new window.
  EXPECT_EQ(help::HelpWindow(hi_), 0u);
  ASSERT_TRUE(help::DisplayPanel(hi_, 1));
  EXPECT_EQ(View().history, 0u);  // a new window starts without history
  Key(VK_F1);  // F1 in the help window: help for help
  EXPECT_EQ(View().panel, 0);
  frame = help::HelpWindow(hi_);
  SendMsg(frame, VM_SYSCOMMAND, SC_CLOSE, CMDSRC_MENU);
  EXPECT_FALSE(IsWindow(frame));
  ASSERT_TRUE(help::DisplayPanel(hi_, 1));
  frame = help::HelpWindow(hi_);
  EXPECT_TRUE(help::DestroyHelpInstance(hi_));
  EXPECT_FALSE(IsWindow(frame));
  // The old handle no longer works, so a request through it fails and opens nothing.
  EXPECT_FALSE(help::DisplayPanel(hi_, 1));
  // TearDown destroys the instance in hi_, and this one is already gone.
  hi_ = 0;
}

TEST_F(HelpWindowTest, AMissingOrBrokenHelpFileOrTableGivesNoInstance) {
  auto dir = std::filesystem::temp_directory_path() / ("help-broken-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "BROKEN.HLP") << "VHLP garbage";
  EXPECT_EQ(help::CreateHelpInstance({&table_, 0, "Help", (dir / "BROKEN.HLP").string()}), 0u);
  EXPECT_EQ(help::CreateHelpInstance({&table_, 0, "Help", (dir / "NOSUCH.HLP").string()}), 0u);
  // Without a table pointer the number is looked up among the registered tables. Nothing is
  // registered as 4711, so no instance is made, although the file is good.
  EXPECT_EQ(help::CreateHelpInstance({nullptr, 4711, "Help", PALLASTER_HELP_FILE}), 0u);
  help::RegisterHelpTable(850, table_);
  // The same call succeeds once a table is registered under the number it asks for.
  help::Hhi byId = help::CreateHelpInstance({nullptr, 850, "Help", PALLASTER_HELP_FILE});
  EXPECT_NE(byId, 0u);
  help::DestroyHelpInstance(byId);
  std::filesystem::remove_all(dir);
}

TEST_F(HelpWindowTest, TheDumpShowsThePanelItsLinksAndTheHistory) {
  automation::AddHelpDumpSection();
  ASSERT_TRUE(help::DisplayPanel(hi_, 3));
  ASSERT_TRUE(help::DisplayPanel(hi_, 4));
  nlohmann::json dump = automation::DumpState();
  ASSERT_TRUE(dump.contains("help"));
  ASSERT_EQ(dump["help"].size(), 1u);
  const nlohmann::json& w = dump["help"][0];
  EXPECT_EQ(w["title"], "Pallaster Help");
  EXPECT_EQ(w["panel"], 4);
  EXPECT_EQ(w["panelTitle"], "Open a program");
  // Panel 3 was shown before panel 4, so one step back is recorded.
  EXPECT_EQ(w["history"], 1);
  EXPECT_FALSE(w["links"].empty());
}

// Writes two pictures to the test's temporary directory for a person to look at. It compares no
// pels and fails only when a help request or the writing fails.
TEST_F(HelpWindowTest, Screenshot) {
  MakeWindow(1);
  ASSERT_TRUE(help::DisplayPanel(hi_, 3));
  // Puts the focus on the first link, so the picture also shows how a focused link is drawn.
  Key(VK_TAB);
  std::string error;
  auto out = std::filesystem::path(::testing::TempDir()) / "help_window.png";
  ASSERT_TRUE(automation::WritePng(ScreenSurface(), out.string(), error)) << error;
  ASSERT_TRUE(help::ShowHelpIndex(hi_));
  // The index has to be painted before the screen is saved; for the first picture, Key already
  // took care of that.
  Pump();
  out.replace_filename("help_index.png");
  ASSERT_TRUE(automation::WritePng(ScreenSurface(), out.string(), error)) << error;
}

}  // namespace
