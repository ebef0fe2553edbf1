// Tile, Cascade and Arrange icons on the real desktop: which windows move, where they go, and the
// failure notice.
#include "desktop/arrange.h"
#include "desktop_fixture.h"
#include "gpi/font.h"
#include "vantry/desktop.h"

namespace {

using desktop_test::DesktopTest;
using desktop_test::OtherProgram;
using pallaster::Starter;

constexpr uint32_t kSizable = vantry::FCF_TITLEBAR | vantry::FCF_SYSMENU | vantry::FCF_SIZEBORDER | vantry::FCF_MINMAX;
constexpr uint32_t kMovable = vantry::FCF_TITLEBAR | vantry::FCF_SYSMENU | vantry::FCF_DLGBORDER | vantry::FCF_MINMAX;
constexpr uint32_t kFixed = vantry::FCF_TITLEBAR | vantry::FCF_SYSMENU | vantry::FCF_DLGBORDER;

class Arranging : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    StartWithGroups({"A", "B"});
    a_ = GroupFrame("A");
    b_ = GroupFrame("B");
    ASSERT_TRUE(a_ && b_);
    // B above A.
    vantry::SetWindowPos(a_, vantry::kTop, 0, 0, 0, 0, vantry::SWP_ZORDER);
    vantry::SetWindowPos(b_, vantry::kTop, 0, 0, 0, 0, vantry::SWP_ZORDER);
  }

  // Minimizes a window and puts its icon at a place of no slot order.
  void MinimizeAt(vantry::Hwnd f, gpi::Point at) {
    vantry::SetWindowPos(f, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE);
    vantry::SetWindowPos(f, 0, at.x, at.y, 0, 0, vantry::SWP_MOVE);
  }
  // The visible, sizable frames of the desktop in z-order, tiled or cascaded as computed.
  std::vector<pallaster::ArrangeEntry> Expected(std::vector<vantry::Hwnd> frames, int kind) {
    std::vector<pallaster::ArrangeEntry> list;
    for (vantry::Hwnd f : frames) list.push_back({pallaster::kArrangeMoveAndSize, 0, 0, 0, 0, f, 0});
    if (kind == pallaster::kArrangeTile)
      pallaster::TileWindows(list, pallaster::ArrangeWorkArea(), Starter().borderWidth, Starter().borderHeight);
    else
      pallaster::CascadeWindows(list, pallaster::ArrangeWorkArea(), pallaster::QueryCascadeMetrics());
    return list;
  }
  static gpi::Rect RectOfEntry(const pallaster::ArrangeEntry& e) { return {e.x, e.y, e.x + e.cx, e.y + e.cy}; }

  vantry::Hwnd a_ = 0, b_ = 0;
};

TEST_F(Arranging, TheWorkAreaLeavesTheIconBand) {
  gpi::Ps ps = vantry::GetPS(vantry::kDesktop);
  const int32_t baseline = gpi::QueryFontMetrics(ps).maxBaselineExt;
  vantry::ReleasePS(ps);
  EXPECT_EQ(pallaster::ArrangeWorkArea(),
            (gpi::Rect{0, Starter().iconHeight + 2 * baseline + 6 * Starter().borderHeight, 1024, 768}));
}

TEST_F(Arranging, TileAndCascadeMoveTheFramesOfEveryProgramInZOrder) {
  for (const uint16_t command : {302, 301}) {
    const int kind = command == 302 ? pallaster::kArrangeTile : pallaster::kArrangeCascade;
    // Another program's window on top, then Pallaster's in the order they were activated.
    OtherProgram& other = StartOtherProgram(false);
    vantry::SetWindowPos(b_, vantry::kTop, 0, 0, 0, 0, vantry::SWP_ZORDER);
    vantry::SetWindowPos(Starter().groupListFrame, vantry::kTop, 0, 0, 0, 0, vantry::SWP_ZORDER);
    vantry::SetWindowPos(other.Frame(), vantry::kTop, 0, 0, 0, 0, vantry::SWP_ZORDER);
    Idle();
    const std::vector<vantry::Hwnd> order{other.Frame(), Starter().groupListFrame, b_, a_};
    Command(command);
    Idle();
    const auto expected = Expected(order, kind);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(RectOf(order[i]), RectOfEntry(expected[i])) << command << " " << i;
    // The styles the move added are gone again.
    for (vantry::Hwnd f : order) EXPECT_EQ(vantry::QueryWindowStyle(f) & 0x0230u, 0u) << command;
    others_.clear();
  }
  EXPECT_TRUE(vantry::QueryAlarms().empty());
  Shot("cascade");
}

