// The item list of menus: what templates make, finding items with and without the submenus,
// attributes, inserting and deleting, and the system menu's edits that programs make.
#include "menu_fixture.h"

using namespace menu_test;

namespace {

TEST_F(MenuTest, TemplateBecomesItemsAndSubmenuWindows) {
  Hwnd bar = MakeMenu(ProgramMenu());
  ASSERT_NE(bar, 0u);
  EXPECT_EQ(QueryMenuItemCount(bar), 3);
  EXPECT_EQ(MenuItemIdAt(bar, 0), 100);
  EXPECT_EQ(MenuItemIdAt(bar, 2), 500);
  EXPECT_EQ(MenuItemIdAt(bar, 3), MID_NONE);
  EXPECT_EQ(MenuItemIdAt(bar, -1), MID_NONE);

  MenuItem item;
  ASSERT_TRUE(QueryMenuItem(bar, 100, false, item));
  EXPECT_EQ(item.position, 0);
  EXPECT_EQ(item.style, MIS_TEXT | MIS_SUBMENU);
  Hwnd program = item.submenu;
  ASSERT_TRUE(IsWindow(program));
  // A closed submenu is a menu window of its own, parked under the object window, owned by the bar.
  EXPECT_EQ(QueryClassName(program), kMenuClass);
  EXPECT_EQ(QueryWindow(program, Relation::Parent), kObject);
  EXPECT_EQ(QueryWindow(program, Relation::Owner), bar);
  EXPECT_EQ(QueryWindowId(program), 100);
  EXPECT_FALSE(IsWindowVisible(program));
  EXPECT_EQ(QueryMenuItemCount(program), 7);
  EXPECT_EQ(QueryMenuItemText(program, 104, false), "~Delete...\tDelete");

  // The template was copied: the menu does not depend on it afterwards.
  Hwnd second;
  {
    MenuTemplate t = ProgramMenu();
    second = MakeMenu(t, 0, {0, 0, 10, 10}, 7);
  }
  EXPECT_EQ(QueryMenuItemCount(second), 3);
  EXPECT_EQ(QueryMenuItemText(second, 400, false), "~View");

  // Destroying a menu takes its submenus with it.
  ASSERT_TRUE(DestroyWindow(bar));
  EXPECT_FALSE(IsWindow(program));
}

TEST_F(MenuTest, FindingItemsWithAndWithoutSubmenuSearch) {
  Hwnd bar = MakeMenu(ProgramMenu());
  Hwnd program = SubmenuOf(bar, 100, false);
  Hwnd view = SubmenuOf(bar, 400, false);

  struct Case {
    uint16_t id;
    bool search;
    int position;  // -1: not found
  };
  const Case cases[] = {
      {400, false, 1}, {400, true, 1},   // items of the bar itself
      {104, false, -1}, {104, true, 4},  // an item of a submenu: its position there
      {403, true, 2},   {999, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " search " << c.search);
    EXPECT_EQ(MenuItemPosition(bar, c.id, c.search), c.position);
    MenuItem item;
    EXPECT_EQ(QueryMenuItem(bar, c.id, c.search, item), c.position >= 0);
  }
  EXPECT_EQ(SubmenuOf(bar, 100, true), program);
  EXPECT_EQ(MenuItemPosition(view, 405, false), 5);
}

TEST_F(MenuTest, AttributesSetWithAndWithoutSubmenuSearch) {
  Hwnd bar = MakeMenu(ProgramMenu());
  Hwnd program = SubmenuOf(bar, 100, false);

  // Without the search the bar does not know its submenus' items; with it, they are found.
  EXPECT_FALSE(CheckMenuItem(bar, 206, false, true));
  EXPECT_FALSE(IsMenuItemChecked(program, 206, false));
  EXPECT_TRUE(CheckMenuItem(bar, 206, true, true));
  EXPECT_TRUE(IsMenuItemChecked(program, 206, false));
  EXPECT_TRUE(IsMenuItemChecked(bar, 206, true));

  // On the submenu itself no search is needed.
  EXPECT_TRUE(EnableMenuItem(program, 102, false, false));
  EXPECT_FALSE(IsMenuItemEnabled(bar, 102, true));
  EXPECT_TRUE(IsMenuItemEnabled(bar, 101, true));

  // Only the masked attributes change.
  ASSERT_TRUE(SetMenuItemAttr(program, 206, false, MIA_DISABLED, MIA_DISABLED | MIA_CHECKED));
  EXPECT_EQ(QueryMenuItemAttr(program, 206, false, 0xFFFF), MIA_DISABLED | MIA_CHECKED);
  ASSERT_TRUE(SetMenuItemAttr(program, 206, false, MIA_CHECKED | MIA_DISABLED, 0));
  EXPECT_EQ(QueryMenuItemAttr(program, 206, false, 0xFFFF), 0);

  // The view check marks live in another submenu: switching view with the search.
  EXPECT_TRUE(CheckMenuItem(bar, 402, true, true));
  EXPECT_TRUE(CheckMenuItem(bar, 402, true, false));
  EXPECT_TRUE(CheckMenuItem(bar, 401, true, true));
  EXPECT_FALSE(IsMenuItemChecked(bar, 402, true));
  EXPECT_TRUE(IsMenuItemChecked(bar, 401, true));

  // Unknown items and windows that are no menus are refused.
  EXPECT_FALSE(SetMenuItemAttr(bar, 999, true, MIA_CHECKED, MIA_CHECKED));
  EXPECT_FALSE(SetMenuItemAttr(owner_, 206, true, MIA_CHECKED, MIA_CHECKED));
}

TEST_F(MenuTest, InsertingAndDeletingItems) {
  Hwnd bar = MakeMenu(ProgramMenu());
  Hwnd help = SubmenuOf(bar, 500, false);

  EXPECT_EQ(InsertMenuItem(help, MenuItem{MIT_END, MIS_SEPARATOR, 0, 0, 0}, ""), 4);
  EXPECT_EQ(InsertMenuItem(help, MenuItem{MIT_END, MIS_TEXT, 0, 506, 0}, "~About..."), 5);
  EXPECT_EQ(InsertMenuItem(help, MenuItem{0, MIS_TEXT, MIA_CHECKED, 600, 0}, "First"), 0);
  EXPECT_EQ(MenuItemIdAt(help, 0), 600);
  EXPECT_EQ(MenuItemIdAt(help, 6), 506);
  EXPECT_EQ(QueryMenuItemText(bar, 506, true), "~About...");
  EXPECT_TRUE(IsMenuItemChecked(help, 600, false));
  // Positions beyond the end and submenu items without a menu are refused.
  EXPECT_EQ(InsertMenuItem(help, MenuItem{9, MIS_TEXT, 0, 601, 0}, "x"), -1);
  EXPECT_EQ(InsertMenuItem(help, MenuItem{MIT_END, MIS_SUBMENU, 0, 602, owner_}, "x"), -1);
  EXPECT_EQ(QueryMenuItemCount(help), 7);

  // A submenu of its own becomes the new item's.
  MenuTemplate extra{{{701, "Inner", MIS_TEXT, 0, {}}}};
  CreateStruct cs;
  cs.parent = kObject;
  cs.className = kMenuClass;
  cs.createData = reinterpret_cast<MParam>(&extra);
  Hwnd inner = CreateWindow(cs);
  ASSERT_EQ(InsertMenuItem(bar, MenuItem{MIT_END, MIS_TEXT | MIS_SUBMENU, 0, 700, inner}, "~Extra"), 3);
  EXPECT_EQ(QueryWindow(inner, Relation::Owner), bar);
  EXPECT_EQ(MenuItemPosition(bar, 701, true), 0);

  // Deleting by identifier takes the submenu along; the answer is what is left.
  EXPECT_EQ(DeleteMenuItem(bar, 700, false), 3);
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_EQ(DeleteMenuItem(bar, 506, false), -1);
  EXPECT_EQ(DeleteMenuItem(bar, 506, true), 6);
  EXPECT_EQ(RemoveMenuItemAt(help, 0), 5);
  EXPECT_EQ(RemoveMenuItemAt(help, 5), -1);
  EXPECT_EQ(MenuItemIdAt(help, 0), 501);

  SetMenuItemText(bar, 501, true, "Help ~for help");
  EXPECT_EQ(QueryMenuItemText(help, 501, false), "Help ~for help");
}

TEST_F(MenuTest, SystemMenuLosesCloseAndTheSeparatorAboveIt) {
  MenuTemplate t = SystemMenuTemplate();
  Hwnd sys = MakeMenu(t, MS_TITLEBUTTON, {0, 280, 20, 300}, 0x8002);
  ASSERT_EQ(QueryMenuItemCount(sys), 1);
  MenuItem first;
  ASSERT_TRUE(QueryMenuItem(sys, MenuItemIdAt(sys, 0), false, first));
  EXPECT_EQ(first.id, SC_SYSMENU);
  EXPECT_EQ(first.style & (MIS_SUBMENU | MIS_SYSCOMMAND), MIS_SUBMENU | MIS_SYSCOMMAND);
  Hwnd sub = first.submenu;
  std::vector<uint16_t> ids;
  for (const MenuItemInfo& i : QueryMenuItems(sub)) ids.push_back(i.style & MIS_SEPARATOR ? 0 : i.id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE, 0,
                                        SC_TASKMANAGER}));
  EXPECT_EQ(QueryMenuItemText(sub, SC_CLOSE, false), "~Close\tAlt+F4");

  // Find Close, delete it, then delete the item at the position before it.
  int close = MenuItemPosition(sub, SC_CLOSE, false);
  ASSERT_EQ(close, 6);
  DeleteMenuItem(sub, SC_CLOSE, false);
  RemoveMenuItemAt(sub, close - 1);
  ids.clear();
  for (const MenuItemInfo& i : QueryMenuItems(sub)) ids.push_back(i.style & MIS_SEPARATOR ? 0 : i.id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_TASKMANAGER}));
}

