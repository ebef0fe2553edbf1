// Item windows: their size and placement, closing a group window, the program list's notices, and
// the order of programs within a group.
#include <algorithm>
#include <string>
#include <vector>

#include "model/order.h"
#include "model/programlist.h"
#include "model/settings.h"
#include "starter_fixture.h"
#include "vantry/tasklist.h"
#include "windows/item_window.h"

namespace {

using pallaster::Starter;
using pallaster_test::StarterTest;

class Windows : public StarterTest {
 protected:
  // Restarts the engine on a screen of another size (before start-up).
  void UseScreen(int32_t width, int32_t height) {
    vantry::StopEngine();
    host_ = std::make_unique<host::HeadlessHost>(vantry::Size{width, height});
    ASSERT_TRUE(vantry::StartEngine(*host_));
  }
  vantry::Hwnd WindowOf(std::string_view group) {
    const int i = pallaster::FindItemByHandle(*GroupList(), Service().FindGroup(group));
    return i >= 0 ? GroupList()->Entry(i).window : 0;
  }
  std::vector<std::string> Titles(vantry::Hwnd frame) {
    std::vector<std::string> out;
    const pallaster::ItemTable* t = pallaster::TableOfFrame(frame);
    for (int i = 0; t && i < t->count; ++i) out.emplace_back(t->Entry(i).title);
    return out;
  }
  static vantry::Swp Pos(vantry::Hwnd frame) {
    vantry::Swp swp;
    EXPECT_TRUE(vantry::QueryWindowPos(frame, swp));
    return swp;
  }
};

// The frame height for a client of six Name rows, as computed before the two-thirds rule.
int32_t SixRowFrameHeight(vantry::Hwnd frame, int32_t width) {
  const auto& sc = Starter();
  const int32_t r = sc.iconHeight + 2 * sc.borderHeight;
  gpi::Rect fr{0, 0, width, 6 * r + 4 * sc.borderHeight};
  vantry::CalcFrameRect(frame, fr, true);
  return fr.yTop;
}

TEST_F(Windows, ALongTitleListAndASmallScreenKeepTheWindowWithinTwoThirds) {
  // Screens low enough that six rows exceed two thirds of them: one whose limit is a whole number
  // of rows and one whose limit is not. The row height is known only once the engine runs, so the
  // heights are found by trying.
  struct Case {
    bool limitIsWholeRows;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.limitIsWholeRows);
    int32_t screenH = 0;
    {
      // The row height R does not depend on the screen; take it from a first start.
      UseScreen(600, 768);
      WithService([](programs::ProgramListService& s) {
        if (!s.FindGroup("Wide")) {
          ASSERT_TRUE(s.CreateGroup("Wide", programs::kFlagOpenAtStartup));
        }
      });
      ASSERT_TRUE(Start());
      const auto& sc = Starter();
      const int32_t r = sc.iconHeight + 2 * sc.borderHeight;
      const int32_t sixRows = SixRowFrameHeight(WindowOf("Wide"), 100);
      for (int32_t h = sixRows * 3 / 2 - 1; h > 3 * r && !screenH; --h)
        if (((2 * h / 3) % r == 0) == c.limitIsWholeRows && 2 * h / 3 < sixRows) screenH = h;
      pallaster::ExitSequence();
    }
    ASSERT_GT(screenH, 0);
    UseScreen(600, screenH);
    WithService([](programs::ProgramListService& s) {
      const auto g = s.FindGroup("Wide");
      if (!s.FindProgram(g, std::string(60, 'W'))) {
        ASSERT_TRUE(s.AddProgram(Program(std::string(60, 'W')), g));
      }
    });
    ASSERT_TRUE(Start());
    const auto& sc = Starter();
    const int32_t r = sc.iconHeight + 2 * sc.borderHeight;
    const vantry::Hwnd frame = WindowOf("Wide");
    ASSERT_TRUE(frame);
    const vantry::Swp swp = Pos(frame);
    gpi::Rect widest{0, 0, 2 * 600 / 3, 10};
    vantry::CalcFrameRect(frame, widest, true);
    EXPECT_EQ(swp.cx, widest.xRight) << "the title list is wider than two thirds of the screen";
    const int32_t limit = 2 * screenH / 3;
    EXPECT_EQ(swp.cy, c.limitIsWholeRows ? limit : limit + r - limit % r + 4 * sc.borderHeight);
    pallaster::ExitSequence();
  }
}

