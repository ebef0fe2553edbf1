// What a drag shows: the insertion mark in the window under the pointer (a bar between rows, a
// frame around a group's title), the gap where a moved Name-view item's icon was, and what losing
// the focus in the middle of a drag leaves behind.
#include "list_fixture.h"

namespace {

using pallaster_test::ListTest;
using vantry::MouseAction;

// A shows three programs in the Name view and B two in the Text view, so a test can drag from one
// row layout into the other. Both windows are open at start-up.
class Marks : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    StartWith({{"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2"}, pallaster::kViewText}});
    a_ = Client("A");
    b_ = Client("B");
    // All three clients are 300 wide and end at x 320 or x 800, so the point (900, 700) used by
    // the tests lies to the right of them and no window there takes a drop.
    PlaceClient(Frame("A"), 20, 300, 300, Rows(5, RowHeight()));
    PlaceClient(Frame("B"), 500, 300, 300, Rows(5, Starter().lineHeight));
    PlaceClient(Starter().groupListFrame, 20, 120, 300, Rows(3, RowHeight()));
  }
  // Starts a drag of row i of A and moves the pointer away from its place.
  void StartDrag(int i) {
    // Button 2 is still down on return, so the caller ends the drag itself, by a release or by
    // taking the focus away.
    from_ = TitleOf(a_, i);
    Mouse(from_, MouseAction::Move);
    Mouse(from_, MouseAction::Down, 2);
    Mouse({from_.x + 40, from_.y - 3}, MouseAction::Move);
  }
  // Whether the icon column of row i shows only the window's colour.
  bool IconErased(int i) {
    // The pels come from the screen, so row i must be shown and not covered by another window. One
    // pel of another colour is enough to answer no. The scan stops at charWidth + iconWidth, short
    // of the title strip, which starts half a charWidth and a border further right; title text
    // therefore cannot spoil the answer.
    const pallaster::RowBox row = pallaster::RowRect(a_, *Table(a_), i, false);
    const gpi::Color bg = vantry::QuerySysColor(vantry::SysColor::Window);
    const int32_t cw = Starter().charWidth;
    for (int32_t y = row.rect.yBottom; y < row.rect.yTop; ++y)
      for (int32_t x = cw; x < cw + Starter().iconWidth; ++x)
        if (vantry::ScreenSurface().At(OnScreen(a_, {x, y})) != bg) return false;
    return true;
  }
  vantry::Hwnd a_ = 0, b_ = 0;
  gpi::Point from_;
};

TEST_F(Marks, BetweenRowsTheMarkIsABarAtTheUpperEdgeOfTheRowItWouldGoBefore) {
  StartDrag(0);
  const pallaster::RowBox row = pallaster::RowRect(b_, *Table(b_), 1, false);
  // Two pels under the top edge is the upper half of row 1, so the drop would go before it, at
  // index 1.
  Mouse(OnScreen(b_, {100, row.rect.yTop - 2}), MouseAction::Move);
  gpi::Rect where;
  // The mark is the window system's cursor, so QueryCursor tells both which window has it and
  // where it lies.
  ASSERT_EQ(vantry::QueryCursor(&where), b_);
  const int32_t cw = Starter().charWidth, bh = Starter().borderHeight;
  // The bar is one borderHeight thick and lies one borderHeight below the row's top edge. With a
  // borderHeight of 1 and a row top of 80 it covers y 78 to 79.
  EXPECT_EQ(where, (gpi::Rect{cw, row.rect.yTop - 2 * bh, row.rect.xRight - cw, row.rect.yTop - bh}));
  EXPECT_EQ(pallaster::ListDrag().lastIndex, 1);
  EXPECT_EQ(pallaster::ListDrag().lastBetween, 1);
  Mouse(OnScreen(b_, {100, row.rect.yTop - 2}), MouseAction::Up, 2);
  EXPECT_NE(vantry::QueryCursor(), b_) << "the mark goes with the drag";
}

