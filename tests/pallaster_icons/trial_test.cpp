// Issue 29 in the Icon view, through the real window procedures and the program list on a real
// profile: the selection (and the table's current item with it) survives every refresh and a
// switch of view, so Enter and Delete act on the item the user selected; and a drop that places no
// icon at its drop point leaves no point behind for the next new icon of another window.
#include <chrono>
#include <functional>
#include <thread>

#include "icon_fixture.h"
#include "windows/item_window.h"

namespace {

using pallaster_test::IconTest;

class IconTrial : public IconTest {
 protected:
  void SetUp() override {
    IconTest::SetUp();
    StartIcons({{"A", {"a1", "a2", "a3"}}, {"B", {"b1", "b2", "b3"}}, {"C", {"c1"}}, {"E", {}}});
    a_ = Client("A");
    b_ = Client("B");
    c_ = Client("C");
    e_ = Client("E");
    const int32_t w = 3 * M().cellWidth + 5, h = 2 * M().cellHeight;
    PlaceClient(Frame("A"), 20, 450, w, h);
    PlaceClient(Frame("B"), 520, 450, w, h);
    PlaceClient(Frame("C"), 520, 150, w, h);
    PlaceClient(Frame("E"), 20, 150, w, h);
  }
  uint32_t GroupOf(const std::string& group) { return vantry::QueryWindowULong(Frame(group), vantry::QWL_USER); }
  std::string Current(vantry::Hwnd client) {
    const pallaster::ItemTable* t = Table(client);
    return t->current >= 0 && t->current < t->count ? t->Entry(t->current).title : "";
  }
  void Click(gpi::Point at) {
    Mouse(at, vantry::MouseAction::Move);
    Mouse(at, vantry::MouseAction::Down, 1);
    Mouse(at, vantry::MouseAction::Up, 1);
  }
  // The cell (column, row) of an item's icon in a window's grid.
  std::pair<int, int> Cell(vantry::Hwnd client, const std::string& title) {
    const gpi::Rect& r = Item(client, title).iconRect;
    return {r.xLeft / M().cellWidth, (Table(client)->iconTop - r.yBottom) / M().cellHeight};
  }
  vantry::Hwnd a_ = 0, b_ = 0, c_ = 0, e_ = 0;
};

// Each cause of a refresh, and a switch of view, after the user selected a3 with the mouse (or the
// keyboard): a3 stays selected and current, and the Delete key asks about a3.
TEST_F(IconTrial, TheSelectionAndTheCurrentItemSurviveRefreshesAndViewSwitches) {
  struct Case {
    std::string what;
    bool byKeyboard;                       // Right from a2 instead of a click on a3
    std::function<void()> act;   // what refreshes the window
    std::vector<std::string> shown;        // A's items afterwards
  } cases[] = {
      {"another process changes the group", false,
       [this] { ASSERT_TRUE(Service().AddProgram(Program("a4"), GroupOf("A"))); },
       {"a1", "a2", "a3", "a4"}},
      {"a program's properties change", true,
       [this] {
         const uint32_t h = Service().FindProgram(GroupOf("A"), "a1");
         ASSERT_TRUE(h);
         auto def = Service().Definition(h);
         ASSERT_TRUE(def);
         def->title = "a0";
         def->parameters = "-v";
         std::vector<uint8_t> b(programs::DetailsSize(*def));
         programs::WriteDetails(*def, b);
         ASSERT_TRUE(Service().ChangeProgram(h, b));
       },
       {"a0", "a2", "a3", "a4"}},
      {"a program is dropped into the window", false,
       [this] { DragIcon(IconAt(b_, "b1"), OnScreen(a_, {5, 5}), 1); },
       {"a0", "a2", "a3", "a4", "b1"}},
      {"the view goes from Icon to Name and a change follows", true,
       [this] {
         Command(a_, pallaster::kViewName);
         ASSERT_TRUE(Service().AddProgram(Program("a5"), GroupOf("A")));
       },
       {"a0", "a2", "a3", "a4", "b1", "a5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (Table(a_)->viewMode != pallaster::kViewIcon) Command(a_, pallaster::kViewIcon);
    // Something else selected first, so that a stale current item would show.
    Click(IconAt(a_, Shown(a_)[0]));
    if (c.byKeyboard) {
      Click(IconAt(a_, "a2"));
      Key(vantry::VK_RIGHT);
    } else {
      Click(IconAt(a_, "a3"));
    }
    ASSERT_EQ(Selected(a_), "a3");
    EXPECT_EQ(Current(a_), "a3");
    c.act();
    WaitShown(a_, c.shown);
    EXPECT_EQ(Selected(a_), "a3");
    EXPECT_EQ(Current(a_), "a3");
    // Delete asks about the selected item (the recorded box answers No).
    pallaster::ClearShownMessages();
    vantry::SetFocus(a_);
    Key(vantry::VK_DELETE);
    ASSERT_EQ(pallaster::ShownMessages().size(), 1u);
    EXPECT_EQ(pallaster::ShownMessages()[0].id, 206);
    EXPECT_EQ(pallaster::ShownMessages()[0].text, "Are you sure that you want to delete a3?");
  }
}

// A drop that does not place its icon at the drop point: the next program added to another window
// (C, not auto-arranged, with c1 in its first cell) takes the first free cell.
TEST_F(IconTrial, ADropThatPlacesNoIconAtItsPointLeavesNoPointBehind) {
  struct Case {
    std::string what;
    std::function<void()> drop;
    std::string added;  // the program then added to C
  } cases[] = {
      {"into an auto-arranged window",
       [this] {
         Command(a_, 404);
         ASSERT_TRUE(Table(a_)->flags & pallaster::kTableAutoArrange);
         DragIcon(IconAt(b_, "b1"), OnScreen(a_, {M().cellWidth + 30, 20}), 1);
         WaitShown(a_, {"a1", "a2", "a3", "b1"});
       },
       "c2"},
      {"into a window that had no items yet",
       [this] {
         DragIcon(IconAt(b_, "b2"), OnScreen(e_, {2 * M().cellWidth + 10, 15}), 1);
         WaitShown(e_, {"b2"});
       },
       "c3"},
      {"onto the group list window, which refuses programs",
       [this] {
         DragIcon(IconAt(b_, "b3"), OnScreen(pallaster::Starter().groupListClient, {5, 5}), 1);
       },
       "c4"},
  };
  int cell = 1;
  std::vector<std::string> inC = {"c1"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.drop();
    EXPECT_EQ(pallaster::PendingDropPoint(), pallaster::kNoDropPoint);
    ASSERT_TRUE(Service().AddProgram(Program(c.added), GroupOf("C")));
    inC.push_back(c.added);
    WaitShown(c_, inC);
    // Three cells to a row.
    EXPECT_EQ(Cell(c_, c.added), (std::pair<int, int>(cell % 3, cell / 3)));
    ++cell;
  }
  EXPECT_TRUE(pallaster::ShownMessages().empty());
}

}  // namespace