TEST_F(Windows, ASavedMinimizedPositionMinimizesAGroupWindowButLeavesTheGroupListHidden) {
  profile::WindowPos pos;
  pos.flags = profile::WindowPos::kFlagSize | profile::WindowPos::kFlagMove | profile::WindowPos::kFlagMinimized;
  pos.x = 100, pos.y = 120, pos.cx = 300, pos.cy = 200, pos.xIcon = 40, pos.yIcon = 10;
  uint8_t bytes[profile::WindowPos::kSize];
  ASSERT_TRUE(profile::WriteWindowPos(pos, bytes));
  WithService([&](programs::ProgramListService& s) {
    ASSERT_TRUE(s.CreateGroup("Work", programs::kFlagOpenAtStartup));
    auto opened = profile::ProfileStore::Open(profilePath_);
    ASSERT_TRUE(opened.store->WriteBinary("Work", "WindowPos", bytes));
  });
  ASSERT_TRUE(Start());
  const vantry::Hwnd work = WindowOf("Work");
  ASSERT_TRUE(work);
  EXPECT_TRUE(vantry::QueryWindowStyle(work) & vantry::WS_MINIMIZED);
  EXPECT_TRUE(vantry::IsWindowVisible(work));
  EXPECT_EQ(vantry::QueryWindowUShort(work, vantry::QWS_XMINIMIZE), 40);
  EXPECT_EQ(vantry::QueryWindowUShort(work, vantry::QWS_YMINIMIZE), 10);

  // The same record applied to the group list window leaves it hidden: start-up shows it last.
  const vantry::Hwnd list = Starter().groupListFrame;
  vantry::ShowWindow(list, false);
  ASSERT_TRUE(Starter().profile->WriteBinary("VY_ProgramStarter", "WindowPos", bytes));
  pallaster::ApplySavedWindowPos(list, Starter().caption.c_str(), 0, 0, 200, 200,
                                 vantry::SWP_SIZE | vantry::SWP_MOVE | vantry::SWP_SHOW | vantry::SWP_ACTIVATE);
  EXPECT_FALSE(vantry::IsWindowVisible(list));
  EXPECT_TRUE(vantry::QueryWindowStyle(list) & vantry::WS_MINIMIZED);
}

// What the save request stores from a window must bring the window back to the same place at the
// next start, normal and minimized.
TEST_F(Windows, AWindowPlaceSavedFromTheWindowComesBackAtTheNextStart) {
  WithService([](programs::ProgramListService& s) { ASSERT_TRUE(s.CreateGroup("Work", programs::kFlagOpenAtStartup)); });
  struct Case {
    bool minimized;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.minimized);
    ASSERT_TRUE(Start());
    vantry::Hwnd work = WindowOf("Work");
    ASSERT_TRUE(work);
    vantry::SetWindowPos(work, 0, 40, 50, 300, 200, vantry::SWP_MOVE | vantry::SWP_SIZE | vantry::SWP_RESTORE);
    if (c.minimized) vantry::SetWindowPos(work, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE);
    vantry::SendMsg(work, vantry::VM_SAVEAPPLICATION, 0, 0);
    pallaster::ExitSequence();

    ASSERT_TRUE(Start());
    work = WindowOf("Work");
    ASSERT_TRUE(work);
    EXPECT_EQ((vantry::QueryWindowStyle(work) & vantry::WS_MINIMIZED) != 0, c.minimized);
    if (c.minimized) vantry::SetWindowPos(work, 0, 0, 0, 0, 0, vantry::SWP_RESTORE);
    const vantry::Swp swp = Pos(work);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.y, 50);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    pallaster::ExitSequence();
  }
}

