// Working a menu as a user does: the keyboard (F10, Alt, arrows, Enter, Esc, mnemonics), the mouse,
// the menu initialisation that comes before a pull-down, and what the owner hears.
#include "menu_fixture.h"

using namespace menu_test;

namespace {

class MenuModeTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    bar_ = MakeMenu(ProgramMenu());
    ASSERT_NE(bar_, 0u);
    gMenuBar = bar_;
    program_ = SubmenuOf(bar_, 100, false);
    view_ = SubmenuOf(bar_, 400, false);
    help_ = SubmenuOf(bar_, 500, false);
    Idle();
    TakeLog();
  }

  uint16_t Selected(Hwnd menu) { return static_cast<uint16_t>(SendMsg(menu, MM_QUERYSELITEMID)); }

  // The commands the owner got, as (message, id, source, by mouse).
  std::vector<Event> Commands() { return Only(TakeLog(), {VM_COMMAND, VM_SYSCOMMAND, VM_HELP}); }

  void ExpectMenuModeOver() {
    EXPECT_EQ(QueryCapture(), 0u);
    EXPECT_EQ(QueryFocus(), owner_);
    EXPECT_EQ(Selected(bar_), MID_NONE);
    for (Hwnd sub : {program_, view_, help_}) {
      EXPECT_FALSE(IsWindowVisible(sub));
      EXPECT_EQ(QueryWindow(sub, Relation::Parent), kObject);
    }
  }

  Hwnd bar_ = 0, program_ = 0, view_ = 0, help_ = 0;
};

Event Command(Hwnd to, Msg msg, uint16_t id, uint16_t source, bool mouse) {
  return {to, msg, MakeParam(id, 0), MakeParam(source, mouse ? 1 : 0)};
}

TEST_F(MenuModeTest, MenuInitialisationComesBeforeThePullDownAndItsChangesShow) {
  bool visibleAtInit = true;
  gOnInitMenu = [&](uint16_t id, Hwnd sub) {
    if (id != 100) return;
    visibleAtInit = IsWindowVisible(sub);
    // The rules of a protected group window: New disabled, the setting checked; on the submenu.
    EnableMenuItem(sub, 102, false, false);
    CheckMenuItem(sub, 206, false, true);
  };
  Key(VK_F10);
  Key(VK_DOWN);
  auto log = TakeLog();
  auto init = Only(log, {VM_INITMENU});
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0], (Event{owner_, VM_INITMENU, MakeParam(100, 0), program_}));
  EXPECT_FALSE(visibleAtInit);
  EXPECT_TRUE(IsWindowVisible(program_));
  EXPECT_EQ(QueryWindow(program_, Relation::Parent), kDesktop);
  EXPECT_FALSE(IsMenuItemEnabled(program_, 102, false));
  EXPECT_TRUE(IsMenuItemChecked(program_, 206, false));
  // The pull-down hangs under its bar item.
  Rect item = QueryMenuItemRect(bar_, 100, false);
  Swp swp;
  QueryWindowPos(program_, swp);
  EXPECT_EQ(swp.x, item.xLeft);
  EXPECT_EQ(swp.y + swp.cy, item.yBottom);

  // The disabled item is passed over: Open, then Copy (New is disabled, the separator skipped).
  EXPECT_EQ(Selected(program_), 101);
  Key(VK_DOWN);
  EXPECT_EQ(Selected(program_), 105);
  Key(VK_UP);
  EXPECT_EQ(Selected(program_), 101);
}

