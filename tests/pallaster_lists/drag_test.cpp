// Dragging items with button 2: between group windows (move, or copy with Ctrl), to another place
// in the same window, onto a group of the group list window and onto a minimized window's icon;
// and the drops that are refused. Checked in the program list's store.
#include "list_fixture.h"

namespace {

using pallaster_test::GroupSetup;
using pallaster_test::ListTest;
using vantry::MouseAction;

class Drags : public ListTest {
 protected:
  void Open(uint8_t bFlags = programs::kFlagOpenAtStartup) {
    StartWith({{"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2"}, pallaster::kViewText, bFlags}});
    a_ = Client("A");
    b_ = Client("B");
    PlaceClient(Frame("A"), 20, 300, 300, Rows(5, RowHeight()));
    PlaceClient(Frame("B"), 500, 300, 300, Rows(5, Starter().lineHeight));
    // The group list window lies apart, below both and above the row of minimized windows.
    PlaceClient(Starter().groupListFrame, 20, 120, 300, Rows(3, RowHeight()));
  }
  // A point between rows i - 1 and i of a window (the upper edge of row i).
  gpi::Point Between(vantry::Hwnd client, int i) {
    const pallaster::RowBox b = pallaster::RowRect(client, *Table(client), i, false);
    return OnScreen(client, {100, b.rect.yTop - 2});
  }
  vantry::Hwnd a_ = 0, b_ = 0;
};

TEST_F(Drags, AProgramDraggedToAnotherGroupWindowMovesThereAtThePlaceShown) {
  Open();
  Drag(TitleOf(a_, 1), Between(b_, 1));
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a3"}));
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"b1", "a2", "b2"}));
  WaitShown(b_, {"b1", "a2", "b2"});
  WaitShown(a_, {"a1", "a3"});
  EXPECT_TRUE(pallaster::ShownMessages().empty());
  EXPECT_EQ(vantry::QueryPointer(), Starter().arrowPointer);
}

TEST_F(Drags, WithCtrlHeldWhenTheDragStartsTheProgramIsCopied) {
  Open();
  // Ctrl is let go before the release: the decision was taken when the drag left its place.
  Drag(TitleOf(a_, 0), Between(b_, 0), true);
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"a1", "b1", "b2"}));
  const auto copy = Service().Definition(Service().FindProgram(Service().FindGroup("B"), "a1"));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->executable, "/bin/true");
}

TEST_F(Drags, DraggingWithinAWindowReordersItAndKeepsTheSelectionOnTheSameProgram) {
  Open();
  struct Case {
    int from;
    int to;  // the row whose upper edge the pointer is dropped on; 3: the empty row after the last
    std::vector<std::string> want;
  } cases[] = {
      {0, 2, {"a2", "a1", "a3"}},  // the first of three before the third
      {1, 3, {"a2", "a3", "a1"}},  // onto the space after the last: to the end
      {2, 2, {"a2", "a3", "a1"}},  // onto itself: nothing changes
      {0, 1, {"a2", "a3", "a1"}},  // onto the one after it: nothing changes
  };
  for (const Case& c : cases) {
    const std::vector<std::string> before = Shown(a_);
    const std::string moved = before[static_cast<size_t>(c.from)];
    pallaster::SelectRow(a_, *Table(a_), c.from, true);
    Drag(TitleOf(a_, c.from), Between(a_, c.to));
    EXPECT_EQ(Stored("A"), c.want) << c.from << " to " << c.to;
    WaitShown(a_, c.want);
    const pallaster::ItemTable* t = Table(a_);
    ASSERT_GE(t->selected, 0);
    EXPECT_EQ(std::string(t->Entry(t->selected).title), moved);
  }
}

TEST_F(Drags, AClickWithButtonTwoWithoutMovingChangesNothing) {
  Open();
  const gpi::Point p = TitleOf(a_, 1);
  Mouse(p, MouseAction::Move);
  Mouse(p, MouseAction::Down, 2);
  Mouse(p, MouseAction::Up, 2);
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(vantry::QueryFocus(), a_);  // button 2 gave the window the focus
  EXPECT_EQ(Table(a_)->selected, 0);    // and left the selection alone
}

