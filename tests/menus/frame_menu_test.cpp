// Menus and accelerators in a standard frame: the frame hands keys to its menus, passes menu
// messages and commands on to its client, and takes the system commands itself.
#include <string>

#include "automation/automation.h"
#include "menu_fixture.h"

using namespace menu_test;

namespace {

// Logs like the owner window of the fixture, but passes each message on to DefWindowProc, even
// after the test's handler has run. The lock is released before that handler, which may send
// messages that are logged in turn.
MResult ClientProc(Hwnd h, Msg m, MParam mp1, MParam mp2) {
  if (Recorded(m)) {
    std::lock_guard lk(gLogMu);
    gLog.push_back({h, m, mp1, mp2});
  }
  if (m == VM_INITMENU && gOnInitMenu) gOnInitMenu(ParamLo(mp1), static_cast<Hwnd>(mp2));
  return DefWindowProc(h, m, mp1, mp2);
}

class FrameMenuTest : public MenuTest {
 protected:
  // The menu, the accelerator table and the client class are registered before the frame is
  // created, because FrameCreate refers to them only by resource id 2 and by class name. The final
  // Idle and TakeLog discard what creation caused, so a test sees only its own events.
  void SetUp() override {
    MenuTest::SetUp();
    RegisterMenu(2, ProgramMenu());
    RegisterAccelTable(2, AccelTable{{{AF_VIRTUALKEY, VK_DELETE, 104},
                                      {AF_VIRTUALKEY, VK_F2, 502},
                                      {AF_VIRTUALKEY | AF_SHIFT, VK_F10, 501}}});
    ASSERT_TRUE(RegisterClass(hab_, "Client", ClientProc, 0, 0));
    FrameCreate fc;
    fc.flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ACCELTABLE;
    fc.clientClass = "Client";
    fc.title = "Group - Main";
    fc.resourceId = 2;
    frame_ = CreateStdWindow(fc, &client_);
    ASSERT_NE(frame_, 0u);
    SetWindowPos(frame_, kTop, 120, 60, 420, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    SetFocus(client_);
    bar_ = FrameControl(frame_, FID_MENU);
    sys_ = FrameControl(frame_, FID_SYSMENU);
    ASSERT_NE(bar_, 0u);
    ASSERT_NE(sys_, 0u);
    Idle();
    TakeLog();
  }

  // Empties the whole log, not just the events it returns. Anything of another type or for another
  // window is lost, so a test that needs several kinds must ask for them in one call.
  std::vector<Event> ClientGot(std::initializer_list<Msg> msgs) {
    std::vector<Event> out;
    for (const Event& e : Only(TakeLog(), msgs))
      if (e.hwnd == client_) out.push_back(e);
    return out;
  }

  Hwnd frame_ = 0, client_ = 0, bar_ = 0, sys_ = 0;
};

TEST_F(FrameMenuTest, KeyboardMenuReachesTheClient) {
  Hwnd program = SubmenuOf(bar_, 100, false);
  // Runs while the menu is being opened, so the item is already disabled when the first key
  // reaches the menu.
  gOnInitMenu = [](uint16_t id, Hwnd sub) {
    if (id == 100) EnableMenuItem(sub, 105, false, false);
  };
  Key(0, 'p', KC_ALT);
  ASSERT_TRUE(IsWindowVisible(program));
  EXPECT_FALSE(IsMenuItemEnabled(program, 105, false));
  EXPECT_EQ(ClientGot({VM_INITMENU}), (std::vector<Event>{{client_, VM_INITMENU, MakeParam(100, 0), program}}));
  Key(0, 'c');  // Copy is disabled: nothing
  // Inside the open menu p is the mnemonic of Properties, item 103, and no longer that of the
  // Program menu.
  Key(0, 'p');
  EXPECT_EQ(ClientGot({VM_COMMAND}),
            (std::vector<Event>{{client_, VM_COMMAND, MakeParam(103, 0), MakeParam(CMDSRC_MENU, 0)}}));
  EXPECT_EQ(QueryFocus(), client_);

  Key(VK_F10);
  EXPECT_EQ(QueryFocus(), bar_);
  Key(VK_ESC);
  EXPECT_EQ(QueryFocus(), client_);
}

TEST_F(FrameMenuTest, AcceleratorsOfTheFrameAndTheSystem) {
  Key(VK_DELETE);
  // Shift+F10 matches the table's entry for 501, whereas F10 alone has no entry and goes to the
  // menu bar.
  Key(VK_F10, 0, KC_SHIFT);
  EXPECT_EQ(ClientGot({VM_COMMAND}),
            (std::vector<Event>{{client_, VM_COMMAND, MakeParam(104, 0), MakeParam(CMDSRC_ACCELERATOR, 0)},
                                {client_, VM_COMMAND, MakeParam(501, 0), MakeParam(CMDSRC_ACCELERATOR, 0)}}));
  // Alt+F4 is the frame's Close: the client is asked to close.
  Key(VK_F4, 0, KC_ALT);
  EXPECT_TRUE(IsWindow(frame_));
}

TEST_F(FrameMenuTest, SystemMenuByMouseMinimizesTheFrame) {
  Hwnd sub = SubmenuOf(sys_, SC_SYSMENU, false);
  // The system menu is itself a menu with a single item, SC_SYSMENU, whose submenu holds the
  // commands.
  Click(ItemCentre(sys_, SC_SYSMENU, false));
  ASSERT_TRUE(IsWindowVisible(sub));
  std::string error;
  // The picture has to be taken before the next click, which chooses an item and ends the menu.
  ASSERT_TRUE(automation::WritePng(ScreenSurface(), std::string(MENU_TEST_OUTPUT_DIR) + "/frame_system_menu.png", error));
  Click(ItemCentre(sub, SC_MINIMIZE, false));
  EXPECT_TRUE(QueryWindowStyle(frame_) & WS_MINIMIZED);
}

TEST_F(FrameMenuTest, PullDownUnderTheFrameMenuBar) {
  // Item 402 lives in the View submenu, so the bar finds it only with the search turned on.
  CheckMenuItem(bar_, 402, true, true);
  Click(ItemCentre(bar_, 400, false));
  Hwnd view = SubmenuOf(bar_, 400, false);
  ASSERT_TRUE(IsWindowVisible(view));
  // Opened by the mouse nothing is selected yet: Down takes the first item, then the next.
  Key(VK_DOWN);
  Key(VK_DOWN);
  std::string error;
  ASSERT_TRUE(automation::WritePng(ScreenSurface(), std::string(MENU_TEST_OUTPUT_DIR) + "/frame_view_menu.png", error));
  // View lists 402 first and 401 second, so two Downs end on 401 and Enter sends that command.
  Key(VK_ENTER);
  EXPECT_EQ(ClientGot({VM_COMMAND}),
            (std::vector<Event>{{client_, VM_COMMAND, MakeParam(401, 0), MakeParam(CMDSRC_MENU, 0)}}));
}

}  // namespace