TEST_F(MenuTest, DialogSystemMenuKeepsOnlyMoveAndClose) {
  MenuTemplate t = SystemMenuTemplate();
  Hwnd sys = MakeMenu(t, MS_TITLEBUTTON, {0, 280, 20, 300}, 0x8002);
  Hwnd sub = SubmenuOf(sys, MenuItemIdAt(sys, 0), false);
  // Walk the positions once per item; anything but Move and Close is deleted by identifier.
  int count = QueryMenuItemCount(sub);
  int at = 0;
  for (int k = 0; k < count; ++k) {
    uint16_t id = MenuItemIdAt(sub, at);
    if (id == SC_MOVE || id == SC_CLOSE) {
      ++at;
    } else {
      DeleteMenuItem(sub, id, false);
    }
  }
  std::vector<uint16_t> ids;
  for (const MenuItemInfo& i : QueryMenuItems(sub)) ids.push_back(i.id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{SC_MOVE, SC_CLOSE}));
}

TEST(MenuTextTest, SplitsMnemonicAndAccelerator) {
  struct Case {
    const char* text;
    const char* label;
    size_t mnemonic;
    const char* accel;
  };
  const Case cases[] = {
      {"~Open\tEnter", "Open", 0, "Enter"},
      {"A~rrange Now", "Arrange Now", 1, ""},
      {"Shut~down...", "Shutdown...", 4, ""},
      {"Plain", "Plain", std::string::npos, ""},
      {"Trailing~", "Trailing", std::string::npos, ""},
      {"\tF1", "", std::string::npos, "F1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MenuText t = SplitMenuText(c.text);
    EXPECT_EQ(t.label, c.label);
    EXPECT_EQ(t.mnemonic, c.mnemonic);
    EXPECT_EQ(t.accelerator, c.accel);
  }
}

}  // namespace