TEST_F(MenuModeTest, KeyboardWalksTheBarAndThePullDowns) {
  Key(VK_F10);
  EXPECT_EQ(Selected(bar_), 100);
  EXPECT_EQ(QueryFocus(), bar_);
  EXPECT_EQ(QueryCapture(), bar_);
  EXPECT_FALSE(IsWindowVisible(program_));  // F10 selects; it does not pull down

  struct Step {
    uint16_t vk;
    uint16_t bar;     // selected on the bar afterwards
    Hwnd open;        // the pull-down that is open (0: none)
    uint16_t inOpen;  // selected in it
  };
  const Step steps[] = {
      {VK_RIGHT, 400, 0, 0},      {VK_RIGHT, 500, 0, 0},     {VK_RIGHT, 100, 0, 0},  // wraps round
      {VK_LEFT, 500, 0, 0},       {VK_DOWN, 500, help_, 501}, {VK_DOWN, 500, help_, 502},
      {VK_UP, 500, help_, 501},   {VK_UP, 500, help_, 504},   // wraps round
      {VK_RIGHT, 100, program_, 101},                       // to the next bar item's pull-down
      {VK_LEFT, 500, help_, 501}, {VK_ESC, 500, 0, 0},       // Esc closes the pull-down only
      {VK_LEFT, 400, 0, 0},       {VK_ENTER, 400, view_, 402},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.vk << " to bar " << s.bar);
    Key(s.vk);
    EXPECT_EQ(Selected(bar_), s.bar);
    for (Hwnd sub : {program_, view_, help_}) EXPECT_EQ(IsWindowVisible(sub), sub == s.open);
    if (s.open) {
      EXPECT_EQ(Selected(s.open), s.inOpen);
    }
  }
  TakeLog();
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_ENTER);
  auto log = TakeLog();
  EXPECT_EQ(Only(log, {VM_COMMAND}), (std::vector<Event>{Command(owner_, VM_COMMAND, 403, CMDSRC_MENU, false)}));
  // The menu ended before the command arrived, and the owner heard of the end.
  auto end = Only(log, {VM_MENUEND, VM_COMMAND});
  ASSERT_EQ(end.size(), 2u);
  EXPECT_EQ(end[0], (Event{owner_, VM_MENUEND, MakeParam(0x8005, 0), bar_}));
  ExpectMenuModeOver();
}

TEST_F(MenuModeTest, EscapeLeavesLevelByLevelAndGivesTheFocusBack) {
  Key(VK_F10);
  Key(VK_ENTER);
  EXPECT_TRUE(IsWindowVisible(program_));
  Key(VK_ESC);
  EXPECT_FALSE(IsWindowVisible(program_));
  EXPECT_EQ(QueryFocus(), bar_);
  Key(VK_ESC);
  ExpectMenuModeOver();
  auto log = TakeLog();
  EXPECT_EQ(Only(log, {VM_MENUEND}).size(), 1u);
  EXPECT_TRUE(Only(log, {VM_COMMAND}).empty());
  // F10 while in the menu leaves it too.
  Key(VK_F10);
  Key(VK_F10);
  ExpectMenuModeOver();
}

TEST_F(MenuModeTest, MnemonicsChooseAndAltLetterPullsDown) {
  Key(0, 'v', KC_ALT);
  EXPECT_EQ(Selected(bar_), 400);
  EXPECT_TRUE(IsWindowVisible(view_));
  TakeLog();
  Key(0, 'R');  // "A~rrange Now", either case
  EXPECT_EQ(Commands(), (std::vector<Event>{Command(owner_, VM_COMMAND, 405, CMDSRC_MENU, false)}));
  ExpectMenuModeOver();

  // In the bar a mnemonic pulls its menu down; in the pull-down it chooses.
  Key(VK_F10);
  Key(0, 'h');
  EXPECT_TRUE(IsWindowVisible(help_));
  Key(0, 'i');
  EXPECT_EQ(Commands(), (std::vector<Event>{Command(owner_, VM_COMMAND, 504, CMDSRC_MENU, false)}));

  // A disabled item's mnemonic does nothing; neither does a letter no item has.
  EnableMenuItem(bar_, 104, true, false);
  Key(0, 'p', KC_ALT);
  Key(0, 'd');
  Key(0, 'z');
  EXPECT_TRUE(IsWindowVisible(program_));
  EXPECT_TRUE(Commands().empty());
  Key(VK_ESC);
  Key(VK_ESC);
  // Alt with a letter no bar item has leaves the menu alone.
  Key(0, 'q', KC_ALT);
  EXPECT_EQ(Selected(bar_), MID_NONE);
  EXPECT_EQ(QueryFocus(), owner_);
}

