/*
 * Drives frame windows through layout, minimizing, dragging, commands and painting, and checks the
 * resulting rectangles, messages and pels. The fixture registers a client class and, if there is
 * none yet, a scroll bar class; MakeFrame then builds a frame, places it and calls Idle before a
 * test looks at it. Tests act by direct calls, sent messages or injected mouse events, and the
 * mouse events need an Idle before their effect is read. Coordinates grow upwards, so a rectangle
 * lists left, bottom, right, top.
 */
#include <filesystem>
#include <vector>

#include "engine_fixture.h"
#include "automation/automation.h"
#include "vantry/frame.h"

using namespace vantry;
using namespace vantry_test;

namespace {

// Painting is answered here and does not reach RecordingProc; everything else does, which is how a
// test finds the client's messages in the log.
MResult WhiteClient(Hwnd h, Msg m, MParam a, MParam b) {
  if (m == VM_PAINT) {
    gpi::Ps ps = BeginPaint(h, nullptr);
    Rect r;
    QueryWindowRect(h, r);
    gpi::FillRect(ps, r, SysColorValue(SysColor::Window));
    EndPaint(ps);
    return 0;
  }
  return RecordingProc(h, m, a, b);
}

MResult PlainScrollBar(Hwnd h, Msg m, MParam a, MParam b) { return DefWindowProc(h, m, a, b); }

class FrameTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterClass(hab_, "Client", WhiteClient, 0, 0);
    ClassInfo info;
    // The scroll bar class may come from elsewhere in the engine; the frame only needs the windows.
    if (!QueryClassInfo(kScrollBarClass, info)) RegisterClass(hab_, kScrollBarClass, PlainScrollBar, 0, 0);
  }

  // The caller gives edges but the window is placed by width and height: the default rectangle
  // becomes 400 by 300 at (100, 100). The client pointer may be null when a test has no use for
  // the client window.
  Hwnd MakeFrame(uint32_t flags, Hwnd* client, Rect at = {100, 100, 500, 400}) {
    FrameCreate fc;
    fc.flags = flags;
    fc.clientClass = "Client";
    fc.title = "Test frame";
    Hwnd f = CreateStdWindow(fc, client);
    SetWindowPos(f, kTop, at.xLeft, at.yBottom, at.Width(), at.Height(), SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    Idle();
    return f;
  }

  Rect ScreenRect(Hwnd h) {
    WindowInfo info;
    QueryWindowInfo(h, info);
    return info.rect;
  }
};

constexpr uint32_t kAll = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_VERTSCROLL | FCF_HORZSCROLL;

TEST_F(FrameTest, ControlsAreLaidOutAroundTheClientAndScrollBarsCanBeTakenOutAndPutBack) {
  Hwnd client;
  Hwnd f = MakeFrame(kAll, &client);
  ASSERT_NE(f, 0u);
  ASSERT_NE(client, 0u);
  Hwnd v = FrameControl(f, FID_VERTSCROLL), h = FrameControl(f, FID_HORZSCROLL);
  ASSERT_NE(v, 0u);
  ASSERT_NE(h, 0u);
  int32_t b = QuerySysValue(SysValue::SizeBorderWidth), t = QuerySysValue(SysValue::TitleBarHeight);
  int32_t vw = QuerySysValue(SysValue::VScrollWidth), hh = QuerySysValue(SysValue::HScrollHeight);
  // From the bottom up come border, horizontal bar, client, title bar and border, so hh is added
  // to the bottom edge and t taken from the top. The vertical bar takes its width from the right.
  EXPECT_EQ(ScreenRect(client), (Rect{100 + b, 100 + b + hh, 500 - b - vw, 400 - b - t}));
  EXPECT_EQ(ScreenRect(FrameControl(f, FID_TITLEBAR)).yTop, 400 - b);

  // Out of the frame: the client takes the room.
  SetParent(h, kObject);
  // The control's flag tells the frame what changed, and it lays itself out again: the client's
  // bottom drops by hh and the vertical bar reaches down to the border.
  SendMsg(f, FM_UPDATEFRAME, FCF_HORZSCROLL);
  EXPECT_EQ(ScreenRect(client), (Rect{100 + b, 100 + b, 500 - b - vw, 400 - b - t}));
  EXPECT_EQ(ScreenRect(v).yBottom, 100 + b);
  // And back.
  SetParent(h, f);
  SendMsg(f, FM_UPDATEFRAME, FCF_HORZSCROLL);
  EXPECT_EQ(ScreenRect(client), (Rect{100 + b, 100 + b + hh, 500 - b - vw, 400 - b - t}));
}

