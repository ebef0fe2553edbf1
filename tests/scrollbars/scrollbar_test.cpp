#include "vantry/scrollbar.h"

#include <cstdlib>

#include "engine_fixture.h"
#include "automation/automation.h"

using namespace vantry;
using namespace vantry_test;

namespace {

constexpr uint16_t kBarId = 7;

// The owner of the bars: records their notifications and, when following, sets the position the way
// a program does (a line is 1, a page 10, the slider where it was let go).
bool gFollow = false;

MResult OwnerProc(Hwnd h, Msg m, MParam mp1, MParam mp2) {
  if ((m == VM_VSCROLL || m == VM_HSCROLL) && gFollow) {
    Hwnd bar = WindowFromID(h, ParamLo(mp1));
    int16_t pos = QueryScrollPos(bar);
    switch (ParamHi(mp2)) {
      case SB_LINEUP: SetScrollPos(bar, static_cast<int16_t>(pos - 1)); break;
      case SB_LINEDOWN: SetScrollPos(bar, static_cast<int16_t>(pos + 1)); break;
      case SB_PAGEUP: SetScrollPos(bar, static_cast<int16_t>(pos - 10)); break;
      case SB_PAGEDOWN: SetScrollPos(bar, static_cast<int16_t>(pos + 10)); break;
      case SB_SLIDERPOSITION: SetScrollPos(bar, static_cast<int16_t>(ParamLo(mp2))); break;
      default: break;
    }
  }
  return RecordingProc(h, m, mp1, mp2);
}

struct Note {
  Msg msg;
  int16_t pos;
  uint16_t command;
  bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << (n.msg == VM_VSCROLL ? "V" : "H") << "(" << n.pos << ", " << n.command << ")";
}

// The layout of the standard bar below: a vertical bar 16 x 200 with 16-pel arrows, range 0..100 at
// 50 and a thumb of 20 in 120. The shaft is 168 pels, the thumb 28 and its travel 140, so at 50 the
// thumb covers y 86..113 of the bar; the shaft above it pages up and below it pages down.
class ScrollBarTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gFollow = false;
    RegisterClass(hab_, "Owner", OwnerProc, 0, 0);
    owner_ = Make(kDesktop, 50, 50, 300, 300, true, 0, "Owner");
    vbar_ = MakeBar(SBS_VERT, 100, 50, 16, 200);
    SetScrollBar(vbar_, 50, 0, 100);
    SetScrollThumbSize(vbar_, 20, 120);
    Idle();
    TakeLog();
  }
  void TearDown() override {
    gFollow = false;
    EngineTest::TearDown();
  }

  Hwnd MakeBar(uint32_t style, int x, int y, int cx, int cy, uint16_t id = kBarId) {
    CreateStruct cs;
    cs.parent = owner_;
    cs.owner = owner_;
    cs.className = kScrollBarClass;
    cs.style = WS_VISIBLE | style;
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.id = id;
    return CreateWindow(cs);
  }

  Point Screen(Hwnd bar, Point local) { return MapPoint(bar, kDesktop, local); }
  void Press(Hwnd bar, Point local) {
    InjectMouse(Screen(bar, local), MouseAction::Down, 1);
    Idle();
  }
  void MoveTo(Hwnd bar, Point local) {
    InjectMouse(Screen(bar, local), MouseAction::Move);
    Idle();
  }
  void Release(Hwnd bar, Point local) {
    InjectMouse(Screen(bar, local), MouseAction::Up, 1);
    Idle();
  }
  void Advance(uint32_t ms) {
    host_->Advance(ms);
    Idle();
  }

  // The scroll notifications the owner got since the last call, checking their first parameter.
  std::vector<Note> Notes() {
    std::vector<Note> out;
    for (const Event& e : TakeLog()) {
      if (e.msg != VM_VSCROLL && e.msg != VM_HSCROLL) continue;
      EXPECT_EQ(e.hwnd, owner_);
      EXPECT_EQ(e.mp1, MakeParam(kBarId, 0));
      out.push_back({e.msg, static_cast<int16_t>(ParamLo(e.mp2)), ParamHi(e.mp2)});
    }
    return out;
  }

  Hwnd owner_ = 0;
  Hwnd vbar_ = 0;
};

