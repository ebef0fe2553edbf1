// Dragging icons: within a window, between group windows (move, or copy with Alt), the drops that
// are refused, and Esc, which leaves the screen as it was.
#include "icon_fixture.h"

namespace {

using pallaster_test::IconTest;

class IconDrags : public IconTest {
 protected:
  void SetUp() override {
    IconTest::SetUp();
    StartIcons({{"A", {"a1", "a2", "a3"}}, {"B", {"b1"}}, {"C", {"c1"}, pallaster::kViewText}},
               pallaster::kViewIcon);
    a_ = Client("A");
    b_ = Client("B");
    c_ = Client("C");
    const int32_t w = 3 * M().cellWidth + 5, h = 2 * M().cellHeight;
    PlaceClient(Frame("A"), 20, 450, w, h);
    PlaceClient(Frame("B"), 520, 450, w, h);
    PlaceClient(Frame("C"), 520, 150, w, h);
    PlaceClient(Starter().groupListFrame, 20, 150, w, h);
  }
  // A point of a window's client on the screen.
  gpi::Point In(vantry::Hwnd client, int32_t x, int32_t y) { return OnScreen(client, {x, y}); }
  // Where the icon's lower-left corner lands for a drag that took hold of it at `from`.
  gpi::Point Corner(vantry::Hwnd source, const std::string& title, gpi::Point from, gpi::Point to, vantry::Hwnd target) {
    const gpi::Rect r = Item(source, title).iconRect;
    const gpi::Point grab = vantry::MapPoint(vantry::kDesktop, source, from);
    return vantry::MapPoint(vantry::kDesktop, target, {to.x - (grab.x - r.xLeft), to.y - (grab.y - r.yBottom)});
  }
  std::vector<uint32_t> Screen() {
    const auto px = vantry::ScreenSurface().Pixels();
    return {px.begin(), px.end()};
  }
  vantry::Hwnd a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(IconDrags, AnIconDraggedWithinItsWindowMovesThereAndStaysInItsGroup) {
  const gpi::Point from = IconAt(a_, "a2");
  const gpi::Point to = In(a_, 2 * M().cellWidth + 20, 20);
  const gpi::Point corner = Corner(a_, "a2", from, to, a_);
  DragIcon(from, to, 1);
  const gpi::Rect& r = Item(a_, "a2").iconRect;
  EXPECT_EQ((gpi::Point{r.xLeft, r.yBottom}), corner);
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(Selected(a_), "a2");
  EXPECT_EQ(pallaster::PendingDropPoint(), pallaster::kNoDropPoint);
  EXPECT_EQ(vantry::QueryCapture(), 0u);
  EXPECT_TRUE(vantry::QueryPointerShown());
}

struct KeyCase {
  const char* title;
  bool alt, ctrl;
  bool moves;
};

TEST_F(IconDrags, NoKeyMovesAltCopiesAndAltWithCtrlMovesBetweenGroups) {
  const KeyCase cases[] = {{"a1", false, false, true}, {"a2", true, false, false}, {"a3", true, true, true}};
  std::vector<std::string> inA = {"a1", "a2", "a3"}, inB = {"b1"};
  int n = 0;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.title);
    const gpi::Point from = IconAt(a_, c.title);
    const gpi::Point to = In(b_, 20 + 40 * n++, 30);
    const gpi::Point corner = Corner(a_, c.title, from, to, b_);
    DragIcon(from, to, 1, [&] {
      if (c.alt) vantry::InjectKey(vantry::VK_ALT, 0, 0, false);
      if (c.ctrl) vantry::InjectKey(vantry::VK_CTRL, 0, 0, false);
    });
    if (c.ctrl) vantry::InjectKey(vantry::VK_CTRL, 0, 0, true);
    if (c.alt) vantry::InjectKey(vantry::VK_ALT, 0, 0, true);
    Idle();
    // A lone Alt going up brings the menu bar into menu mode; a click elsewhere ends it.
    Mouse(In(b_, 2, 2), vantry::MouseAction::Move);
    Mouse(In(b_, 2, 2), vantry::MouseAction::Down, 1);
    Mouse(In(b_, 2, 2), vantry::MouseAction::Up, 1);
    if (c.moves) inA.erase(std::find(inA.begin(), inA.end(), c.title));
    inB.push_back(c.title);
    WaitShown(b_, inB);
    WaitShown(a_, inA);
    EXPECT_EQ(Stored("A"), inA);
    EXPECT_EQ(Stored("B"), inB);
    // The new item shows where it was dropped.
    const gpi::Rect& r = Item(b_, c.title).iconRect;
    EXPECT_EQ((gpi::Point{r.xLeft, r.yBottom}), corner);
    EXPECT_EQ(pallaster::PendingDropPoint(), pallaster::kNoDropPoint);
  }
  EXPECT_TRUE(pallaster::ShownMessages().empty());
}