TEST_F(Drags, AProtectedGroupRefusesDropsAndTheRefusalShowsTheNoDropPointer) {
  Open(programs::kFlagOpenAtStartup | programs::kFlagProtected);
  ASSERT_TRUE(Table(b_)->flags & pallaster::kTableProtected);
  const gpi::Point from = TitleOf(a_, 1), to = Between(b_, 1);
  Mouse(from, MouseAction::Move);
  Mouse(from, MouseAction::Down, 2);
  Mouse({from.x + 50, from.y}, MouseAction::Move);
  EXPECT_EQ(vantry::QueryPointer(), pallaster::ProgramPointer(5)) << "over its own window: the item's icon";
  Mouse(to, MouseAction::Move);
  EXPECT_EQ(vantry::QueryPointer(), Starter().noDropPointer);
  Mouse(to, MouseAction::Up, 2);
  EXPECT_EQ(vantry::QueryPointer(), Starter().arrowPointer);
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"b1", "b2"}));
  // The item's place, marked while it was dragged, is drawn again.
  EXPECT_FALSE(Table(a_)->flags & pallaster::kTableDragging);
}

TEST_F(Drags, AProgramDroppedOnAGroupOfTheGroupListGoesIntoThatGroup) {
  Open();
  const vantry::Hwnd list = Starter().groupListClient;
  ASSERT_EQ(Shown(list), (std::vector<std::string>{"A", "B"}));
  Drag(TitleOf(a_, 2), TitleOf(list, 1));
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"b1", "b2", "a3"}));
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a2"}));
  // Between groups the drop is refused while the group list window is not the active one.
  Drag(TitleOf(a_, 0), Between(list, 1));
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"b1", "b2", "a3"}));
}

TEST_F(Drags, AProgramDroppedOnAMinimizedGroupWindowGoesToTheEndOfItsGroup) {
  Open();
  const vantry::Hwnd frameB = Frame("B");
  ASSERT_TRUE(vantry::SetWindowPos(frameB, 0, 600, 100, 0, 0, vantry::SWP_MINIMIZE | vantry::SWP_MOVE));
  Idle();
  ASSERT_TRUE(vantry::QueryWindowStyle(frameB) & vantry::WS_MINIMIZED);
  vantry::Swp pos;
  ASSERT_TRUE(vantry::QueryWindowPos(frameB, pos));
  const gpi::Point icon{pos.x + pos.cx / 2, pos.y + pos.cy / 2};
  ASSERT_EQ(vantry::WindowFromPoint(vantry::kDesktop, icon), frameB);
  Drag(TitleOf(a_, 0), icon);
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"b1", "b2", "a1"}));
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a2", "a3"}));
}

TEST_F(Drags, AGroupItemCannotGoIntoAGroupWindow) {
  Open();
  const vantry::Hwnd list = Starter().groupListClient;
  Drag(TitleOf(list, 0), Between(b_, 1));
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"b1", "b2"}));
  EXPECT_EQ(Shown(list), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(pallaster::ShownMessages().empty());
}

TEST_F(Drags, ADuplicateTitleIsRefusedWithMessage215AndTheSourceKeepsTheProgram) {
  StartWith({{"A", {"same", "a2"}}, {"B", {"same"}, pallaster::kViewText}});
  a_ = Client("A");
  b_ = Client("B");
  PlaceClient(Frame("A"), 20, 300, 300, Rows(5, RowHeight()));
  PlaceClient(Frame("B"), 500, 300, 300, Rows(5, Starter().lineHeight));
  Drag(TitleOf(a_, 0), Between(b_, 0));
  const auto shown = pallaster::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 215);
  EXPECT_EQ(shown[0].text, "Cannot copy same.  The new program title must be valid and unique within the group.  (VYV4009)");
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"same", "a2"}));
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"same"}));
}

}  // namespace