TEST_F(ScrollBarTest, ClicksOnArrowsAndShaftSendTheirCommandThenEndScroll) {
  Hwnd hbar = MakeBar(SBS_HORZ, 0, 0, 200, 16, kBarId);
  SetScrollBar(hbar, 50, 0, 100);
  SetScrollThumbSize(hbar, 20, 120);  // the same geometry across: the thumb covers x 86..113
  Idle();
  TakeLog();
  struct Case {
    const char* what;
    bool vertical;
    Point at;
    uint16_t command;
  } cases[] = {
      {"up arrow", true, {8, 192}, SB_LINEUP},      {"down arrow", true, {8, 4}, SB_LINEDOWN},
      {"shaft above", true, {8, 150}, SB_PAGEUP},   {"shaft below", true, {8, 40}, SB_PAGEDOWN},
      {"left arrow", false, {4, 8}, SB_LINELEFT},   {"right arrow", false, {195, 8}, SB_LINERIGHT},
      {"shaft left", false, {50, 8}, SB_PAGELEFT},  {"shaft right", false, {150, 8}, SB_PAGERIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hwnd bar = c.vertical ? vbar_ : hbar;
    Msg msg = c.vertical ? VM_VSCROLL : VM_HSCROLL;
    Press(bar, c.at);
    EXPECT_EQ(QueryCapture(), bar);
    Release(bar, c.at);
    EXPECT_EQ(QueryCapture(), 0u);
    EXPECT_EQ(Notes(), (std::vector<Note>{{msg, 50, c.command}, {msg, 50, SB_ENDSCROLL}}));
    EXPECT_EQ(QueryScrollPos(bar), 50) << "the owner sets the position, not the bar";
  }
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsAtTheFirstRateThenTheScrollRate) {
  uint32_t first = static_cast<uint32_t>(QuerySysValue(SysValue::FirstScrollRate));
  uint32_t rate = static_cast<uint32_t>(QuerySysValue(SysValue::ScrollRate));
  ASSERT_GT(first, rate);
  Note down{VM_VSCROLL, 50, SB_LINEDOWN};
  Press(vbar_, {8, 4});
  EXPECT_EQ(Notes(), std::vector<Note>{down});
  Advance(first - 1);
  EXPECT_TRUE(Notes().empty());
  Advance(1);
  EXPECT_EQ(Notes(), std::vector<Note>{down});
  Advance(rate - 1);
  EXPECT_TRUE(Notes().empty());
  Advance(1);
  EXPECT_EQ(Notes(), std::vector<Note>{down});

  // Off the arrow the repeat pauses; back on it, it goes on.
  MoveTo(vbar_, {8, 100});
  Advance(rate);
  EXPECT_TRUE(Notes().empty());
  MoveTo(vbar_, {8, 4});
  Advance(rate);
  EXPECT_EQ(Notes(), std::vector<Note>{down});

  Release(vbar_, {8, 4});
  EXPECT_EQ(Notes(), (std::vector<Note>{{VM_VSCROLL, 50, SB_ENDSCROLL}}));
  Advance(10 * first);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ScrollBarTest, PagingRepeatsUntilTheThumbReachesThePointer) {
  gFollow = true;
  // At 50 the thumb covers y 86..113; the pointer at y 20 is near the bottom of the shaft. Each page
  // moves the thumb 14 pels down: from 50 the positions 60, 70, 80, 90 and 100 keep the pointer below
  // the thumb until the thumb reaches the end of the shaft (y 16..43 at 100).
  Press(vbar_, {8, 20});
  for (int i = 0; i < 8; ++i) Advance(static_cast<uint32_t>(QuerySysValue(SysValue::FirstScrollRate)));
  Release(vbar_, {8, 20});
  std::vector<Note> notes = Notes();
  std::vector<Note> expect;
  for (int16_t pos : {50, 60, 70, 80, 90}) expect.push_back({VM_VSCROLL, pos, SB_PAGEDOWN});
  expect.push_back({VM_VSCROLL, 100, SB_ENDSCROLL});
  EXPECT_EQ(notes, expect);
  EXPECT_EQ(QueryScrollPos(vbar_), 100);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndSetsAtRelease) {
  // 28 pels of the 140-pel travel are 20 positions; the pointer keeps its place in the thumb.
  Press(vbar_, {8, 100});
  EXPECT_TRUE(Notes().empty());
  MoveTo(vbar_, {8, 86});
  EXPECT_EQ(Notes(), (std::vector<Note>{{VM_VSCROLL, 60, SB_SLIDERTRACK}}));
  MoveTo(vbar_, {8, 86});  // no movement, no message
  EXPECT_TRUE(Notes().empty());
  MoveTo(vbar_, {8, 72});
  EXPECT_EQ(Notes(), (std::vector<Note>{{VM_VSCROLL, 70, SB_SLIDERTRACK}}));
  EXPECT_EQ(QueryScrollPos(vbar_), 50) << "the bar's position waits for the owner";
  MoveTo(vbar_, {8, -300});  // far beyond the end: the last position
  EXPECT_EQ(Notes(), (std::vector<Note>{{VM_VSCROLL, 100, SB_SLIDERTRACK}}));
  MoveTo(vbar_, {8, 72});
  EXPECT_EQ(Notes(), (std::vector<Note>{{VM_VSCROLL, 70, SB_SLIDERTRACK}}));
  Release(vbar_, {8, 72});
  EXPECT_EQ(Notes(), (std::vector<Note>{{VM_VSCROLL, 70, SB_SLIDERPOSITION}, {VM_VSCROLL, 50, SB_ENDSCROLL}}));
  EXPECT_EQ(QueryScrollPos(vbar_), 50);

  gFollow = true;  // an owner that takes the slider's position
  Press(vbar_, {8, 100});
  MoveTo(vbar_, {8, 300});
  Release(vbar_, {8, 300});
  EXPECT_EQ(Notes(), (std::vector<Note>{{VM_VSCROLL, 0, SB_SLIDERTRACK},
                                        {VM_VSCROLL, 0, SB_SLIDERPOSITION},
                                        {VM_VSCROLL, 0, SB_ENDSCROLL}}));
  EXPECT_EQ(QueryScrollPos(vbar_), 0);
}

TEST_F(ScrollBarTest, PositionStaysWithinTheRange) {
  struct Case {
    int16_t pos, first, last;
    int16_t wantPos, wantFirst, wantLast;
  } cases[] = {
      {50, 0, 100, 50, 0, 100},      {150, 0, 100, 100, 0, 100}, {-5, 0, 100, 0, 0, 100},
      {-20, -50, -10, -20, -50, -10}, {0, 0, 0, 0, 0, 0},         {5, 10, 3, 10, 10, 10},  // inverted: no room
      {32767, -32768, 32767, 32767, -32768, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos << " in " << c.first << ".." << c.last);
    ASSERT_TRUE(SetScrollBar(vbar_, c.pos, c.first, c.last));
    EXPECT_EQ(QueryScrollPos(vbar_), c.wantPos);
    ScrollRange r = QueryScrollRange(vbar_);
    EXPECT_EQ(r.first, c.wantFirst);
    EXPECT_EQ(r.last, c.wantLast);
  }
  SetScrollBar(vbar_, 5, 0, 10);
  SetScrollPos(vbar_, 11);
  EXPECT_EQ(QueryScrollPos(vbar_), 10);
  SetScrollPos(vbar_, -1);
  EXPECT_EQ(QueryScrollPos(vbar_), 0);
}

TEST_F(ScrollBarTest, ADisabledBarIgnoresTheMouseAndLetsGoOfAPress) {
  EnableWindow(vbar_, false);
  for (Point p : {Point{8, 192}, Point{8, 4}, Point{8, 150}, Point{8, 100}}) {
    Press(vbar_, p);
    MoveTo(vbar_, {8, 20});
    Release(vbar_, {8, 20});
  }
  EXPECT_TRUE(Notes().empty());
  EXPECT_EQ(QueryCapture(), 0u);

  EnableWindow(vbar_, true);
  Press(vbar_, {8, 4});
  EXPECT_EQ(Notes(), (std::vector<Note>{{VM_VSCROLL, 50, SB_LINEDOWN}}));
  EnableWindow(vbar_, false);  // greyed in the middle of a press: no repeat, no capture
  EXPECT_EQ(QueryCapture(), 0u);
  Advance(10 * static_cast<uint32_t>(QuerySysValue(SysValue::FirstScrollRate)));
  Release(vbar_, {8, 4});
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ScrollBarTest, TheThumbShowsTheVisibleShareOfTheShaft) {
  gpi::Surface& screen = ScreenSurface();
  gpi::Color shaft = QuerySysColor(SysColor::ScrollBar);
  struct Case {
    uint16_t visible, total;
    int32_t length;
  } cases[] = {
      {20, 120, 28},   // 168 * 20 / 120
      {5, 9, 93},      // five rows of nine
      {1, 1000, 8},    // never thinner than a grip
      {120, 120, 168}, // everything visible: the whole shaft
      {200, 120, 168},
      {0, 0, 16},      // no size given: an arrow's length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.visible << " of " << c.total);
    SetScrollThumbSize(vbar_, c.visible, c.total);
    Idle();
    int32_t covered = 0;
    for (int32_t y = 16; y < 184; ++y) covered += screen.At(Screen(vbar_, {8, y})) != shaft ? 1 : 0;
    EXPECT_EQ(covered, c.length);
  }
}

// The painted bar: arrows at the ends, the shaft in the scroll-bar colour, the thumb where its
// position puts it; a disabled bar shows no thumb and greyed arrows.
TEST_F(ScrollBarTest, PaintsArrowsShaftAndAThumbAtItsPosition) {
  gpi::Surface& screen = ScreenSurface();
  Idle();
  auto at = [&](Point local) { return screen.At(Screen(vbar_, local)); };
  gpi::Color shaft = QuerySysColor(SysColor::ScrollBar), button = QuerySysColor(SysColor::ButtonMiddle);
  gpi::Color glyph = QuerySysColor(SysColor::WindowText), grey = QuerySysColor(SysColor::DisabledText);
  EXPECT_EQ(at({8, 100}), button);  // thumb (y 86..113)
  EXPECT_EQ(at({8, 130}), shaft);
  EXPECT_EQ(at({8, 60}), shaft);
  EXPECT_EQ(at({8, 192}), glyph);  // the up arrow's triangle
  EXPECT_EQ(at({8, 7}), glyph);

  SetScrollPos(vbar_, 100);  // the thumb goes to the end of the shaft: y 16..43
  Idle();
  EXPECT_EQ(at({8, 100}), shaft);
  EXPECT_EQ(at({8, 30}), button);

  EnableWindow(vbar_, false);
  Idle();
  EXPECT_EQ(at({8, 30}), shaft);
  EXPECT_EQ(at({8, 192}), grey);

  // For a look at the bar: SCROLLBAR_PNG=/some/file.png writes the screen.
  if (const char* path = std::getenv("SCROLLBAR_PNG")) {
    EnableWindow(vbar_, true);
    Hwnd hbar = MakeBar(SBS_HORZ, 130, 50, 160, 16, 8);
    SetScrollBar(hbar, 30, 0, 100);
    SetScrollThumbSize(hbar, 40, 100);
    Hwnd grey2 = MakeBar(SBS_HORZ, 130, 90, 160, 16, 9);
    EnableWindow(grey2, false);
    Idle();
    std::string error;
    EXPECT_TRUE(automation::WritePng(screen, path, error)) << error;
  }
}

}  // namespace
