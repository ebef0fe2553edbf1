// Check boxes, radio buttons, list boxes and the drop-down list: states, notices, keys and mouse.
#include "dialog_fixture.h"
#include "gpi/icon.h"
#include "vantry/resources.h"
#include "vantry/scrollbar.h"

namespace dialog_test {
namespace {

TEST_F(DialogTest, CheckBoxesToggleByMouseAndSpaceAndTellTheOwner) {
  const Hwnd dlg = LoadSample();
  const Hwnd box = Item(dlg, 102);
  SetFocus(box);
  gNotices.clear();
  Click(CenterOf(box));
  Idle();
  EXPECT_EQ(QueryButtonCheckstate(dlg, 102), 1);
  EXPECT_EQ(QueryFocus(), box);
  Key(VK_SPACE, ' ');
  Idle();
  EXPECT_EQ(QueryButtonCheckstate(dlg, 102), 0);
  EXPECT_EQ(gNotices, (std::vector<Notice>{{102, BN_CLICKED}, {102, BN_CLICKED}}));
  // Set from the program: no notice.
  gNotices.clear();
  EXPECT_TRUE(CheckButton(dlg, 102, 1));
  EXPECT_EQ(QueryButtonCheckstate(dlg, 102), 1);
  EXPECT_TRUE(gNotices.empty());
  // A press that leaves the button before the release does nothing.
  const Point c = CenterOf(box);
  InjectMouse(c, MouseAction::Move);
  InjectMouse(c, MouseAction::Down, 1);
  Idle();  // the press takes the capture, so the move and the release come back to the button
  EXPECT_EQ(SendMsg(box, BM_QUERYHILITE), 1u);
  InjectMouse({c.x + 400, c.y}, MouseAction::Move);
  Idle();
  EXPECT_EQ(SendMsg(box, BM_QUERYHILITE), 0u);
  InjectMouse({c.x + 400, c.y}, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(QueryButtonCheckstate(dlg, 102), 1);
  EXPECT_EQ(QueryCapture(), 0u);
  // Disabled: the mouse does nothing.
  EnableWindow(box, false);
  Click(CenterOf(box));
  Idle();
  EXPECT_EQ(QueryButtonCheckstate(dlg, 102), 1);
}

TEST_F(DialogTest, AutoRadioButtonsCheckOneOfTheirGroup) {
  const Hwnd dlg = LoadSample();
  EXPECT_EQ(SendDlgItemMsg(dlg, 202, BM_QUERYCHECKINDEX), 0xFFFFu);
  const std::vector<std::pair<uint16_t, std::vector<uint16_t>>> clicks = {
      {202, {0, 1, 0}}, {201, {1, 0, 0}}, {203, {0, 0, 1}}, {203, {0, 0, 1}}};
  for (const auto& [id, states] : clicks) {
    SCOPED_TRACE(id);
    Click(CenterOf(Item(dlg, id)));
    Idle();
    EXPECT_EQ((std::vector<uint16_t>{QueryButtonCheckstate(dlg, 201), QueryButtonCheckstate(dlg, 202),
                                     QueryButtonCheckstate(dlg, 203)}),
              states);
  }
  EXPECT_EQ(SendDlgItemMsg(dlg, 201, BM_QUERYCHECKINDEX), 2u);
  // The check box outside the group is not touched.
  EXPECT_EQ(QueryButtonCheckstate(dlg, 102), 0);
}

TEST_F(DialogTest, ASortedListBoxOrdersItsItemsAndKeepsTheirHandles) {
  const Hwnd dlg = LoadSample();
  const Hwnd list = Item(dlg, 301);
  for (const char* t : {"pear", "Apple", "fig", "banana", "apricot"}) {
    const uint16_t at = InsertListItem(list, t, LIT_END);
    SendMsg(list, LM_SETITEMHANDLE, at, reinterpret_cast<MParam>(t));
  }
  std::vector<std::string> texts;
  for (uint16_t i = 0; i < QueryListItemCount(list); ++i) texts.push_back(QueryListItemText(list, i));
  EXPECT_EQ(texts, (std::vector<std::string>{"Apple", "apricot", "banana", "fig", "pear"}));
  for (uint16_t i = 0; i < QueryListItemCount(list); ++i) {
    EXPECT_EQ(QueryListItemText(list, i), reinterpret_cast<const char*>(SendMsg(list, LM_QUERYITEMHANDLE, i)));
  }
  EXPECT_EQ(QueryListSelection(list), LIT_NONE);
  const std::string_view prefix = "BAN";
  EXPECT_EQ(SendMsg(list, LM_SEARCHSTRING, 0, reinterpret_cast<MParam>(&prefix)), 2u);

  // An unsorted list keeps the order of insertion and honours positions.
  CreateStruct cs;
  cs.parent = dlg;
  cs.owner = dlg;
  cs.className = kListBoxClass;
  cs.style = WS_VISIBLE;
  cs.cx = 80;
  cs.cy = 60;
  const Hwnd plain = CreateWindow(cs);
  InsertListItem(plain, "b");
  InsertListItem(plain, "a");
  InsertListItem(plain, "c", 0);
  EXPECT_EQ(QueryListItemText(plain, 0), "c");
  EXPECT_EQ(QueryListItemText(plain, 2), "a");
}

TEST_F(DialogTest, AListBoxSelectsByKeyAndMouse) {
  const Hwnd dlg = LoadSample();
  const Hwnd list = Item(dlg, 301);
  for (const char* t : {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india"}) {
    InsertListItem(list, t);
  }
  SetFocus(list);
  gNotices.clear();
  struct Step {
    std::function<void()> key;
    uint16_t selected;
  };
  const std::vector<Step> steps = {
      {[] { Key(VK_DOWN); }, 0},  {[] { Key(VK_DOWN); }, 1},  {[] { Key(VK_END); }, 8},
      {[] { Key(VK_DOWN); }, 8},  {[] { Key(VK_HOME); }, 0},  {[] { Key(VK_UP); }, 0},
      {[] { InjectChar('d'); }, 3}, {[] { InjectChar('g'); }, 6}, {[] { InjectChar('G'); }, 6},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].key();
    Idle();
    EXPECT_EQ(QueryListSelection(list), steps[i].selected);
  }
  // Page Up moves by the rows the list shows, at least one and never before the first.
  Key(VK_PAGEUP);
  Idle();
  EXPECT_LT(QueryListSelection(list), 6u);
  for (int i = 0; i < 5; ++i) Key(VK_PAGEUP);
  Idle();
  EXPECT_EQ(QueryListSelection(list), 0u);
  // The selected item stays in view.
  Key(VK_END);
  Idle();
  EXPECT_GT(SendMsg(list, LM_QUERYTOPINDEX), 0u);
  Key(VK_HOME);
  Idle();
  EXPECT_EQ(SendMsg(list, LM_QUERYTOPINDEX), 0u);
  ASSERT_FALSE(gNotices.empty());
  EXPECT_EQ(gNotices.front(), (Notice{301, LN_SELECT}));

  // A click selects the row under the pointer; a double click also tells the owner LN_ENTER.
  WindowInfo wi;
  QueryWindowInfo(list, wi);
  const int32_t rowHeight = QueryDialogUnits().charHeight + 2;
  const Point second{wi.rect.xLeft + 10, wi.rect.yTop - 2 - rowHeight - rowHeight / 2};
  SetFocus(Item(dlg, 102));
  gNotices.clear();
  Click(second);
  Idle();
  EXPECT_EQ(QueryListSelection(list), 1u);
  EXPECT_EQ(QueryFocus(), list);
  InjectMouse(second, MouseAction::Down, 1);  // the second press soon after: a double click
  InjectMouse(second, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(gNotices, (std::vector<Notice>{{301, LN_SETFOCUS}, {301, LN_SELECT}, {301, LN_ENTER}}));

  // Deleting items keeps the selection on its item.
  SendMsg(list, LM_DELETEITEM, 0);
  EXPECT_EQ(QueryListSelection(list), 0u);
  EXPECT_EQ(QueryListItemText(list, 0), "bravo");
  SendMsg(list, LM_DELETEITEM, 0);
  EXPECT_EQ(QueryListSelection(list), LIT_NONE);
  SendMsg(list, LM_DELETEALL);
  EXPECT_EQ(QueryListItemCount(list), 0u);
  EXPECT_FALSE(SelectListItem(list, 3));
}

TEST_F(DialogTest, TheDropDownListTellsItsOwnerWhenItsTextChanges) {
  const Hwnd dlg = LoadSample();
  const Hwnd combo = Item(dlg, 401);
  for (const char* t : {"Default", "Vantry", "DOS Windowed"}) InsertListItem(combo, t);
  EXPECT_EQ(QueryListItemCount(combo), 3u);
  EXPECT_EQ(QueryWindowText(combo), "");
  gNotices.clear();
  SelectListItem(combo, 1);
  Idle();
  EXPECT_EQ(QueryWindowText(combo), "Vantry");
  EXPECT_EQ(gNotices, (std::vector<Notice>{{401, CBN_LBSELECT}, {401, CBN_EFCHANGE}}));

  SetFocus(combo);
  gNotices.clear();
  Key(VK_DOWN);
  Idle();
  EXPECT_EQ(QueryListSelection(combo), 2u);
  EXPECT_EQ(QueryWindowText(combo), "DOS Windowed");
  EXPECT_EQ(gNotices, (std::vector<Notice>{{401, CBN_LBSELECT}, {401, CBN_EFCHANGE}}));

  // A click drops the list below the box; a click on an item chooses it and closes the list.
  gNotices.clear();
  Click(CenterOf(combo));
  Idle();
  Hwnd dropped = 0;
  for (Hwnd h : QueryChildren(kDesktop)) {
    if (QueryClassName(h) == kListBoxClass && QueryWindow(h, Relation::Owner) == combo) dropped = h;
  }
  ASSERT_NE(dropped, 0u);
  ASSERT_TRUE(IsWindowVisible(dropped));
  WindowInfo wi, ci;
  QueryWindowInfo(dropped, wi);
  QueryWindowInfo(combo, ci);
  EXPECT_EQ(wi.rect.yTop, ci.rect.yBottom);
  Click({wi.rect.xLeft + 10, wi.rect.yTop - 2 - (QueryDialogUnits().charHeight + 2) / 2});
  Idle();
  EXPECT_FALSE(IsWindowVisible(dropped));
  EXPECT_EQ(QueryWindowText(combo), "Default");
  EXPECT_EQ(gNotices, (std::vector<Notice>{{401, CBN_SHOWLIST}, {401, CBN_LBSELECT}, {401, CBN_EFCHANGE}}));
  DestroyWindow(dlg);
  EXPECT_FALSE(IsWindow(dropped));
}

}  // namespace
}  // namespace dialog_test

namespace dialog_test {
namespace {

TEST_F(DialogTest, AListBoxScrollsByItsScrollBar) {
  const Hwnd dlg = LoadSample();
  const Hwnd list = Item(dlg, 301);
  const Hwnd bar = WindowFromID(list, 1);
  ASSERT_NE(bar, 0u);
  InsertListItem(list, "one");
  Idle();
  EXPECT_FALSE(IsWindowEnabled(bar));  // nothing more to see
  for (const char* t : {"two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"}) InsertListItem(list, t);
  Idle();
  ASSERT_TRUE(IsWindowEnabled(bar));
  EXPECT_GT(QueryScrollRange(bar).last, 0);
  // A press on the lower arrow scrolls one line.
  WindowInfo wi;
  QueryWindowInfo(bar, wi);
  const Point arrow{(wi.rect.xLeft + wi.rect.xRight) / 2, wi.rect.yBottom + 3};
  InjectMouse(arrow, MouseAction::Move);
  InjectMouse(arrow, MouseAction::Down, 1);
  Idle();
  InjectMouse(arrow, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(SendMsg(list, LM_QUERYTOPINDEX), 1u);
  EXPECT_EQ(QueryScrollPos(bar), 1);
  // Keys that move the selection out of view move the bar too.
  SetFocus(list);
  Key(VK_END);
  Idle();
  EXPECT_EQ(QueryScrollPos(bar), QueryScrollRange(bar).last);
}

}  // namespace
}  // namespace dialog_test

namespace dialog_test {
namespace {

TEST_F(DialogTest, AStaticIconShowsThePointerResourceItsTextNames) {
  // A 32 x 32 icon: a red square on a clear background.
  gpi::Icon icon;
  icon.mask = gpi::Surface(32, 64, gpi::kMaskSet);
  icon.color = gpi::Surface(32, 32, 0);
  for (int32_t y = 8; y < 24; ++y) {
    for (int32_t x = 8; x < 24; ++x) {
      icon.mask.Set({x, y + 32}, 0);
      icon.color.Set({x, y}, 0xFF0000);
    }
  }
  RegisterPointer(1, gpi::EncodePointerRecord(icon));
  DialogTemplate t;
  t.title = "About Pallaster";
  t.cx = 120;
  t.cy = 80;
  t.flags = FCF_DLGBORDER | FCF_TITLEBAR | FCF_SYSMENU;
  t.items = {{20, std::string(kStaticClass), "#1", 8, 30, 24, 24, WS_VISIBLE | SS_ICON},
             {21, std::string(kStaticClass), "#99", 60, 30, 24, 24, WS_VISIBLE | SS_ICON},
             {1, std::string(kButtonClass), "OK", 8, 6, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT}};
  const Hwnd dlg = LoadDlg(kDesktop, owner_, RecordingDlgProc, t, 1010);
  ASSERT_NE(dlg, 0u);
  EXPECT_NE(SendDlgItemMsg(dlg, 20, SM_QUERYHANDLE), 0u);
  EXPECT_EQ(SendDlgItemMsg(dlg, 21, SM_QUERYHANDLE), 0u);  // no such resource: an empty icon, no failure
  Idle();
  UpdateWindow(kDesktop);
  EXPECT_EQ(ScreenSurface().At(CenterOf(Item(dlg, 20))), 0xFF0000u);
}

}  // namespace
}  // namespace dialog_test