TEST_F(FrameTest, FrameRectangleOfAClientRectangle) {
  Hwnd client;
  Hwnd f = MakeFrame(kAll, &client);
  // With the horizontal bar out of the frame, its height must not appear in the sums below.
  SetParent(FrameControl(f, FID_HORZSCROLL), kObject);
  int32_t b = QuerySysValue(SysValue::SizeBorderWidth), t = QuerySysValue(SysValue::TitleBarHeight);
  int32_t vw = QuerySysValue(SysValue::VScrollWidth);
  Rect r{0, 0, 300, 200};
  ASSERT_TRUE(CalcFrameRect(f, r, true));
  EXPECT_EQ(r, (Rect{-b, -b, 300 + b + vw, 200 + b + t}));
  // r still holds the frame rectangle from the call before, so this is the way back: false turns a
  // frame rectangle into its client rectangle.
  ASSERT_TRUE(CalcFrameRect(f, r, false));
  EXPECT_EQ(r, (Rect{0, 0, 300, 200}));
}

TEST_F(FrameTest, MinimizeShowsTheIconInItsSlotAndRestoreBringsBackTheWindow) {
  Hwnd client;
  Hwnd f = MakeFrame(kAll, &client);
  Hwnd other = MakeFrame(kAll, nullptr, {0, 0, 200, 200});
  SetWindowPos(other, 0, 0, 0, 0, 0, SWP_MINIMIZE);  // takes the first slot
  EXPECT_EQ(ScreenRect(other).xLeft, 0);
  SendMsg(f, VM_SYSCOMMAND, SC_MINIMIZE);
  Idle();
  Swp swp;
  QueryWindowPos(f, swp);
  EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ((Point{swp.x, swp.y}), (Point{QuerySysValue(SysValue::MinimizedWidth), 0}));  // the next free slot
  EXPECT_FALSE(IsWindowVisible(client));
  EXPECT_EQ(QueryWindowUShort(f, QWS_CXRESTORE), 400);

  // A double click on the icon restores it.
  InjectMouse({swp.x + 5, swp.y + 5}, MouseAction::Down, 1);
  InjectMouse({swp.x + 5, swp.y + 5}, MouseAction::Up, 1);
  // The host clock is not advanced between the two presses, so the second one counts as a double
  // click.
  InjectMouse({swp.x + 5, swp.y + 5}, MouseAction::Down, 1);
  InjectMouse({swp.x + 5, swp.y + 5}, MouseAction::Up, 1);
  Idle();
  QueryWindowPos(f, swp);
  EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
  EXPECT_EQ((Rect{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}), (Rect{100, 100, 500, 400}));
  EXPECT_TRUE(IsWindowVisible(client));
  EXPECT_EQ(MinimizedPositionNear({1024, 0}).y, 0);
}