TEST_F(Windows, ClosingAGroupWindowForgetsItAndBringsBackAGroupListMinimizedOnUse) {
  WithService([](programs::ProgramListService& s) {
    ASSERT_TRUE(s.CreateGroup("Work", programs::kFlagOpenAtStartup));
    ASSERT_TRUE(s.CreateGroup("Games", programs::kFlagOpenAtStartup));
  });
  ASSERT_TRUE(Start());
  Idle();
  const vantry::Hwnd list = Starter().groupListFrame;
  struct Case {
    const char* group;
    bool minimizeOnUse;
    bool listComesBack;
  };
  for (const Case c : {Case{"Games", false, false}, Case{"Work", true, true}}) {
    SCOPED_TRACE(c.group);
    pallaster::ItemTable* groups = GroupList();
    if (c.minimizeOnUse) groups->flags |= pallaster::kTableMinimizeOnUse;
    else groups->flags &= static_cast<uint16_t>(~pallaster::kTableMinimizeOnUse);
    vantry::SetWindowPos(list, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE);
    const vantry::Hwnd frame = WindowOf(c.group);
    ASSERT_TRUE(frame);
    vantry::SendMsg(frame, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE, 0);
    Idle();
    EXPECT_FALSE(vantry::IsWindow(frame));
    EXPECT_EQ(WindowOf(c.group), 0u);
    EXPECT_EQ((vantry::QueryWindowStyle(list) & vantry::WS_MINIMIZED) == 0, c.listComesBack);
    if (c.listComesBack) {
      EXPECT_EQ(vantry::QueryActiveWindow(), list);
    }
  }
  // The group list frame is not closed by its own Close.
  vantry::SendMsg(list, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE, 0);
  Idle();
  EXPECT_TRUE(vantry::IsWindow(list));
}

TEST_F(Windows, NoticesForClosedGroupsAndWholeListNoticesAtGroupWindowsChangeNothing) {
  WithService([](programs::ProgramListService& s) {
    ASSERT_TRUE(s.CreateGroup("Work", programs::kFlagOpenAtStartup));
    ASSERT_TRUE(s.CreateGroup("Closed", 0));
  });
  ASSERT_TRUE(Start());
  Idle();
  const vantry::Hwnd work = WindowOf("Work");
  ASSERT_TRUE(work);
  const uint32_t closed = Service().FindGroup("Closed");
  const int groupsBefore = GroupList()->count;
  for (uint32_t code = 1; code <= 3; ++code)
    vantry::SendMsg(Starter().groupListClient, pallaster::PM_PROGRAMLISTCHANGE, code, closed);
  vantry::SendMsg(vantry::FrameControl(work, vantry::FID_CLIENT), pallaster::PM_WHOLELISTCHANGED, 0, 0);
  Idle();
  EXPECT_EQ(WindowOf("Closed"), 0u);
  EXPECT_EQ(WindowOf("Work"), work);
  EXPECT_EQ(GroupList()->count, groupsBefore);

  // At the group list window the whole-list notice closes every group window and opens the
  // start-up groups again, as new windows.
  vantry::SendMsg(Starter().groupListClient, pallaster::PM_WHOLELISTCHANGED, 0, 0);
  Idle();
  EXPECT_FALSE(vantry::IsWindow(work));
  const vantry::Hwnd again = WindowOf("Work");
  EXPECT_TRUE(again && vantry::IsWindow(again));
  EXPECT_EQ(WindowOf("Closed"), 0u);
}

TEST_F(Windows, MoveItemRewritesTheGroupsOrderOnlyWhereTheProgramMoves) {
  WithService([](programs::ProgramListService& s) {
    const auto g = s.CreateGroup("Work", programs::kFlagOpenAtStartup).ValueOr(0);
    for (const char* t : {"One", "Two", "Three"}) ASSERT_TRUE(s.AddProgram(Program(t), g));
  });
  ASSERT_TRUE(Start());
  Idle();
  const vantry::Hwnd frame = WindowOf("Work");
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  struct Case {
    int from, to;
    std::vector<std::string> order;
  };
  // Each case starts from the order the previous one left.
  const std::vector<Case> cases = {
      {0, 0, {"One", "Two", "Three"}},   // onto itself
      {0, 1, {"One", "Two", "Three"}},   // onto the program right after it
      {0, -1, {"One", "Two", "Three"}},  // no valid place
      {0, 2, {"Two", "One", "Three"}},   // the first of three before the third
      {0, 3, {"One", "Three", "Two"}},   // after the last one: to the end
      {2, 0, {"Two", "One", "Three"}},   // the last one to the front
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    pallaster::ItemTable* t = pallaster::TableOfFrame(frame);
    ASSERT_TRUE(t);
    pallaster::MoveItem(client, t, t->Entry(c.from).handle, c.from, c.to, 1);
    Idle();
    EXPECT_EQ(Titles(frame), c.order);
  }
  // The stored order is what a fresh look at the group sees.
  pallaster::ItemRefresh(frame, Service().FindGroup("Work"), 0, 0);
  EXPECT_EQ(Titles(frame), (std::vector<std::string>{"Two", "One", "Three"}));
}

}  // namespace