TEST_F(Marks, OnAGroupOfTheGroupListTheMarkFramesItsTitle) {
  StartDrag(1);
  const vantry::Hwnd list = Starter().groupListClient;
  Mouse(TitleOf(list, 1), MouseAction::Move);
  gpi::Rect where;
  ASSERT_EQ(vantry::QueryCursor(&where), list);
  const gpi::Rect title = pallaster::RowRect(list, *Table(list), 1, true).rect;
  // The frame stands two pels outside the title at the left, bottom and top. At the right it stops
  // with the title strip, which already reaches the window's edge.
  EXPECT_EQ(where, (gpi::Rect{title.xLeft - 2, title.yBottom - 2, title.xRight, title.yTop + 2}));
  EXPECT_EQ(pallaster::ListDrag().lastBetween, 0);
  // Leaving the window takes its mark away.
  Mouse({900, 700}, MouseAction::Move);
  EXPECT_NE(vantry::QueryCursor(), list);
  EXPECT_EQ(vantry::QueryPointer(), Starter().noDropPointer);
  Mouse({900, 700}, MouseAction::Up, 2);
}

TEST_F(Marks, AMovedNameViewItemLeavesAGapWhereItsIconWasUntilTheRelease) {
  // The icon must be seen before the drag, or the later check for a gap would pass on a row that
  // never had one.
  ASSERT_FALSE(IconErased(1));
  StartDrag(1);
  EXPECT_TRUE(IconErased(1));
  EXPECT_FALSE(IconErased(0));
  // A release with no taker must both repaint the icon and leave the stored order as it was.
  Mouse({900, 700}, MouseAction::Up, 2);  // over the desktop: nothing takes it
  EXPECT_FALSE(IconErased(1));
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(Marks, ACopyLeavesTheItemInPlace) {
  from_ = TitleOf(a_, 1);
  Mouse(from_, MouseAction::Move);
  Mouse(from_, MouseAction::Down, 2);
  // Ctrl goes down before the pointer leaves the pressed place, so the drag starts as a copy and
  // the icon stays.
  vantry::InjectKey(vantry::VK_CTRL, 0, 0, false);
  Mouse({from_.x + 40, from_.y - 3}, MouseAction::Move);
  EXPECT_FALSE(IconErased(1));
  EXPECT_EQ(pallaster::ListDrag().moveFlag, 0);
  vantry::InjectKey(vantry::VK_CTRL, 0, 0, true);
  Mouse({900, 700}, MouseAction::Up, 2);
}

TEST_F(Marks, LosingTheFocusInTheMiddleOfADragEndsItAndRepaintsTheGap) {
  StartDrag(1);
  ASSERT_TRUE(IconErased(1));
  // No button release follows: the change of focus alone must clear the dragging flag, hide the
  // drag, give up the capture and repaint the icon.
  vantry::SetFocus(b_);
  Idle();
  EXPECT_FALSE(Table(a_)->flags & pallaster::kTableDragging);
  EXPECT_FALSE(pallaster::ListDrag().dragShown);
  EXPECT_FALSE(IconErased(1));
  EXPECT_NE(vantry::QueryCapture(), a_);
}

TEST_F(Marks, ChangingTheRowHeightRecountsTheRows) {
  const int32_t line = Starter().lineHeight;
  const int32_t height = Rows(5, RowHeight());
  EXPECT_TRUE(pallaster::SetRowHeight(a_, *Table(a_), RowHeight()));  // unchanged
  EXPECT_FALSE(pallaster::SetRowHeight(a_, *Table(a_), 0));
  EXPECT_TRUE(pallaster::SetRowHeight(a_, *Table(a_), line));
  const pallaster::ItemTable* t = Table(a_);
  EXPECT_EQ(t->rowHeight, line);
  EXPECT_EQ(t->rowsVisible, height / line);
  EXPECT_EQ(t->partialRow, height % line ? 1 : 0);
}

TEST_F(Marks, EnterOpensTheSelectedGroup) {
  const vantry::Hwnd list = Starter().groupListClient;
  const vantry::Hwnd frameB = Frame("B");
  // B was opened at start-up, so it is closed first; otherwise the last check would hold without
  // Enter doing anything.
  vantry::SendMsg(frameB, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE, 0);
  Idle();
  ASSERT_EQ(Frame("B"), 0u);
  vantry::SetFocus(list);
  pallaster::SelectRow(list, *Table(list), 1, true);
  Key(vantry::VK_NEWLINE, '\r');
  EXPECT_NE(Frame("B"), 0u);
}

}  // namespace
