// The keyboard: each navigation key's new selection and top row, Enter and Space, and the search
// by first letter.
#include "kernel/codepage.h"
#include "list_fixture.h"

namespace {

using pallaster_test::ListTest;

class Keys : public ListTest {
 protected:
  void Open(const std::vector<std::string>& titles) {
    StartWith({{"Work", titles}});
    client_ = Client("Work");
    PlaceClient(Frame("Work"), 20, 300, 300, Rows(5, RowHeight()));
    vantry::SetFocus(client_);
    Idle();
  }
  void Put(int selected, int top) {
    pallaster::ScrollToRow(client_, *Table(client_), top, true);
    pallaster::SelectRow(client_, *Table(client_), -1, false);
    if (selected >= 0) pallaster::SelectRow(client_, *Table(client_), selected, true);
    Idle();
  }
  vantry::Hwnd client_ = 0;
};

std::vector<std::string> Titles(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("Item " + std::to_string(i));
  return out;
}

TEST_F(Keys, NavigationKeysMoveTheSelectionAndScrollAsTheTableSays) {
  Open(Titles(9));  // five whole rows and a partial one
  ASSERT_EQ(Table(client_)->rowsVisible, 5);
  struct Case {
    int selected, top;
    uint16_t vk;
    bool ctrl;
    int wantSelected, wantTop;
  } cases[] = {
      {0, 0, vantry::VK_DOWN, false, 1, 0},
      {4, 0, vantry::VK_DOWN, false, 5, 1},  // past the last whole row: one row down
      {0, 0, vantry::VK_UP, false, 0, 0},    // already at the top
      {5, 3, vantry::VK_UP, false, 4, 3},
      {3, 3, vantry::VK_UP, false, 2, 2},    // above the top row: one row up
      {3, 0, vantry::VK_END, false, 8, 4},
      {3, 0, vantry::VK_DOWN, true, 8, 4},   // Ctrl+Down is End
      {8, 4, vantry::VK_HOME, false, 0, 0},
      {8, 4, vantry::VK_UP, true, 0, 0},     // Ctrl+Up is Home
      {2, 0, vantry::VK_PAGEDOWN, false, 6, 2},
      {2, 0, vantry::VK_F8, false, 6, 2},
      {6, 2, vantry::VK_PAGEUP, false, 2, 2},
      {6, 4, vantry::VK_F7, false, 2, 2},
      {7, 4, vantry::VK_PAGEDOWN, false, 8, 4},  // stops at the last item
      {1, 0, vantry::VK_PAGEUP, false, 0, 0},    // stops at the first
      {-1, 2, vantry::VK_DOWN, false, 3, 2},     // nothing selected: from the top row
      {4, 0, vantry::VK_SPACE, false, 4, 0},     // Space changes nothing
  };
  for (const Case& c : cases) {
    Put(c.selected, c.top);
    Key(c.vk, c.vk == vantry::VK_SPACE ? ' ' : 0, c.ctrl);
    const pallaster::ItemTable* t = Table(client_);
    EXPECT_EQ(t->selected, c.wantSelected) << "key " << c.vk << " from " << c.selected << "/" << c.top;
    EXPECT_EQ(t->topRow, c.wantTop) << "key " << c.vk << " from " << c.selected << "/" << c.top;
    EXPECT_EQ(t->current, t->selected);
  }
}

TEST_F(Keys, InAOneItemWindowTheKeysKeepTheSelection) {
  Open({"Only"});
  for (uint16_t vk : {vantry::VK_DOWN, vantry::VK_END, vantry::VK_UP, vantry::VK_PAGEDOWN, vantry::VK_HOME}) {
    Key(vk);
    EXPECT_EQ(Table(client_)->selected, 0) << vk;
    EXPECT_EQ(Table(client_)->topRow, 0) << vk;
  }
}

TEST_F(Keys, TheSameLetterStepsThroughTheTitlesThatBeginWithIt) {
  Open({"Clock", "Paint", "Print", "Editor"});
  Put(0, 0);  // Clock: before both
  for (int want : {1, 2, 1, 2}) {
    Key(0, 'p');
    EXPECT_EQ(Table(client_)->selected, want);
  }
  Key(0, 'E');
  EXPECT_EQ(Table(client_)->selected, 3);
  Key(0, 'x');  // no title begins with it: nothing changes
  EXPECT_EQ(Table(client_)->selected, 3);
}

TEST_F(Keys, WithOneMatchingTitleTheLetterKeepsIt) {
  Open({"Clock", "Paint"});
  Put(-1, 0);
  Key(0, 'p');
  EXPECT_EQ(Table(client_)->selected, 1);
  Key(0, 'P');
  EXPECT_EQ(Table(client_)->selected, 1);
}

TEST_F(Keys, ADoubleByteFirstCharacterNeverMatchesATypedByte) {
  const uint16_t before = kernel::QueryCodePage();
  ASSERT_EQ(kernel::SetCodePage(kernel::kCodePage932), kernel::Error::None);
  Open({"\x82\xa0", "\x82z", "Paint"});
  ASSERT_EQ(Starter().dbcs.codePage, kernel::kCodePage932);
  Put(-1, 0);
  Key(0, 0x82);
  EXPECT_EQ(Table(client_)->selected, -1);
  Key(0, 'p');
  EXPECT_EQ(Table(client_)->selected, 2);
  EXPECT_EQ(kernel::SetCodePage(before), kernel::Error::None);
}

TEST_F(Keys, TheLetterSearchBringsAnItemBelowTheWindowIntoTheMiddle) {
  std::vector<std::string> titles = Titles(20);
  titles[15] = "Zebra";
  Open(titles);
  Put(0, 0);
  Key(0, 'z');
  const pallaster::ItemTable* t = Table(client_);
  EXPECT_EQ(t->selected, 15);
  EXPECT_EQ(t->topRow, 13);  // five rows: the item in the third
}

TEST_F(Keys, EnterInAWindowWithoutItemsOpensNothing) {
  Open({});
  Key(vantry::VK_NEWLINE, '\r');
  EXPECT_EQ(Table(client_)->count, 0);
  EXPECT_TRUE(pallaster::ShownMessages().empty());
}

}  // namespace