TEST_F(IconDrags, AGroupOntoAGroupWindowAndAnythingOntoAListViewAreRefused) {
  const vantry::Hwnd list = Starter().groupListClient;
  ASSERT_EQ(Table(list)->viewMode, pallaster::kViewIcon);
  DragIcon(IconAt(list, "A"), In(b_, 40, 30), 1);
  DragIcon(IconAt(a_, "a1"), In(c_, 40, 30), 1);
  DragIcon(IconAt(a_, "a2"), In(list, 5, 5), 2);
  Idle();
  EXPECT_EQ(Stored("A"), (std::vector<std::string>{"a1", "a2", "a3"}));
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(Stored("C"), (std::vector<std::string>{"c1"}));
  EXPECT_EQ(Shown(b_), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(pallaster::PendingDropPoint(), pallaster::kNoDropPoint);
  EXPECT_EQ(vantry::QueryPointer(), Starter().arrowPointer);
}

TEST_F(IconDrags, EscEndsTheDragAndLeavesTheScreenAsItWas) {
  Idle();
  const std::vector<uint32_t> before = Screen();
  const gpi::Rect where = Item(a_, "a2").iconRect;
  // Button 2 does not select, so nothing on the screen has reason to change.
  DragIcon(IconAt(a_, "a2"), In(b_, 40, 30), 2, [&] {
    vantry::InjectMouse(In(b_, 30, 30), vantry::MouseAction::Move);
    vantry::InjectKey(vantry::VK_ESC, 0, 0, false);
    vantry::InjectKey(vantry::VK_ESC, 0, 0, true);
  });
  Idle();
  EXPECT_TRUE(Screen() == before);
  EXPECT_EQ(Item(a_, "a2").iconRect, where);
  EXPECT_EQ(Stored("B"), (std::vector<std::string>{"b1"}));
  EXPECT_EQ(pallaster::PendingDropPoint(), pallaster::kNoDropPoint);
  // A later new program goes to a free cell, not to a place the drag left behind.
  ASSERT_TRUE(Service().AddProgram(Program("b2"), vantry::QueryWindowULong(Frame("B"), vantry::QWL_USER)));
  WaitShown(b_, {"b1", "b2"});
  EXPECT_EQ(Item(b_, "b2").iconRect.yBottom, Item(b_, "b1").iconRect.yBottom);
}

TEST_F(IconDrags, APressWhoseReleaseWentElsewhereStartsNoDragLater) {
  const gpi::Rect where = Item(a_, "a2").iconRect;
  const gpi::Point from = IconAt(a_, "a2");
  vantry::InjectMouse(from, vantry::MouseAction::Move);
  vantry::InjectMouse(from, vantry::MouseAction::Down, 1);
  Idle();
  ASSERT_EQ(vantry::QueryCapture(), a_);
  // A box that came up meanwhile took the capture, and the release with it.
  vantry::SetCapture(0);
  vantry::InjectMouse(In(b_, 30, 30), vantry::MouseAction::Up, 1);
  Idle();
  // Passing over the window again is no drag: no loop waits for a release that will not come, and
  // the next release over the window moves nothing.
  vantry::InjectMouse({from.x + 20, from.y + 10}, vantry::MouseAction::Move);
  vantry::InjectMouse({from.x + 40, from.y + 10}, vantry::MouseAction::Move);
  vantry::InjectMouse({from.x + 40, from.y + 10}, vantry::MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(Item(a_, "a2").iconRect, where);
  EXPECT_EQ(vantry::QueryCapture(), 0u);
  // A press after it drags as always (another icon's: the same place again would be a double click).
  const gpi::Point other = IconAt(a_, "a3");
  const gpi::Point to = In(a_, 2 * M().cellWidth + 20, 20);
  const gpi::Point corner = Corner(a_, "a3", other, to, a_);
  DragIcon(other, to, 1);
  EXPECT_EQ((gpi::Point{Item(a_, "a3").iconRect.xLeft, Item(a_, "a3").iconRect.yBottom}), corner);
}

}  // namespace