TEST_F(MenuModeTest, LoneAltEntersAndLeavesTheBar) {
  Key(VK_ALT);
  EXPECT_EQ(Selected(bar_), 100);
  EXPECT_EQ(QueryFocus(), bar_);
  Key(VK_ALT);
  ExpectMenuModeOver();
  // Alt used with another key is no lone Alt.
  InjectKey(VK_ALT, 0, 0, false);
  InjectKey(VK_F2, 0, 0, false);
  InjectKey(VK_F2, 0, 0, true);
  InjectKey(VK_ALT, 0, 0, true);
  Idle();
  EXPECT_EQ(Selected(bar_), MID_NONE);
  EXPECT_EQ(QueryFocus(), owner_);
  // Nor is Alt held during a click (a drag with Alt, say).
  const Point inside = MapPoint(owner_, kDesktop, {5, 5});
  InjectKey(VK_ALT, 0, 0, false);
  InjectMouse(inside, MouseAction::Down, 1);
  InjectMouse(inside, MouseAction::Up, 1);
  InjectKey(VK_ALT, 0, 0, true);
  Idle();
  EXPECT_EQ(Selected(bar_), MID_NONE);
  EXPECT_EQ(QueryFocus(), owner_);
}

TEST_F(MenuModeTest, MouseClickPullsDownAndClickChooses) {
  Click(ItemCentre(bar_, 400, false));
  EXPECT_TRUE(IsWindowVisible(view_));
  EXPECT_EQ(Selected(bar_), 400);
  EXPECT_EQ(Only(TakeLog(), {VM_INITMENU}), (std::vector<Event>{{owner_, VM_INITMENU, MakeParam(400, 0), view_}}));
  Click(ItemCentre(view_, 401, false));
  EXPECT_EQ(Commands(), (std::vector<Event>{Command(owner_, VM_COMMAND, 401, CMDSRC_MENU, true)}));
  ExpectMenuModeOver();
}

