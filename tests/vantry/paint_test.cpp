/*
 * Tests which areas become invalid, how many paints follow and what ends up on the screen.
 * FillingProc notes each update rectangle in gPaintRects and fills its whole window, so pixels
 * that stay unfilled show where painting was clipped. A test lets the first paint through with
 * Idle, clears the record and then does the step it is about. Results are read from gPaintRects,
 * the window's update region and the pixels of ScreenSurface.
 */
#include "engine_fixture.h"

using namespace vantry;
using namespace vantry_test;

namespace {

std::vector<Rect> gPaintRects;

MResult FillingProc(Hwnd h, Msg m, MParam a, MParam b) {
  if (m == VM_PAINT) {
    Rect update;
    gpi::Ps ps = BeginPaint(h, &update);
    gPaintRects.push_back(update);
    Rect all;
    QueryWindowRect(h, all);
    // Fills the whole window on purpose, not just the update rectangle: the clipping of ps has to
    // hold back the rest.
    gpi::FillRect(ps, all, 0x00FF00);
    EndPaint(ps);
    return 0;
  }
  return DefWindowProc(h, m, a, b);
}

class PaintTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterClass(hab_, "Fill", FillingProc, 0, 0);
    // The list is global and outlives a test, so rectangles left by an earlier one would upset the
    // counts.
    gPaintRects.clear();
  }
};

TEST_F(PaintTest, InvalidationGivesExactlyOnePaintWithTheUpdateRegion) {
  Hwnd w = Make(kDesktop, 100, 100, 200, 100, true, 0, "Fill");
  Idle();
  ASSERT_EQ(gPaintRects.size(), 1u);
  EXPECT_EQ(gPaintRects[0], (Rect{0, 0, 200, 100}));
  gPaintRects.clear();

  gpi::Surface& screen = ScreenSurface();
  // The rectangle holds edges, not sizes: a window at (100, 100) of 200 by 100 ends at (300, 200).
  screen.Fill({100, 100, 300, 200}, 0);  // paint only where invalid shows
  Rect r1{10, 10, 20, 20}, r2{50, 30, 60, 40};
  InvalidateRect(w, &r1, false);
  InvalidateRect(w, &r2, false);
  // The expected region is the two separate rectangles, not the box around them. BeginPaint
  // reports that box, {10, 10, 60, 40}, further down.
  gpi::Region expect(r1);
  expect.Union(r2);
  EXPECT_EQ(QueryUpdateRegion(w), expect);
  Idle();
  ASSERT_EQ(gPaintRects.size(), 1u);
  EXPECT_EQ(gPaintRects[0], (Rect{10, 10, 60, 40}));
  // Screen points less the window's origin of 100: (15, 15) is in r1, (55, 35) in r2, and (35, 15)
  // in neither.
  EXPECT_EQ(screen.At({115, 115}), 0x00FF00u);
  EXPECT_EQ(screen.At({155, 135}), 0x00FF00u);
  EXPECT_EQ(screen.At({135, 115}), 0u);  // inside the bounds but not invalid: clipped
  EXPECT_TRUE(QueryUpdateRegion(w).Empty());
}

TEST_F(PaintTest, HidingAWindowRepaintsWhatWasUnderIt) {
  Hwnd under = Make(kDesktop, 0, 0, 300, 300, true, 0, "Fill");
  Hwnd over = Make(kDesktop, 50, 50, 100, 100, true, 0, "Fill");
  Idle();
  gPaintRects.clear();
  ShowWindow(over, false);
  // The region is in the coordinates of under, which sits at the origin, so over's area keeps its
  // numbers.
  EXPECT_EQ(QueryUpdateRegion(under), gpi::Region(Rect{50, 50, 150, 150}));
  Idle();
  EXPECT_EQ(gPaintRects, (std::vector<Rect>{{50, 50, 150, 150}}));
}

TEST_F(PaintTest, LockedUpdatesWaitForTheUnlock) {
  Hwnd w = Make(kDesktop, 0, 0, 50, 50, true, 0, "Fill");
  Idle();
  gPaintRects.clear();
  // Locking the desktop also holds back the paints of w, its child.
  LockWindowUpdate(kDesktop);
  InvalidateRect(w, nullptr, false);
  Idle();
  EXPECT_TRUE(gPaintRects.empty());
  gpi::Ps screenPs = GetScreenPS();
  gpi::FillRect(screenPs, {0, 0, 5, 5}, 0x123456);  // drag feedback draws over everything
  ReleasePS(screenPs);
  EXPECT_EQ(ScreenSurface().At({1, 1}), 0x123456u);
  LockWindowUpdate(0);
  Idle();
  EXPECT_EQ(gPaintRects.size(), 1u);
}

