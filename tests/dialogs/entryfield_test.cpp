// Entry fields: typing, the cursor keys, selection, insert and overwrite, the text limit and the
// notices the owner gets.
#include "dialog_fixture.h"
#include "gpi/text.h"
#include "vantry/desktop.h"

namespace dialog_test {
namespace {

struct EditCase {
  const char* name;
  std::string start;
  size_t limit;
  std::function<void()> keys;
  std::string text;
  uint16_t selFirst, selEnd;  // the selection (cursor when equal) afterwards
};

TEST_F(DialogTest, EntryFieldEditing) {
  const std::vector<EditCase> cases = {
      {"typing replaces the text selected when the field got the focus", "old", 32, [] { Type("new"); }, "new", 3, 3},
      {"End and typing append", "abc", 32, [] { Key(VK_END); Type("de"); }, "abcde", 5, 5},
      {"Home and Delete", "hello", 32, [] { Key(VK_HOME); Key(VK_DELETE); }, "ello", 0, 0},
      {"Backspace at the end", "hello", 32, [] { Key(VK_END); Key(VK_BACKSPACE); Key(VK_BACKSPACE); }, "hel", 3, 3},
      {"Backspace at the start does nothing", "hi", 32, [] { Key(VK_HOME); Key(VK_BACKSPACE); }, "hi", 0, 0},
      {"Delete at the end does nothing", "hi", 32, [] { Key(VK_END); Key(VK_DELETE); }, "hi", 2, 2},
      {"Right then typing inserts", "hello", 32, [] { Key(VK_HOME); Key(VK_RIGHT); Type("X"); }, "hXello", 2, 2},
      {"Left from the end", "abc", 32, [] { Key(VK_END); Key(VK_LEFT); Type("-"); }, "ab-c", 3, 3},
      {"Insert switches to overwrite", "hello", 32, [] { Key(VK_HOME); Key(VK_INSERT); Type("J"); }, "Jello", 1, 1},
      {"overwrite at the end appends", "ab", 32, [] { Key(VK_END); Key(VK_INSERT); Type("cd"); }, "abcd", 4, 4},
      {"Shift+Left selects and Backspace deletes the selection", "hello", 32,
       [] { Key(VK_END); KeyWith(VK_SHIFT, VK_LEFT); KeyWith(VK_SHIFT, VK_LEFT); Key(VK_BACKSPACE); }, "hel", 3, 3},
      {"Shift+Home selects to the start", "hello", 32, [] { Key(VK_END); Key(VK_LEFT); KeyWith(VK_SHIFT, VK_HOME); },
       "hello", 0, 4},
      {"Left ends a selection at its start", "hello", 32, [] { Key(VK_LEFT); }, "hello", 0, 0},
      {"typing beyond the limit is refused", "", 4, [] { Type("abcdef"); }, "abcd", 4, 4},
      {"a selection makes room within the limit", "abcd", 4, [] { Type("xy"); }, "xy", 2, 2},
      {"overwrite at the limit replaces", "abcd", 4, [] { Key(VK_HOME); Key(VK_INSERT); Type("Z"); }, "Zbcd", 1, 1},
      {"a multi-byte character is one step", "a\xC3\xA9z", 32, [] { Key(VK_END); Key(VK_LEFT); Key(VK_BACKSPACE); },
       "az", 1, 1},
      // A character message carries the code page's bytes; the field stores them as they come.
      {"a UTF-8 character is stored as its bytes", "", 32, [] { InjectChar(CharCodeOf("\xC3\xA9")); }, "\xC3\xA9", 2, 2},
      {"a single-byte code page's byte is not turned into UTF-8", "", 32, [] { InjectChar(0x82); }, "\x82", 1, 1},
      {"a four-byte character goes in whole", "ab", 32, [] { Key(VK_END); InjectChar(CharCodeOf("\xF0\x9F\x98\x80")); },
       "ab\xF0\x9F\x98\x80", 6, 6},
      {"a four-byte character that does not fit whole is refused whole", "abc", 5,
       [] { Key(VK_END); InjectChar(CharCodeOf("\xF0\x9F\x98\x80")); }, "abc", 3, 3},
      {"Backspace takes a four-byte character whole", "a\xF0\x9F\x98\x80", 32, [] { Key(VK_END); Key(VK_BACKSPACE); },
       "a", 1, 1},
  };
  const Hwnd dlg = LoadSample();
  const Hwnd field = Item(dlg, 101);
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetFocus(Item(dlg, 102));
    SendMsg(field, EM_SETTEXTLIMIT, 64);
    SendMsg(field, EM_SETINSERTMODE, 1);
    ASSERT_TRUE(SetWindowText(field, c.start));
    ASSERT_EQ(SendMsg(field, EM_SETTEXTLIMIT, c.limit), 1u);
    SetFocus(field);
    c.keys();
    Idle();
    EXPECT_EQ(QueryWindowText(field), c.text);
    const MResult sel = SendMsg(field, EM_QUERYSEL);
    EXPECT_EQ(ParamLo(sel), c.selFirst);
    EXPECT_EQ(ParamHi(sel), c.selEnd);
  }
}

// Typed characters come in through the code page's encoder: a character the code page holds
// arrives as its bytes, one it lacks is refused with the failure notice and types nothing.
TEST_F(DialogTest, ATypedCharacterTheCodePageLacksIsRefusedVisibly) {
  gpi::SetTextEncoder([](char32_t c) { return c <= 0xFF ? std::string(1, static_cast<char>(c)) : std::string(); });
  const Hwnd dlg = LoadSample();
  const Hwnd field = Item(dlg, 101);
  ASSERT_TRUE(SetWindowText(field, ""));
  SetFocus(field);
  const size_t alarms = QueryAlarms().size();
  for (char32_t c : {U'C', U'\u00E9', U'\u20AC', U'!'})
    if (const CharCode ch = TypedChar(c)) InjectChar(ch);
  Idle();
  gpi::SetTextEncoder(nullptr);
  EXPECT_EQ(QueryWindowText(field), "C\xE9!");
  ASSERT_EQ(QueryAlarms().size(), alarms + 1);
  EXPECT_EQ(QueryAlarms().back().hwnd, field);
  EXPECT_EQ(TypedChar(U'\u20AC'), CharCodeOf("\xE2\x82\xAC"));  // the default encoder is UTF-8
}

TEST_F(DialogTest, TheTextLimitRefusesWhatDoesNotFitAndTellsTheOwner) {
  const Hwnd dlg = LoadSample();
  const Hwnd field = Item(dlg, 101);
  ASSERT_EQ(SendMsg(field, EM_SETTEXTLIMIT, 5), 1u);
  EXPECT_EQ(SendMsg(field, EM_QUERYTEXTLIMIT), 5u);
  EXPECT_TRUE(SetWindowText(field, "12345"));
  gNotices.clear();
  EXPECT_FALSE(SetWindowText(field, "123456"));
  EXPECT_EQ(QueryWindowText(field), "12345");
  EXPECT_EQ(gNotices, (std::vector<Notice>{{101, EN_OVERFLOW}}));
  // A limit below the text it holds is refused too: nothing is cut.
  EXPECT_EQ(SendMsg(field, EM_SETTEXTLIMIT, 3), 0u);
  EXPECT_EQ(SendMsg(field, EM_QUERYTEXTLIMIT), 5u);
  EXPECT_EQ(QueryWindowText(field), "12345");
  SetFocus(field);
  Key(VK_END);
  gNotices.clear();
  Type("6");
  Idle();
  EXPECT_EQ(QueryWindowText(field), "12345");
  EXPECT_EQ(gNotices, (std::vector<Notice>{{101, EN_OVERFLOW}}));
}

TEST_F(DialogTest, TheOwnerHearsOfChangesAndOfTheFocusComingAndGoing) {
  const Hwnd dlg = LoadSample();
  const Hwnd field = Item(dlg, 101);
  SetFocus(Item(dlg, 102));
  gNotices.clear();
  SetFocus(field);
  Type("ab");
  Key(VK_TAB);
  Idle();
  EXPECT_EQ(gNotices, (std::vector<Notice>{{101, EN_SETFOCUS}, {101, EN_CHANGE}, {101, EN_CHANGE}, {101, EN_KILLFOCUS}}));
  EXPECT_EQ(SendMsg(field, EM_QUERYCHANGED), 1u);
  EXPECT_EQ(SendMsg(field, EM_QUERYCHANGED), 0u);
}

TEST_F(DialogTest, AReadOnlyFieldKeepsItsTextButMovesItsCursor) {
  const Hwnd dlg = LoadSample();
  const Hwnd field = Item(dlg, 101);
  SetWindowText(field, "fixed");
  EXPECT_EQ(SendMsg(field, EM_SETREADONLY, 1), 0u);
  SetFocus(field);
  Type("x");
  Key(VK_BACKSPACE);
  Key(VK_HOME);
  Key(VK_DELETE);
  Idle();
  EXPECT_EQ(QueryWindowText(field), "fixed");
  EXPECT_EQ(SendMsg(field, EM_QUERYSEL), 0u);
  EXPECT_EQ(SendMsg(field, EM_QUERYREADONLY), 1u);
}

TEST_F(DialogTest, AClickPutsTheCursorAndADragSelects) {
  const Hwnd dlg = LoadSample();
  const Hwnd field = Item(dlg, 101);
  SetWindowText(field, "abcdefgh");
  WindowInfo wi;
  QueryWindowInfo(field, wi);
  const int32_t y = (wi.rect.yBottom + wi.rect.yTop) / 2;
  // Far right of the text: the cursor goes to the end.
  Click({wi.rect.xRight - 3, y});
  Idle();
  EXPECT_EQ(QueryFocus(), field);
  EXPECT_EQ(SendMsg(field, EM_QUERYSEL), MakeParam(8, 8));
  // Drag from the left edge to the right: everything is selected.
  InjectMouse({wi.rect.xLeft + 2, y}, MouseAction::Move);
  InjectMouse({wi.rect.xLeft + 2, y}, MouseAction::Down, 1);
  Idle();
  InjectMouse({wi.rect.xRight - 3, y}, MouseAction::Move);
  InjectMouse({wi.rect.xRight - 3, y}, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(SendMsg(field, EM_QUERYSEL), MakeParam(0, 8));
}

// A field one line high (8 dialog units) must show a whole line of the dialog font: the border of a
// field with a margin lies around the rectangle of its template, not within it.
TEST_F(DialogTest, AFieldWithAMarginKeepsItsWholeRectangleForText) {
  DialogTemplate t;
  t.title = "Fields";
  t.x = 10;
  t.y = 10;
  t.cx = 120;
  t.cy = 60;
  t.flags = FCF_TITLEBAR;
  t.items = {{201, std::string(kEntryFieldClass), "Ij", 10, 30, 80, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN},
             {202, std::string(kEntryFieldClass), "Ij", 10, 10, 80, 8, WS_VISIBLE | WS_TABSTOP}};
  RegisterDialog(kSampleId + 1, t);
  const Hwnd dlg = LoadDlg(kDesktop, owner_, RecordingDlgProc, kSampleId + 1, 0);
  ASSERT_NE(dlg, 0u);
  Idle();
  const int32_t line = QueryDialogUnits().charHeight;
  const Rect given = DialogToPels(10, 30, 80, 8);
  Swp margin, plain;
  ASSERT_TRUE(QueryWindowPos(Item(dlg, 201), margin));
  ASSERT_TRUE(QueryWindowPos(Item(dlg, 202), plain));
  EXPECT_LT(margin.x, given.xLeft);
  EXPECT_LT(margin.y, given.yBottom);
  EXPECT_GT(margin.x + margin.cx, given.xRight);
  EXPECT_GE(margin.cy, line + 4);  // the line and the sunken edge above and below it
  EXPECT_EQ(plain.cy, DialogToPels(10, 10, 80, 8).Height());
}

}  // namespace
}  // namespace dialog_test
