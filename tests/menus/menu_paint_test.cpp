// How an open menu looks on the headless screen (the picture is written for people to look at), and
// what the state dump says about menus.
#include <string>

#include "automation/automation.h"
#include "menu_fixture.h"

using namespace menu_test;

namespace {

bool AnyPixel(const Rect& r, gpi::Color c) {
  const gpi::Surface& s = ScreenSurface();
  for (int y = r.yBottom; y < r.yTop; ++y)
    for (int x = r.xLeft; x < r.xRight; ++x)
      if (s.At({x, y}) == c) return true;
  return false;
}

Rect LeftPart(Rect r, int width) { return {r.xLeft, r.yBottom, r.xLeft + width, r.yTop}; }
Rect RightHalf(Rect r) { return {(r.xLeft + r.xRight) / 2, r.yBottom, r.xRight, r.yTop}; }

TEST_F(MenuTest, OpenPullDownShowsHighlightCheckMarksDisabledItemsAndAccelerators) {
  Hwnd bar = MakeMenu(ProgramMenu());
  gMenuBar = bar;
  Hwnd program = SubmenuOf(bar, 100, false);
  gOnInitMenu = [](uint16_t id, Hwnd sub) {
    if (id != 100) return;
    EnableMenuItem(sub, 102, false, false);
    CheckMenuItem(sub, 206, false, true);
  };
  Key(0, 'p', KC_ALT);
  Key(VK_DOWN);  // Open, then past the separator and the disabled New to Copy
  ASSERT_TRUE(IsWindowVisible(program));
  ASSERT_EQ(SendMsg(program, MM_QUERYSELITEMID), 105u);

  std::string error;
  std::string path = std::string(MENU_TEST_OUTPUT_DIR) + "/open_pulldown.png";
  ASSERT_TRUE(automation::WritePng(ScreenSurface(), path, error)) << error;

  const gpi::Color menu = QuerySysColor(SysColor::Menu), text = QuerySysColor(SysColor::MenuText);
  const gpi::Color hilite = QuerySysColor(SysColor::MenuHighlight), hiliteText = QuerySysColor(SysColor::MenuHighlightText);
  const gpi::Color disabled = QuerySysColor(SysColor::DisabledText);

  // The open bar item and the selected item are highlighted, with highlight text on them.
  Rect barItem = QueryMenuItemRect(bar, 100, false);
  EXPECT_TRUE(AnyPixel(barItem, hilite));
  EXPECT_TRUE(AnyPixel(barItem, hiliteText));
  Rect copy = QueryMenuItemRect(program, 105, false);
  EXPECT_TRUE(AnyPixel(copy, hilite));
  EXPECT_TRUE(AnyPixel(copy, hiliteText));
  EXPECT_FALSE(AnyPixel(copy, text));
  // Other items are drawn in the menu colours; the disabled one in the disabled colour.
  Rect open = QueryMenuItemRect(program, 101, false);
  EXPECT_TRUE(AnyPixel(open, menu));
  EXPECT_TRUE(AnyPixel(open, text));
  EXPECT_FALSE(AnyPixel(open, hilite));
  Rect newItem = QueryMenuItemRect(program, 102, false);
  EXPECT_TRUE(AnyPixel(newItem, disabled));
  EXPECT_FALSE(AnyPixel(newItem, text));
  // The check mark sits in the left column, only on the checked item.
  EXPECT_TRUE(AnyPixel(LeftPart(QueryMenuItemRect(program, 206, false), 16), text));
  EXPECT_FALSE(AnyPixel(LeftPart(open, 16), text));
  // Accelerator texts stand at the right: "Enter" of Open, nothing right of Properties.
  EXPECT_TRUE(AnyPixel(RightHalf(open), text));
  EXPECT_FALSE(AnyPixel(RightHalf(QueryMenuItemRect(program, 103, false)), text));
  // The separator is a line in the disabled colour.
  EXPECT_TRUE(AnyPixel(QueryMenuItemRect(program, 0, false), disabled));
}

TEST_F(MenuTest, SystemMenuGlyphAndItsPullDown) {
  MenuTemplate t = SystemMenuTemplate();
  Hwnd sys = MakeMenu(t, MS_TITLEBUTTON, {4, 276, 24, 296}, 0x8002);
  gMenuBar = sys;
  Idle();
  Rect glyph = QueryMenuItemRect(sys, SC_SYSMENU, false);
  EXPECT_TRUE(AnyPixel(glyph, QuerySysColor(SysColor::MenuText)));
  Key(VK_SPACE, ' ', KC_ALT);
  Hwnd sub = SubmenuOf(sys, SC_SYSMENU, false);
  ASSERT_TRUE(IsWindowVisible(sub));
  EXPECT_TRUE(AnyPixel(glyph, QuerySysColor(SysColor::MenuHighlight)));
  std::string error;
  ASSERT_TRUE(automation::WritePng(ScreenSurface(), std::string(MENU_TEST_OUTPUT_DIR) + "/system_menu.png", error)) << error;
}

TEST_F(MenuTest, DumpListsMenusWithTheirItems) {
  automation::AddMenuDumpSection();
  Hwnd bar = MakeMenu(ProgramMenu());
  CheckMenuItem(bar, 402, true, true);
  EnableMenuItem(bar, 104, true, false);
  nlohmann::json menus = automation::DumpState()["menus"];
  ASSERT_TRUE(menus.is_array());
  const nlohmann::json* barDump = nullptr;
  const nlohmann::json* viewDump = nullptr;
  Hwnd view = SubmenuOf(bar, 400, false);
  for (const auto& m : menus) {
    if (m["handle"] == bar) barDump = &m;
    if (m["handle"] == view) viewDump = &m;
  }
  ASSERT_NE(barDump, nullptr);
  ASSERT_NE(viewDump, nullptr);
  EXPECT_EQ((*barDump)["kind"], "bar");
  EXPECT_EQ((*barDump)["items"].size(), 3u);
  EXPECT_EQ((*barDump)["items"][1]["text"], "~View");
  EXPECT_EQ((*barDump)["items"][1]["submenu"], view);
  EXPECT_EQ((*viewDump)["kind"], "pulldown");
  EXPECT_EQ((*viewDump)["items"][0]["id"], 402);
  EXPECT_EQ((*viewDump)["items"][0]["checked"], true);
  EXPECT_EQ((*viewDump)["items"][3]["separator"], true);
  EXPECT_EQ((*viewDump)["visible"], false);
  bool disabledSeen = false;
  for (const auto& m : menus)
    for (const auto& i : m["items"])
      if (i["id"] == 104) disabledSeen = i["disabled"] == true;
  EXPECT_TRUE(disabledSeen);
}

}  // namespace
