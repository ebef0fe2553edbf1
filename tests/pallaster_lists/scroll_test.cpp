// Scrolling: the scroll bar's range, the top row kept within the list, pixel scrolling that ends
// with the same screen a full repaint gives, the focus frame following the selected item, the
// scroll commands, and the timer that scrolls while button 1 is held below the window.
#include "gpi/gpi.h"
#include "vantry/scrollbar.h"
#include "list_fixture.h"

namespace {

using pallaster_test::ListTest;
using vantry::MouseAction;

std::vector<std::string> Titles(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("Item " + std::to_string(i));
  return out;
}

// The tests work on the "Work" window, and rowh_ must match its view, because the window's height
// and the area read by Pels both follow from it.
class Scrolling : public ListTest {
 protected:
  // Whatever the view, the client ends up with five whole rows and a third of a sixth. The "Empty"
  // group gives the scroll bar tests a list with nothing to scroll. Work gets the focus so that
  // its selected item can carry the focus frame.
  void Open(int items, uint16_t view = pallaster::kViewName) {
    StartWith({{"Work", Titles(items), view}, {"Empty", {}}});
    client_ = Client("Work");
    rowh_ = view == pallaster::kViewName ? RowHeight() : Starter().lineHeight;
    PlaceClient(Frame("Work"), 20, 300, 300, Rows(5, rowh_));
    vantry::SetFocus(client_);
    Idle();
  }
  // The client's pels on the screen.
  std::vector<gpi::Color> Pels() {
    // The area is the size Open gave the client, so this fits only while that size stands.
    // Whatever lies over the client is read along with it.
    const gpi::Rect r = vantry::MapRect(client_, vantry::kDesktop, {0, 0, 300, Rows(5, rowh_)});
    std::vector<gpi::Color> out;
    for (int32_t y = r.yBottom; y < r.yTop; ++y)
      for (int32_t x = r.xLeft; x < r.xRight; ++x) out.push_back(vantry::ScreenSurface().At({x, y}));
    return out;
  }
  // What scrolling left on the screen against what painting everything again gives.
  void ExpectSameAsRepaint(const std::string& what) {
    // The order matters: the queue runs first so that rows uncovered by the scroll are painted,
    // then the pels are kept, and only then is the whole client invalidated and painted again.
    // Keeping the pels after the invalidation would compare a repaint with itself.
    Idle();
    const std::vector<gpi::Color> scrolled = Pels();
    vantry::InvalidateRect(client_, nullptr, false);
    Idle();
    EXPECT_TRUE(scrolled == Pels()) << what;
  }
  // Short and long steps both ways, to the end and back, with the selected item going out of view
  // and coming back.
  void ScrollAround(uint16_t view) {
    Open(20, view);
    pallaster::SelectRow(client_, *Table(client_), 2, true);
    // With 20 items and five whole rows, 15 is the last possible top row. Row 2 is selected: it
    // leaves at top 3, returns at 2, leaves at 6, returns at 0 and leaves again at 15. Going from
    // 6 to 0 or from 0 to 15 leaves no row common to both screens, while the single steps keep
    // most of them.
    for (int top : {1, 3, 2, 6, 0, 15, 14, 9}) {
      pallaster::ScrollToRow(client_, *Table(client_), top, true);
      EXPECT_EQ(Table(client_)->topRow, top);
      ExpectSameAsRepaint("to top row " + std::to_string(top));
    }
  }
  vantry::Hwnd client_ = 0;
  int32_t rowh_ = 0;
};

TEST_F(Scrolling, TheScrollBarCoversTheRowsThatDoNotFit) {
  Open(9);
  const pallaster::ItemTable* t = Table(client_);
  const vantry::ScrollRange range = vantry::QueryScrollRange(t->verticalScrollBar);
  EXPECT_EQ(range.first, 0);
  // Nine items less five whole rows leave 4 as the last top row; the partial row does not count.
  EXPECT_EQ(range.last, 4);
  EXPECT_TRUE(vantry::IsWindowEnabled(t->verticalScrollBar));
  const pallaster::ItemTable* empty = Table(Client("Empty"));
  EXPECT_FALSE(vantry::IsWindowEnabled(empty->verticalScrollBar));
}

TEST_F(Scrolling, DisablingTheListDisablesItsScrollBarAndEnablingBringsItBackOnlyWhenNeeded) {
  Open(9);
  const vantry::Hwnd bar = Table(client_)->verticalScrollBar;
  vantry::EnableWindow(client_, false);
  Idle();
  EXPECT_FALSE(vantry::IsWindowEnabled(bar));
  // Nine items need the bar, so an update that looked only at the count would switch it on here.
  pallaster::UpdateScrollBar(client_, *Table(client_));
  EXPECT_FALSE(vantry::IsWindowEnabled(bar)) << "a disabled list keeps its bar disabled";
  vantry::EnableWindow(client_, true);
  Idle();
  EXPECT_TRUE(vantry::IsWindowEnabled(bar));

  const vantry::Hwnd empty = Client("Empty");
  const vantry::Hwnd emptyBar = Table(empty)->verticalScrollBar;
  vantry::EnableWindow(empty, false);
  vantry::EnableWindow(empty, true);
  Idle();
  EXPECT_FALSE(vantry::IsWindowEnabled(emptyBar)) << "everything fits: the bar stays off";
}

TEST_F(Scrolling, AWindowMadeTallerThanItsListScrollsBackToShowTheLastItem) {
  Open(9);
  struct Case {
    int whole;
    int wantTop;
  } cases[] = {{7, 1}, {8, 0}, {12, 0}};
  // Each case starts again from five whole rows at top row 3. At 7 whole rows the list goes back
  // to 1: rows 1 to 7 are whole and item 8 falls in the partial row, which counts as visible. From
  // 8 whole rows on, the list starts at 0.
  for (const Case& c : cases) {
    PlaceClient(Frame("Work"), 20, 300, 300, Rows(5, rowh_));
    pallaster::ScrollToRow(client_, *Table(client_), 3, true);
    PlaceClient(Frame("Work"), 20, 100, 300, Rows(c.whole, rowh_));
    EXPECT_EQ(Table(client_)->topRow, c.wantTop) << c.whole;
    EXPECT_TRUE(pallaster::RowRect(client_, *Table(client_), 8, false).visible) << c.whole;
  }
}

TEST_F(Scrolling, ScrollingByPelsEndsWithTheScreenThatAFullRepaintGivesNameView) {
  ScrollAround(pallaster::kViewName);
}

TEST_F(Scrolling, ScrollingByPelsEndsWithTheScreenThatAFullRepaintGivesTextView) {
  ScrollAround(pallaster::kViewText);
}

TEST_F(Scrolling, APartlyCoveredWindowScrollsCorrectlyToo) {
  Open(20);
  pallaster::SelectRow(client_, *Table(client_), 3, true);
  // The group list window lies over the lower right part of the list.
  PlaceClient(Starter().groupListFrame, 200, 250, 300, 80);
  for (int top : {1, 2, 0}) {
    pallaster::ScrollToRow(client_, *Table(client_), top, true);
    ExpectSameAsRepaint("to top row " + std::to_string(top));
  }
}

TEST_F(Scrolling, TheFocusFrameFollowsTheSelectedItemOutOfViewAndBack) {
  Open(20);
  pallaster::SelectRow(client_, *Table(client_), 1, true);
  gpi::Rect where;
  // Level 0 means the frame is on the screen. Starting from 1 keeps a level that was never filled
  // in from passing as shown.
  int32_t level = 1;
  ASSERT_EQ(vantry::QueryCursor(&where, &level), client_);
  EXPECT_EQ(where, pallaster::RowRect(client_, *Table(client_), 1, true).rect);
  EXPECT_EQ(level, 0);
  EXPECT_TRUE(Table(client_)->flags & pallaster::kTableFocusFrame);

  pallaster::ScrollToRow(client_, *Table(client_), 5, true);
  EXPECT_FALSE(Table(client_)->flags & pallaster::kTableFocusFrame);
  // Either answer counts as hidden: the cursor is no longer this window's, or it is but its level
  // is not 0. The level is read only after the call has filled it in.
  EXPECT_TRUE(vantry::QueryCursor(nullptr, &level) != client_ || level != 0) << "no frame on screen";

  pallaster::ScrollToRow(client_, *Table(client_), 0, true);
  Idle();
  ASSERT_EQ(vantry::QueryCursor(&where, &level), client_);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(where, pallaster::RowRect(client_, *Table(client_), 1, true).rect);
}

TEST_F(Scrolling, TheScrollCommandsMoveTheTopRow) {
  Open(20);
  const vantry::Hwnd bar = Table(client_)->verticalScrollBar;
  struct Case {
    uint16_t command;
    int16_t slider;
    int wantTop;
    int wantBar;
  } cases[] = {
      {vantry::SB_LINEDOWN, 0, 1, 1},       {vantry::SB_PAGEDOWN, 0, 5, 5},   {vantry::SB_LINEUP, 0, 4, 4},
      {vantry::SB_PAGEUP, 0, 0, 0},         {vantry::SB_SLIDERPOSITION, 7, 7, 7},
      {vantry::SB_SLIDERTRACK, 3, 3, 7},    // tracking leaves the bar to itself
      {vantry::SB_ENDSCROLL, 9, 3, 7},      // other commands do nothing
      {vantry::SB_LINEUP, 0, 2, 2},         {vantry::SB_PAGEDOWN, 0, 6, 6},
      {vantry::SB_SLIDERPOSITION, 40, 15, 15},  // never beyond the end
  };
  // The cases form one sequence, each starting where the last one ended. A page is four rows, one
  // less than the whole rows shown: 1 to 5, then 4 to 0. After tracking, the top row is 3 and the
  // bar still 7; the next line up gives 2 for both, so it counts from the top row and not from the
  // bar. Position 40 is cut to 20 - 5 = 15.
  for (const Case& c : cases) {
    vantry::SendMsg(client_, vantry::VM_VSCROLL, vantry::MakeParam(vantry::FID_VERTSCROLL, 0),
                    vantry::MakeParam(static_cast<uint16_t>(c.slider), c.command));
    EXPECT_EQ(Table(client_)->topRow, c.wantTop) << c.command << " " << c.slider;
    EXPECT_EQ(vantry::QueryScrollPos(bar), c.wantBar) << c.command << " " << c.slider;
  }
}

TEST_F(Scrolling, HoldingButtonOneBelowTheWindowScrollsOneRowPerTick) {
  Open(20);
  const gpi::Point first = TitleOf(client_, 0);
  Mouse(first, MouseAction::Move);
  Mouse(first, MouseAction::Down, 1);
  EXPECT_EQ(Table(client_)->selected, 0);
  const gpi::Point below = OnScreen(client_, {100, -5});
  Mouse(below, MouseAction::Move);
  const int afterMove = Table(client_)->selected;
  // The top row is still 0 at the move, so the point five pels below the edge falls in the hidden
  // part of row 5, whose upper third is the partial row.
  EXPECT_EQ(afterMove, 5);  // the row under the pointer, just below the whole rows
  const uint32_t rate = static_cast<uint32_t>(vantry::QuerySysValue(vantry::SysValue::ScrollRate));
  for (int tick = 1; tick <= 3; ++tick) {
    // Time passes only when the test moves the host's clock; the engine is then told, and running
    // the queue delivers the timer's message.
    host_->Advance(rate);
    vantry::ClockAdvanced();
    Idle();
  }
  const pallaster::ItemTable* t = Table(client_);
  EXPECT_GT(t->topRow, 0);
  EXPECT_GE(t->selected, t->topRow);
  // The bounds let the selection lie in any whole row or in the partial one below them.
  EXPECT_LT(t->selected, t->topRow + t->rowsVisible + 1);
  Mouse(below, MouseAction::Up, 1);
  EXPECT_EQ(vantry::QueryCapture(), 0u);
  const int top = Table(client_)->topRow;
  // Ten more intervals would show a timer that was still running.
  host_->Advance(10 * rate);
  vantry::ClockAdvanced();
  Idle();
  EXPECT_EQ(Table(client_)->topRow, top);  // the timer ended with the button
}

TEST_F(Scrolling, ADoubleClickOpensTheItemWhenTheButtonIsReleasedOverIt) {
  // B has no start-up flag, so it has no window until the double click opens it.
  StartWith({{"A", {"a1"}}, {"B", {"b1"}, pallaster::kViewName, 0}});
  const vantry::Hwnd list = Starter().groupListClient;
  PlaceClient(Starter().groupListFrame, 20, 300, 300, Rows(4, RowHeight()));
  ASSERT_EQ(Frame("B"), 0u);
  const gpi::Point b = TitleOf(list, 1);
  // The test does not advance the clock between the two clicks and keeps the pointer in one place,
  // so the second press makes a double click. The window is looked for only after the last
  // release.
  for (int i = 0; i < 2; ++i) {
    Mouse(b, MouseAction::Down, 1);
    Mouse(b, MouseAction::Up, 1);
  }
  EXPECT_NE(Frame("B"), 0u);
  EXPECT_EQ(Table(list)->selected, 1);
}

}  // namespace