TEST_F(Arranging, MaximizedHiddenAndFixedWindowsStayWhileMovableOnesOnlyMove) {
  for (vantry::Hwnd f : {a_, b_, Starter().groupListFrame})
    vantry::SetWindowPos(f, vantry::kTop, 0, 0, 0, 0, vantry::SWP_ZORDER);
  // In z-order: movable, fixed, hidden, maximized, the group list window, B, A.
  const vantry::Hwnd maximized = MakeFrame(kSizable, {10, 10, 200, 200}, "Maximized");
  vantry::SetWindowPos(maximized, 0, 0, 0, 0, 0, vantry::SWP_MAXIMIZE);
  const vantry::Hwnd hidden = MakeFrame(kSizable, {20, 20, 220, 220}, "Hidden");
  vantry::ShowWindow(hidden, false);
  const vantry::Hwnd fixed = MakeFrame(kFixed, {30, 300, 230, 400}, "Fixed");
  const vantry::Hwnd movable = MakeFrame(kMovable, {40, 400, 340, 500}, "Movable");
  Idle();
  const gpi::Rect before[] = {RectOf(maximized), RectOf(hidden), RectOf(fixed), RectOf(movable)};

  Command(302);
  Idle();
  EXPECT_EQ(RectOf(maximized), before[0]);
  EXPECT_TRUE(vantry::QueryWindowStyle(maximized) & vantry::WS_MAXIMIZED);
  EXPECT_EQ(RectOf(hidden), before[1]);
  EXPECT_EQ(RectOf(fixed), before[2]);
  EXPECT_EQ(RectOf(movable), before[3]);  // tiling sizes; a window it cannot size keeps its place

  Command(301);
  Idle();
  EXPECT_EQ(RectOf(maximized), before[0]);
  EXPECT_EQ(RectOf(hidden), before[1]);
  EXPECT_EQ(RectOf(fixed), before[2]);
  // The movable window (top-most, so lowest in the stack) keeps its size; its top meets its slot's,
  // one step on from the group list window's: the fixed one between them takes no step.
  const gpi::Rect m = RectOf(movable);
  EXPECT_EQ(m.Width(), 300);
  EXPECT_EQ(m.Height(), 100);
  const gpi::Rect groupList = RectOf(Starter().groupListFrame);
  const pallaster::CascadeMetrics cm = pallaster::QueryCascadeMetrics();
  const int32_t dx = cm.sizeBorderWidth + cm.minMaxButtonWidth / 2 - 1;
  const int32_t dy = cm.titleBarHeight + cm.sizeBorderHeight - cm.borderHeight;
  EXPECT_EQ(m.xLeft, groupList.xLeft + dx);
  EXPECT_EQ(m.yTop, groupList.yTop - dy);
}

TEST_F(Arranging, EveryCommandLinesTheIconsUpAndArrangeIconsMovesNoNormalWindow) {
  const int32_t mw = vantry::QuerySysValue(vantry::SysValue::MinimizedWidth);
  for (const uint16_t command : {303, 302, 301}) {
    std::vector<vantry::Hwnd> icons;
    for (gpi::Point at : {gpi::Point{4 * mw, 0}, gpi::Point{7 * mw, 0}, gpi::Point{2 * mw, 200}}) {
      icons.push_back(MakeFrame(kSizable, {100, 400, 300, 600}, "Icon"));
      MinimizeAt(icons.back(), at);
    }
    Idle();
    const gpi::Rect a = RectOf(a_), list = RectOf(Starter().groupListFrame);
    Command(command);
    Idle();
    // The bottom-most icon first (the one made first): each takes the first free slot from the left.
    for (size_t i = 0; i < icons.size(); ++i) {
      EXPECT_TRUE(vantry::QueryWindowStyle(icons[i]) & vantry::WS_MINIMIZED);
      EXPECT_EQ(RectOf(icons[i]).yBottom, 0) << command << " " << i;
      EXPECT_EQ(RectOf(icons[i]).xLeft, static_cast<int32_t>(i) * mw) << command << " " << i;
    }
    if (command == 303) {
      EXPECT_EQ(RectOf(a_), a);
      EXPECT_EQ(RectOf(Starter().groupListFrame), list);
    }
    for (vantry::Hwnd f : icons) vantry::DestroyWindow(f);
  }
}