TEST_F(FrameTest, TheTitleBarMovesAndTheBorderSizes) {
  Hwnd client;
  Hwnd f = MakeFrame(kAll, &client);
  Rect title = ScreenRect(FrameControl(f, FID_TITLEBAR));
  Point p{(title.xLeft + title.xRight) / 2, (title.yBottom + title.yTop) / 2};
  InjectMouse(p, MouseAction::Down, 1);
  Idle();
  // The drag is 30 right and 20 down and keeps the size: x goes from 100 and 500 to 130 and 530, y
  // from 100 and 400 to 80 and 380.
  InjectMouse({p.x + 30, p.y - 20}, MouseAction::Move);
  Idle();
  InjectMouse({p.x + 30, p.y - 20}, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(ScreenRect(f), (Rect{130, 80, 530, 380}));
  host_->Advance(1000);  // no double click with the next press

  // The lower right corner.
  InjectMouse({528, 81}, MouseAction::Down, 1);
  Idle();
  // The press was 2 pels inside the right edge at 530 and 1 above the bottom at 80. Moving 50
  // right and 20 down carries only those two edges, to 580 and 60; left and top stay.
  InjectMouse({578, 61}, MouseAction::Move);
  InjectMouse({578, 61}, MouseAction::Up, 1);
  Idle();
  EXPECT_EQ(ScreenRect(f), (Rect{130, 60, 580, 380}));
  EXPECT_EQ(QueryCapture(), 0u);
}

TEST_F(FrameTest, SystemCommandsAndCommandsReachTheClient) {
  Hwnd client;
  Hwnd f = MakeFrame(kAll, &client);
  // Drops what creation logged, so that the next TakeLog starts with the messages sent here.
  TakeLog();
  SendMsg(f, VM_SYSCOMMAND, SC_CLOSE);
  SendMsg(f, VM_COMMAND, 207, CMDSRC_MENU);
  std::vector<Msg> got;
  for (auto& e : TakeLog())
    if (e.hwnd == client) got.push_back(e.msg);
  EXPECT_EQ(got, (std::vector<Msg>{VM_CLOSE, VM_COMMAND}));
  // The client's default answer to the close message is the quit message.
  QMsg m;
  bool quit = false;
  while (PeekMsg(hab_, m)) quit = quit || m.msg == VM_QUIT;
  EXPECT_TRUE(quit);
}

TEST_F(FrameTest, TheControlHeapCanRunOut) {
  Hwnd f = MakeFrame(kAll, nullptr);
  auto* heap = reinterpret_cast<Heap*>(SendMsg(f, FM_QUERYCONTROLHEAP));
  ASSERT_NE(heap, nullptr);
  heap->SetLimit(100);
  void* a = heap->Allocate(60);
  ASSERT_NE(a, nullptr);
  // 60 are in use, so 60 more would make 120, over the limit of 100. The failed Reallocate leaves
  // the block as it was, which is why Free still accepts it; after that the full 100 can be had.
  EXPECT_EQ(heap->Allocate(60), nullptr);
  EXPECT_EQ(heap->Reallocate(a, 120), nullptr);
  EXPECT_TRUE(heap->Free(a));
  EXPECT_NE(heap->Allocate(100), nullptr);
}

TEST_F(FrameTest, MinimizedAgainAtTheOriginTheIconsLineUpInTheFreeSlots) {
  const int32_t mw = QuerySysValue(SysValue::MinimizedWidth), mh = QuerySysValue(SysValue::MinimizedHeight);
  std::vector<Hwnd> icons;
  for (Point at : {Point{2 * mw, 0}, Point{5 * mw, 0}, Point{3 * mw, mh}}) {
    Hwnd f = MakeFrame(kAll, nullptr, {0, 200, 300, 400});
    SetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    SetWindowPos(f, 0, at.x, at.y, 0, 0, SWP_MOVE);
    icons.push_back(f);
  }
  std::vector<Swp> again;
  for (Hwnd f : icons) again.push_back(Swp{SWP_MINIMIZE | SWP_MOVE, 0, 0, 0, 0, kTop, f});
  // Position (0, 0) together with minimizing asks for a free slot, not for the origin. The icons
  // get slots in list order: 0, mw, 2 * mw. The third can have the last of these because the first
  // icon, which stood there, has left it for slot 0.
  ASSERT_TRUE(SetMultWindowPos(again));
  for (size_t i = 0; i < icons.size(); ++i) {
    Swp swp;
    QueryWindowPos(icons[i], swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ((Point{swp.x, swp.y}), (Point{static_cast<int32_t>(i) * mw, 0})) << i;
  }
  // Anywhere else, the icon goes where it is told.
  SetWindowPos(icons[0], 0, 7 * mw, mh, 0, 0, SWP_MINIMIZE | SWP_MOVE);
  EXPECT_EQ(ScreenRect(icons[0]).xLeft, 7 * mw);
  EXPECT_EQ(ScreenRect(icons[0]).yBottom, mh);
}

TEST_F(FrameTest, FrameFlagsAreThoseOfCreation) {
  EXPECT_EQ(QueryFrameFlags(MakeFrame(kAll, nullptr)), kAll);
  EXPECT_EQ(QueryFrameFlags(MakeFrame(FCF_TITLEBAR | FCF_DLGBORDER, nullptr)), FCF_TITLEBAR | FCF_DLGBORDER);
  EXPECT_EQ(QueryFrameFlags(kDesktop), 0u);
}

// Titles of minimized windows often share their first words ("Group - Main Group", "Group -
// Tools"); the icon must show more than those, or the icons cannot be told apart.
TEST_F(FrameTest, MinimizedWindowsShowEnoughOfTheirTitlesToTellThemApart) {
  Hwnd a = MakeFrame(kAll, nullptr, {0, 0, 100, 100});
  Hwnd b = MakeFrame(kAll, nullptr, {0, 0, 100, 100});
  SetWindowText(a, "Group - Main Group");
  SetWindowText(b, "Group - Tools");
  SetWindowPos(a, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  SetWindowPos(b, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  SetActiveWindow(MakeFrame(kAll, nullptr, {200, 200, 400, 400}));  // both icons drawn alike
  Idle();
  const Rect ra = ScreenRect(a), rb = ScreenRect(b);
  ASSERT_EQ(ra.Width(), rb.Width());
  ASSERT_EQ(ra.Height(), rb.Height());
  gpi::Surface& s = ScreenSurface();
  bool differ = false;
  // The sizes were asserted equal, so the same offset in both icons names matching pels, and one
  // difference is enough.
  for (int32_t y = 0; y < ra.Height() && !differ; ++y)
    for (int32_t x = 0; x < ra.Width() && !differ; ++x)
      differ = s.At({ra.xLeft + x, ra.yBottom + y}) != s.At({rb.xLeft + x, rb.yBottom + y});
  EXPECT_TRUE(differ);
}

TEST_F(FrameTest, ActiveAndInactiveFramesOnScreen) {
  Hwnd back = MakeFrame(kAll, nullptr, {40, 200, 440, 460});
  SetWindowText(back, "Inactive frame");
  Hwnd front = MakeFrame(kAll, nullptr, {200, 60, 600, 340});
  Hwnd icon = MakeFrame(kAll, nullptr, {0, 0, 100, 100});
  SetWindowText(icon, "Minimized");
  SetWindowPos(icon, 0, 0, 0, 0, 0, SWP_MINIMIZE);
  SetActiveWindow(front);
  Idle();
  gpi::Surface& s = ScreenSurface();
  Rect title = ScreenRect(FrameControl(front, FID_TITLEBAR));
  EXPECT_EQ(s.At({title.xLeft + 2, title.yBottom + 2}), QuerySysColor(SysColor::ActiveTitle));
  // The frames overlap, but this pel lies near x 40, left of the front frame's edge at 200, so the
  // back title is not covered there.
  Rect backTitle = ScreenRect(FrameControl(back, FID_TITLEBAR));
  EXPECT_EQ(s.At({backTitle.xLeft + 2, backTitle.yBottom + 2}), QuerySysColor(SysColor::InactiveTitle));
  if (const char* dir = std::getenv("PALLASTER_SHOTS")) {
    std::string error;
    automation::WritePng(s, std::string(dir) + "/frames.png", error);
  }
}

}  // namespace
