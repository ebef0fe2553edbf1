/*
 * Tests the life of windows, the data stored with them, subclassing, finding windows by point and
 * minimizing. Most checks call the engine and look straight at what it returns or at its queries,
 * with no message loop in between. The creation test reads the event log instead, since it is
 * about the order of messages. The subclassing procedures reach the one they replaced through
 * globals that the test fills in.
 */
#include "engine_fixture.h"

using namespace vantry;
using namespace vantry_test;

namespace {

// Drops handles and parameters, so a test can compare the bare order of messages.
std::vector<Msg> Msgs(const std::vector<Event>& log) {
  std::vector<Msg> out;
  for (auto& e : log) out.push_back(e.msg);
  return out;
}

TEST_F(EngineTest, CreateSendsCreateSizeShowAndDestroyReachesParentBeforeChildren) {
  Hwnd parent = Make(kDesktop, 10, 10, 200, 100);
  ASSERT_NE(parent, 0u);
  auto log = TakeLog();
  EXPECT_EQ(Msgs(log), (std::vector<Msg>{VM_CREATE, VM_SIZE, VM_SHOW}));
  EXPECT_EQ(log[1].mp2, MakeParam(200, 100));

  Hwnd child = Make(parent, 5, 5, 50, 50);
  // Discards the child's creation messages; the next log then starts with the destruction.
  TakeLog();
  ASSERT_TRUE(DestroyWindow(parent));
  log = TakeLog();
  std::vector<Event> destroys;
  for (auto& e : log)
    if (e.msg == VM_DESTROY) destroys.push_back(e);
  ASSERT_EQ(destroys.size(), 2u);
  EXPECT_EQ(destroys[0].hwnd, parent);
  EXPECT_EQ(destroys[1].hwnd, child);
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  // Handles are never reused.
  Hwnd again = Make(kDesktop, 0, 0, 10, 10);
  EXPECT_NE(again, parent);
  EXPECT_NE(again, child);
}

// A nonzero answer to VM_CREATE refuses the window, and the caller gets handle 0.
MResult RefuseCreate(Hwnd h, Msg m, MParam a, MParam b) { return m == VM_CREATE ? 1 : DefWindowProc(h, m, a, b); }

TEST_F(EngineTest, ACreateThatRefusesLeavesNoWindow) {
  ASSERT_TRUE(RegisterClass(hab_, "Refuse", RefuseCreate, 0, 0));
  EXPECT_EQ(Make(kDesktop, 0, 0, 10, 10, true, 0, "Refuse"), 0u);
  EXPECT_TRUE(QueryChildren(kDesktop).empty());
  EXPECT_EQ(Make(kDesktop, 0, 0, 10, 10, true, 0, "NoSuchClass"), 0u);
}

TEST_F(EngineTest, WindowWordsAndIdentifiers) {
  Hwnd w = Make(kDesktop, 0, 0, 10, 10, true, 77);
  EXPECT_TRUE(SetWindowULong(w, QWL_USER, 0xDEADBEEF));
  EXPECT_EQ(QueryWindowULong(w, QWL_USER), 0xDEADBEEFu);
  // A long takes four bytes, so at offset 4 it ends exactly at 8. The one at offset 6 below would
  // end at 10 and is refused.
  EXPECT_TRUE(SetWindowULong(w, 4, 1234));  // class data: 8 bytes
  EXPECT_EQ(QueryWindowULong(w, 4), 1234u);
  EXPECT_FALSE(SetWindowULong(w, 6, 1));  // would run past the data
  EXPECT_EQ(QueryWindowUShort(w, QWS_XMINIMIZE), 0xFFFFu);
  EXPECT_EQ(WindowFromID(kDesktop, 77), w);
  EXPECT_TRUE(SetWindowText(w, "Hello"));
  EXPECT_EQ(QueryWindowText(w), "Hello");
}

MResult ProcA(Hwnd, Msg m, MParam, MParam) { return m == kMsgUser ? 1 : 0; }
// ProcB calls through this pointer, so the test must store the previous procedure here before it
// sends w a message.
WindowProc gPrevB = nullptr;
MResult ProcB(Hwnd h, Msg m, MParam a, MParam b) { return m == kMsgUser ? 10 + gPrevB(h, m, a, b) : gPrevB(h, m, a, b); }
WindowProc gPrevC = nullptr;
MResult ProcC(Hwnd h, Msg m, MParam a, MParam b) { return m == kMsgUser ? 100 + gPrevC(h, m, a, b) : gPrevC(h, m, a, b); }

TEST_F(EngineTest, SubclassingChainsThroughThePreviousProcedures) {
  ASSERT_TRUE(RegisterClass(hab_, "A", ProcA, 0, 0));
  Hwnd w = Make(kDesktop, 0, 0, 10, 10, true, 0, "A");
  gPrevB = SubclassWindow(w, ProcB);
  EXPECT_EQ(gPrevB, &ProcA);
  gPrevC = SubclassWindow(w, ProcC);
  EXPECT_EQ(gPrevC, &ProcB);
  // The newest procedure runs first and adds to what the older ones return: 100 + (10 + 1) = 111.
  EXPECT_EQ(SendMsg(w, kMsgUser), 111u);
  EXPECT_EQ(SubclassWindow(0xFFFFFF, ProcA), nullptr);
}

TEST_F(EngineTest, WindowFromPointFindsTheDeepestVisibleWindow) {
  Hwnd bottom = Make(kDesktop, 0, 0, 300, 300);
  Hwnd top = Make(kDesktop, 100, 100, 300, 300);  // created later: above
  Hwnd child = Make(top, 10, 10, 50, 50);
  // Created last and covering all the test points, it would win every case if hidden windows were
  // not passed over.
  Hwnd hidden = Make(kDesktop, 0, 0, 640, 480, false);
  (void)hidden;
  // The child spans 110 to 160 on the desktop, its own 10 added to top's 100, so (115, 115) hits
  // it. At (250, 250) bottom and top overlap and the later one wins.
  struct Case {
    Point p;
    Hwnd expect;
  } cases[] = {
      {{50, 50}, bottom},  {{250, 250}, top},   {{115, 115}, child},
      {{350, 350}, top},   {{500, 50}, kDesktop},
  };
  for (auto& c : cases) EXPECT_EQ(WindowFromPoint(kDesktop, c.p), c.expect) << c.p.x << "," << c.p.y;
  // With false the search stops at the desktop's own children and does not go down into top.
  EXPECT_EQ(WindowFromPoint(kDesktop, {115, 115}, false), top);
  // Only the order is changed: without flags for moving or sizing, the zeros are ignored.
  SetWindowPos(bottom, kTop, 0, 0, 0, 0, SWP_ZORDER);
  EXPECT_EQ(WindowFromPoint(kDesktop, {250, 250}), bottom);
  ShowWindow(bottom, false);
  EXPECT_EQ(WindowFromPoint(kDesktop, {250, 250}), top);
  // Adds each origin on the way up: 1 + 10 + 100 = 111 and 2 + 10 + 100 = 112.
  EXPECT_EQ(MapPoint(child, kDesktop, {1, 2}), (Point{111, 112}));
}

TEST_F(EngineTest, MinimizeAndRestoreKeepTheRestorePosition) {
  Hwnd w = Make(kDesktop, 40, 50, 200, 100);
  // Sets where the minimized window goes, in place of the 0xFFFF that a new window holds.
  SetWindowUShort(w, QWS_XMINIMIZE, 300);
  SetWindowUShort(w, QWS_YMINIMIZE, 10);
  ASSERT_TRUE(SetWindowPos(w, 0, 0, 0, 0, 0, SWP_MINIMIZE));
  Swp swp;
  ASSERT_TRUE(QueryWindowPos(w, swp));
  EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ(swp.x, 300);
  EXPECT_EQ(swp.y, 10);
  EXPECT_TRUE(QueryWindowStyle(w) & WS_MINIMIZED);
  EXPECT_EQ(QueryWindowUShort(w, QWS_CXRESTORE), 200);
  ASSERT_TRUE(SetWindowPos(w, 0, 0, 0, 0, 0, SWP_RESTORE));
  ASSERT_TRUE(QueryWindowPos(w, swp));
  EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ((std::vector<int32_t>{swp.x, swp.y, swp.cx, swp.cy}), (std::vector<int32_t>{40, 50, 200, 100}));
}

}  // namespace