TEST_F(MenuModeTest, MouseDragFromTheBarToAnItem) {
  Point from = ItemCentre(bar_, 100, false);
  InjectMouse(from, MouseAction::Move);
  InjectMouse(from, MouseAction::Down, 1);
  Idle();
  ASSERT_TRUE(IsWindowVisible(program_));
  // Sliding along the bar switches pull-downs while the button is down.
  InjectMouse(ItemCentre(bar_, 500, false), MouseAction::Move);
  Idle();
  EXPECT_TRUE(IsWindowVisible(help_));
  EXPECT_FALSE(IsWindowVisible(program_));
  InjectMouse(ItemCentre(bar_, 100, false), MouseAction::Move);
  Idle();
  Point to = ItemCentre(program_, 104, false);
  InjectMouse(to, MouseAction::Move);
  Idle();
  EXPECT_EQ(Selected(program_), 104);
  TakeLog();
  InjectMouse(to, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(Commands(), (std::vector<Event>{Command(owner_, VM_COMMAND, 104, CMDSRC_MENU, true)}));
  ExpectMenuModeOver();
}

TEST_F(MenuModeTest, MouseOnDisabledItemsSeparatorsAndOutside) {
  gOnInitMenu = [](uint16_t id, Hwnd sub) {
    if (id == 100) EnableMenuItem(sub, 102, false, false);
  };
  Click(ItemCentre(bar_, 100, false));
  ASSERT_TRUE(IsWindowVisible(program_));
  TakeLog();
  Click(ItemCentre(program_, 102, false));  // disabled
  Click(ItemCentre(program_, 0, false));    // the separator
  EXPECT_TRUE(IsWindowVisible(program_));
  EXPECT_TRUE(Commands().empty());
  // A click off the menus ends menu mode without a command, and reaches nothing else.
  Click({600, 20});
  auto log = TakeLog();
  EXPECT_TRUE(Only(log, {VM_COMMAND}).empty());
  EXPECT_EQ(Only(log, {VM_MENUEND}).size(), 1u);
  ExpectMenuModeOver();
  // A second click on the open bar item closes its menu.
  Click(ItemCentre(bar_, 500, false));
  ASSERT_TRUE(IsWindowVisible(help_));
  Click(ItemCentre(bar_, 500, false));
  ExpectMenuModeOver();
}

TEST_F(MenuModeTest, BarItemsWithoutSubmenuAreCommandsThemselves) {
  ASSERT_EQ(InsertMenuItem(bar_, MenuItem{MIT_END, MIS_TEXT, 0, 900, 0}, "~Refresh"), 3);
  Click(ItemCentre(bar_, 900, false));
  EXPECT_EQ(Commands(), (std::vector<Event>{Command(owner_, VM_COMMAND, 900, CMDSRC_MENU, true)}));
  ExpectMenuModeOver();
  Key(VK_F10);
  Key(VK_LEFT);
  Key(VK_DOWN);  // nothing to pull down
  EXPECT_EQ(Selected(bar_), 900);
  Key(VK_ENTER);
  EXPECT_EQ(Commands(), (std::vector<Event>{Command(owner_, VM_COMMAND, 900, CMDSRC_MENU, false)}));
  // Pressed on it, dragged away and let go: no command, and the menu is left.
  Point on = ItemCentre(bar_, 900, false);
  host_->Advance(1000);
  InjectMouse(on, MouseAction::Move);
  InjectMouse(on, MouseAction::Down, 1);
  Idle();
  InjectMouse({600, 20}, MouseAction::Move);
  InjectMouse({600, 20}, MouseAction::Up, 1);
  Idle();
  EXPECT_TRUE(Commands().empty());
  ExpectMenuModeOver();
}

TEST_F(MenuModeTest, LosingTheFocusEndsMenuMode) {
  Key(VK_F10);
  Key(VK_DOWN);
  ASSERT_TRUE(IsWindowVisible(program_));
  SetFocus(owner_);
  Idle();
  ExpectMenuModeOver();
  EXPECT_EQ(Only(TakeLog(), {VM_MENUEND}).size(), 1u);
}

TEST_F(MenuModeTest, AnOpenPullDownFollowsChangesToItsItems) {
  Key(0, 'h', KC_ALT);
  ASSERT_TRUE(IsWindowVisible(help_));
  Swp before;
  QueryWindowPos(help_, before);
  InsertMenuItem(help_, MenuItem{MIT_END, MIS_TEXT, 0, 506, 0}, "~About a rather long product name...");
  Swp after;
  QueryWindowPos(help_, after);
  EXPECT_GT(after.cx, before.cx);
  EXPECT_GT(after.cy, before.cy);
  EXPECT_EQ(after.y + after.cy, before.y + before.cy);  // the top edge stays under the bar
  // Deleting the open pull-down's own item ends the menu first.
  DeleteMenuItem(bar_, 500, false);
  EXPECT_FALSE(IsWindow(help_));
  EXPECT_EQ(QueryCapture(), 0u);
  EXPECT_EQ(QueryFocus(), owner_);
}

TEST_F(MenuModeTest, ProgramsSelectAndStartMenuMode) {
  ASSERT_EQ(SendMsg(bar_, MM_STARTMENUMODE, 1), 1u);
  EXPECT_EQ(Selected(bar_), 100);
  EXPECT_TRUE(IsWindowVisible(program_));
  EXPECT_EQ(SendMsg(bar_, MM_SELECTITEM, MakeParam(500, 0), 1), 1u);
  EXPECT_TRUE(IsWindowVisible(help_));
  EXPECT_FALSE(IsWindowVisible(program_));
  EXPECT_EQ(QueryMenuItemAttr(bar_, 500, false, MIA_HILITED), MIA_HILITED);
  SendMsg(bar_, MM_ENDMENUMODE);
  ExpectMenuModeOver();
}

class SystemMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    tmpl_ = SystemMenuTemplate();
    sys_ = MakeMenu(tmpl_, MS_TITLEBUTTON, {4, 276, 24, 296}, 0x8002);
    gMenuBar = sys_;
    sub_ = SubmenuOf(sys_, SC_SYSMENU, false);
    Idle();
    TakeLog();
  }
  MenuTemplate tmpl_;
  Hwnd sys_ = 0, sub_ = 0;
};