TEST_F(Arranging, AMinimizedGroupListWindowIsNeitherMovedNorMinimizedAgain) {
  const vantry::Hwnd list = Starter().groupListFrame;
  vantry::SetWindowPos(list, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE);
  Idle();
  const gpi::Rect icon = RectOf(list);
  ASSERT_GT(icon.xLeft, 0);  // in the lower right corner
  // The minimized window still takes Tile and Cascade.
  for (const uint16_t command : {302, 301, 303}) {
    Command(command);
    Idle();
    EXPECT_EQ(RectOf(list), icon) << command;
    EXPECT_TRUE(vantry::QueryWindowStyle(list) & vantry::WS_MINIMIZED);
  }
  EXPECT_EQ(RectOf(b_), RectOfEntry(Expected({b_, a_}, pallaster::kArrangeCascade)[0]));
}

TEST_F(Arranging, MinimizeOnUseTakesTheGroupListWindowOutOfTheWay) {
  pallaster::TableOfClient(Starter().groupListClient)->flags |= pallaster::kTableMinimizeOnUse;
  Command(302);
  Idle();
  const vantry::Hwnd list = Starter().groupListFrame;
  EXPECT_TRUE(vantry::QueryWindowStyle(list) & vantry::WS_MINIMIZED);
  EXPECT_EQ(RectOf(list).yBottom, 0);
  EXPECT_EQ(RectOf(list).xRight, 1024 - 1024 % vantry::QuerySysValue(vantry::SysValue::MinimizedWidth));
  EXPECT_EQ(vantry::QueryChildren(vantry::kDesktop).back(), list);
  EXPECT_NE(vantry::QueryActiveWindow(), list);
  // The two group windows fill the work area.
  const auto expected = Expected({b_, a_}, pallaster::kArrangeTile);
  EXPECT_EQ(RectOf(b_), RectOfEntry(expected[0]));
  EXPECT_EQ(RectOf(a_), RectOfEntry(expected[1]));
}

TEST_F(Arranging, AScreenTooSmallGivesTheFailureNoticeAndMovesNothing) {
  struct Case {
    vantry::Size screen;
    uint16_t command;
  } cases[] = {
      {{1024, 60}, 302},   // the icon band takes it all
      {{1024, 60}, 301},
      {{1024, 100}, 301},  // room for windows, not for one cascade step
  };
  for (const Case& c : cases) {
    vantry::ResizeScreen(c.screen);
    const vantry::Hwnd icon = MakeFrame(kSizable, {10, 10, 100, 100}, "Icon");
    MinimizeAt(icon, {300, 0});
    Idle();
    const gpi::Rect a = RectOf(a_), b = RectOf(b_), i = RectOf(icon);
    const size_t alarms = vantry::QueryAlarms().size();
    Command(c.command);
    Idle();
    ASSERT_EQ(vantry::QueryAlarms().size(), alarms + 1) << c.screen.cy << " " << c.command;
    EXPECT_EQ(vantry::QueryAlarms().back().hwnd, Starter().groupListFrame);
    EXPECT_EQ(RectOf(a_), a);
    EXPECT_EQ(RectOf(b_), b);
    EXPECT_EQ(RectOf(icon), i);
    vantry::DestroyWindow(icon);
  }
  vantry::ResizeScreen({1024, 768});
  Command(302);
  EXPECT_EQ(vantry::QueryAlarms().size(), 3u);  // a screen with room tiles without a notice
}

TEST_F(Arranging, WithoutMemoryForTheWindowListNothingHappens) {
  const gpi::Rect a = RectOf(a_), b = RectOf(b_);
  vantry::Heap& scratch = *Starter().scratchHeap;
  scratch.SetLimit(scratch.Used());
  for (const uint16_t command : {302, 301, 303}) {
    Command(command);
    Idle();
    EXPECT_EQ(RectOf(a_), a) << command;
    EXPECT_EQ(RectOf(b_), b) << command;
  }
  EXPECT_TRUE(vantry::QueryAlarms().empty());
  scratch.SetLimit(SIZE_MAX);
}

}  // namespace