TEST_F(PaintTest, ScrollingMovesPixelsAndAnswersTheUncoveredRegion) {
  Hwnd w = Make(kDesktop, 0, 0, 100, 100, true, 0, "Fill");
  Idle();
  gpi::Surface& s = ScreenSurface();
  s.Set({10, 10}, 0xABCDEF);
  // Moving down by 20 takes the pixel from (10, 10) to (10, 30) and uncovers the top 20 rows. The
  // last argument is false, so the strip is only returned and not invalidated.
  gpi::Region uncovered = ScrollWindow(w, 0, 20, nullptr, nullptr, false);
  EXPECT_EQ(uncovered, gpi::Region(Rect{0, 0, 100, 20}));
  EXPECT_EQ(s.At({10, 30}), 0xABCDEFu);
  EXPECT_TRUE(QueryUpdateRegion(w).Empty());
  // Moving left by 30 uncovers x 70 to 100, and with true as the last argument that strip also
  // becomes the update region.
  uncovered = ScrollWindow(w, -30, 0, nullptr, nullptr, true);
  EXPECT_EQ(uncovered, gpi::Region(Rect{70, 0, 100, 100}));
  EXPECT_EQ(QueryUpdateRegion(w), uncovered);
}

TEST_F(PaintTest, AnIgnoredPaintMessageIsNotRepeatedForEver) {
  Hwnd w = Make(kDesktop, 0, 0, 50, 50);  // the recording procedure does not paint... its default does
  // This procedure never calls BeginPaint, so nothing in it clears the update region; the engine
  // has to do so once the message was answered.
  SubclassWindow(w, [](Hwnd, Msg, MParam, MParam) -> MResult { return 0; });
  InvalidateRect(w, nullptr, false);
  Idle();  // would never return if the paint came back
  EXPECT_TRUE(QueryUpdateRegion(w).Empty());
}

TEST_F(PaintTest, TheTextCursorSurvivesPaintingAndScrollingOfItsWindow) {
  Hwnd w = Make(kDesktop, 0, 0, 100, 100, true, 0, "Fill");
  Idle();
  gpi::Surface& s = ScreenSurface();
  ASSERT_TRUE(CreateCursor(w, {10, 10, 30, 20}, CursorShape::Solid, nullptr));
  int32_t level = 0;
  EXPECT_EQ(QueryCursor(nullptr, &level), w);
  EXPECT_EQ(level, 1);  // created hidden
  ShowCursor(w, true);
  EXPECT_EQ(QuerySysValue(SysValue::CursorLevel), 0);
  // The cursor inverts what is under it: 0x00FF00 becomes 0xFF00FF. Drawing it twice would restore
  // the fill colour, so a missing or a doubled cursor both fail the checks.
  const gpi::Color inverted = 0x00FF00u ^ 0xFFFFFFu;
  EXPECT_EQ(s.At({15, 15}), inverted);
  InvalidateRect(w, nullptr, false);
  Idle();
  EXPECT_EQ(s.At({15, 15}), inverted);  // painted under it, shown again once
  EXPECT_EQ(s.At({50, 50}), 0x00FF00u);
  ScrollWindow(w, 0, 40, nullptr, nullptr, true);
  Idle();
  EXPECT_EQ(s.At({15, 15}), inverted);
  // A cursor image scrolled along with the contents would have landed here, 40 below (15, 15).
  EXPECT_EQ(s.At({15, 55}), 0x00FF00u);  // no stray cursor moved with the contents
  ASSERT_TRUE(DestroyCursor(w));
  EXPECT_EQ(s.At({15, 15}), 0x00FF00u);
  EXPECT_EQ(QueryCursor(), 0u);
}

TEST_F(PaintTest, ThePointerShapeAndItsHideCount) {
  EXPECT_TRUE(QueryPointerShown());
  ASSERT_TRUE(SetPointer(QuerySysPointer(gpi::SystemPointer::Wait)));
  EXPECT_EQ(QueryPointer(), QuerySysPointer(gpi::SystemPointer::Wait));
  // Hides are counted: two hides and one show leave the pointer hidden, and the second show brings
  // it back.
  ShowPointer(false);
  ShowPointer(false);
  ShowPointer(true);
  EXPECT_FALSE(QueryPointerShown());
  ShowPointer(true);
  EXPECT_TRUE(QueryPointerShown());
}

}  // namespace