TEST_F(SystemMenuTest, ItemsPostSystemCommands) {
  Click(ItemCentre(sys_, SC_SYSMENU, false));
  ASSERT_TRUE(IsWindowVisible(sub_));
  EXPECT_EQ(Only(TakeLog(), {VM_INITMENU}), (std::vector<Event>{{owner_, VM_INITMENU, MakeParam(SC_SYSMENU, 0), sub_}}));
  Click(ItemCentre(sub_, SC_CLOSE, false));
  auto log = Only(TakeLog(), {VM_COMMAND, VM_SYSCOMMAND});
  EXPECT_EQ(log, (std::vector<Event>{{owner_, VM_SYSCOMMAND, MakeParam(SC_CLOSE, 0), MakeParam(CMDSRC_MENU, 1)}}));

  // Alt+Space opens it from the keyboard; Up wraps to the window list.
  Key(VK_SPACE, ' ', KC_ALT);
  ASSERT_TRUE(IsWindowVisible(sub_));
  Key(VK_UP);
  Key(VK_ENTER);
  log = Only(TakeLog(), {VM_COMMAND, VM_SYSCOMMAND});
  EXPECT_EQ(log, (std::vector<Event>{{owner_, VM_SYSCOMMAND, MakeParam(SC_TASKMANAGER, 0), MakeParam(CMDSRC_MENU, 0)}}));
}

TEST_F(SystemMenuTest, DoubleClickOnTheGlyphClosesWhileCloseIsOffered) {
  Point glyph = ItemCentre(sys_, SC_SYSMENU, false);
  auto doubleClick = [&] {
    host_->Advance(1000);
    InjectMouse(glyph, MouseAction::Move);
    for (int i = 0; i < 2; ++i) {
      InjectMouse(glyph, MouseAction::Down, 1);
      Idle();
      InjectMouse(glyph, MouseAction::Up, 1);
      Idle();
    }
  };
  doubleClick();
  EXPECT_EQ(Only(TakeLog(), {VM_SYSCOMMAND}),
            (std::vector<Event>{{owner_, VM_SYSCOMMAND, MakeParam(SC_CLOSE, 0), MakeParam(CMDSRC_MENU, 1)}}));
  EXPECT_FALSE(IsWindowVisible(sub_));
  EXPECT_EQ(QueryCapture(), 0u);
  // Without Close in the menu the double click only opens and closes it.
  int close = MenuItemPosition(sub_, SC_CLOSE, false);
  DeleteMenuItem(sub_, SC_CLOSE, false);
  RemoveMenuItemAt(sub_, close - 1);
  doubleClick();
  EXPECT_TRUE(Only(TakeLog(), {VM_SYSCOMMAND}).empty());
  EXPECT_EQ(QueryCapture(), 0u);
}

TEST_F(MenuModeTest, HiddenMenusTakeNoKeys) {
  ShowWindow(bar_, false);
  Key(VK_F10);
  Key(0, 'p', KC_ALT);
  EXPECT_EQ(Selected(bar_), MID_NONE);
  EXPECT_EQ(QueryFocus(), owner_);
}

TEST_F(MenuModeTest, HelpItemsPostHelp) {
  MenuItem item{MIT_END, MIS_TEXT | MIS_HELP, 0, 510, 0};
  InsertMenuItem(help_, item, "~Using help");
  Key(0, 'h', KC_ALT);
  Key(0, 'u');
  EXPECT_EQ(Commands(), (std::vector<Event>{Command(owner_, VM_HELP, 510, CMDSRC_MENU, false)}));
}

}  // namespace
