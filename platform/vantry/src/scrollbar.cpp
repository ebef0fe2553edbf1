// The scroll bar control: geometry, painting, mouse tracking with auto-repeat, and the messages
// that set and query its position, range and thumb size.
#include "vantry/scrollbar.h"

#include <algorithm>

#include "builtin.h"

namespace vantry {
namespace {

// Window data: the bar's state as 16-bit words.
enum : int32_t {
  // Byte offsets, two apart for each word. Range and positions are read as signed, kVisible and
  // kTotal as unsigned.
  kPos = 0, kFirst = 2, kLast = 4, kVisible = 6, kTotal = 8,
  kPart = 10,      // the part the button went down on (Part below), 0 when not pressed
  kTrackPos = 12,  // the dragged thumb's position
  kGrab = 14,      // where in the thumb the pointer took hold, along the axis
  kOver = 16,      // 1 while the pointer is over the pressed part
  kDataBytes = 20,
};

// The arrow and page parts equal their SB_ commands, so Notify can send a part as the command.
// kThumb is never sent that way.
enum Part : uint16_t { kNone = 0, kLineUp = SB_LINEUP, kLineDown = SB_LINEDOWN, kPageUp = SB_PAGEUP, kPageDown = SB_PAGEDOWN, kThumb = 5 };

constexpr uint32_t kRepeatTimer = 0x5342;
constexpr int32_t kMinThumb = 8;

// The cast brings back the sign: a stored 0xFFFF reads as -1.
int16_t Word(Hwnd hwnd, int32_t index) { return static_cast<int16_t>(QueryWindowUShort(hwnd, index)); }
void SetWord(Hwnd hwnd, int32_t index, int32_t value) {
  SetWindowUShort(hwnd, index, static_cast<uint16_t>(static_cast<int16_t>(value)));
}

// The bar measured along its axis from the end of the first position (top of a vertical bar, left of
// a horizontal one). Axis intervals are half-open.
struct Layout {
  bool vert = false;
  int32_t cx = 0, cy = 0;
  int32_t length = 0;  // along the axis
  int32_t arrow = 0;   // each arrow's length
  int32_t shaftLo = 0, shaftHi = 0;
  // When false, both thumb bounds stay 0 and must not be used.
  bool hasThumb = false;
  int32_t thumbLo = 0, thumbHi = 0;
};

// Works everything out anew from the window's size, style and words, so there is no stored
// geometry to keep in step. The position is a parameter because a drag shows kTrackPos while other
// presses are measured with kPos.
Layout Measure(Hwnd hwnd, int32_t shownPos) {
  Layout l;
  Rect r;
  QueryWindowRect(hwnd, r);
  l.cx = r.Width();
  l.cy = r.Height();
  l.vert = (QueryWindowStyle(hwnd) & SBS_VERT) != 0;
  l.length = l.vert ? l.cy : l.cx;
  int32_t thick = l.vert ? l.cx : l.cy;
  int32_t arrow = QuerySysValue(l.vert ? SysValue::VScrollArrowHeight : SysValue::HScrollArrowWidth);
  if (arrow <= 0) arrow = thick;
  // On a short bar the arrows meet but do not overlap: length 20 with arrows of 16 gives two of 10
  // and no shaft.
  l.arrow = std::min(arrow, l.length / 2);
  l.shaftLo = l.arrow;
  l.shaftHi = l.length - l.arrow;
  int32_t first = Word(hwnd, kFirst), last = Word(hwnd, kLast);
  int32_t shaft = l.shaftHi - l.shaftLo;
  // A disabled bar, an empty range or a missing shaft leaves the bar without a thumb; the arrow
  // bounds are already valid.
  if (!IsWindowEnabled(hwnd) || last <= first || shaft <= 0) return l;
  int32_t visible = static_cast<uint16_t>(Word(hwnd, kVisible));
  int32_t total = static_cast<uint16_t>(Word(hwnd, kTotal));
  // No thumb size given: an arrow's length. Everything visible: the whole shaft.
  int32_t len = total == 0 ? l.arrow : visible >= total ? shaft : static_cast<int32_t>(int64_t{shaft} * visible / total);
  // The minimum is itself capped at the shaft, so the lower bound cannot pass the upper one: a
  // shaft of 5 gives a thumb of 5.
  len = std::clamp(len, std::min(kMinThumb, shaft), shaft);
  // The thumb start moves over what its own length leaves free. A shaft of 100 showing 20 of 100
  // has a thumb of 20 and a travel of 80; position 40 in the range 0 to 80 puts it 40 pels into
  // the shaft.
  int32_t travel = shaft - len;
  int32_t p = std::clamp(shownPos, first, last);
  l.hasThumb = true;
  l.thumbLo = l.shaftLo + static_cast<int32_t>(int64_t{p - first} * travel / (last - first));
  l.thumbHi = l.thumbLo + len;
  return l;
}

// The position the bar shows: the dragged one while the thumb is held.
int32_t ShownPos(Hwnd hwnd) { return Word(hwnd, kPart) == kThumb ? Word(hwnd, kTrackPos) : Word(hwnd, kPos); }

// y grows upwards while a vertical axis starts at the top, so in a bar 200 high y 199 is axis 0.
int32_t AxisOf(const Layout& l, Point p) { return l.vert ? l.cy - 1 - p.y : p.x; }

// An axis interval as a rectangle in window coordinates.
Rect AxisRect(const Layout& l, int32_t lo, int32_t hi) {
  // The ends swap for a vertical bar: axis 0 to 16 at height 200 becomes y 184 to 200.
  return l.vert ? Rect{0, l.cy - hi, l.cx, l.cy - lo} : Rect{lo, 0, hi, l.cy};
}

Part HitTest(const Layout& l, Point p) {
  // While the bar holds the capture the pointer may be outside it, which must match no part.
  if (p.x < 0 || p.y < 0 || p.x >= l.cx || p.y >= l.cy) return kNone;
  int32_t a = AxisOf(l, p);
  if (a < l.shaftLo) return kLineUp;
  if (a >= l.shaftHi) return kLineDown;
  if (!l.hasThumb) return kNone;
  if (a < l.thumbLo) return kPageUp;
  if (a >= l.thumbHi) return kPageDown;
  return kThumb;
}

Point PointerIn(Hwnd hwnd) { return MapPoint(kDesktop, hwnd, QueryPointerPos()); }

// Only tells the owner; the bar does not change kPos by itself. The owner answers with SBM_SETPOS
// or SBM_SETSCROLLBAR to make the thumb stay at a new place.
void Notify(Hwnd hwnd, uint16_t command, int32_t pos) {
  Hwnd owner = QueryWindow(hwnd, Relation::Owner);
  if (!owner) return;
  Msg msg = (QueryWindowStyle(hwnd) & SBS_VERT) ? VM_VSCROLL : VM_HSCROLL;
  SendMsg(owner, msg, MakeParam(QueryWindowId(hwnd), 0), MakeParam(static_cast<uint16_t>(pos), command));
}

void Redraw(Hwnd hwnd) {
  InvalidateRect(hwnd, nullptr, false);
  // Paints at once, so the pressed look does not wait for the owner's work in Notify.
  UpdateWindow(hwnd);
}

// ---------------------------------------------------------------------------------------------------
// Painting.

void Bevel(gpi::Ps& ps, const Rect& r, bool pressed) {
  gpi::FillRect(ps, r, SysColorValue(SysColor::ButtonMiddle));
  if (r.Width() < 2 || r.Height() < 2) return;
  auto light = SysColorValue(pressed ? SysColor::ButtonDark : SysColor::ButtonLight);
  auto dark = SysColorValue(pressed ? SysColor::ButtonLight : SysColor::ButtonDark);
  gpi::FillRect(ps, Rect{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, light);
  gpi::FillRect(ps, Rect{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, light);
  // The dark edges come after the light ones and so own the two corners they share.
  gpi::FillRect(ps, Rect{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, dark);
  gpi::FillRect(ps, Rect{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, dark);
}

enum class Direction { Up, Down, Left, Right };

// A filled triangle pointing in the direction, centred in r.
void Triangle(gpi::Ps& ps, const Rect& r, Direction d, gpi::ColorValue color) {
  // A box of 16 by 16 gives size 4, so the rows are 1, 3, 5 and 7 pels long.
  int32_t size = std::min(r.Width(), r.Height()) / 4;
  if (size < 1) return;
  int32_t cx = r.xLeft + r.Width() / 2, cy = r.yBottom + r.Height() / 2;
  for (int32_t i = 0; i < size; ++i) {
    // Row i from the apex is 2i+1 pels long.
    switch (d) {
      case Direction::Up: {
        int32_t y = cy + size / 2 - i;
        gpi::FillRect(ps, Rect{cx - i, y, cx + i + 1, y + 1}, color);
        break;
      }
      case Direction::Down: {
        int32_t y = cy - size / 2 + i;
        gpi::FillRect(ps, Rect{cx - i, y, cx + i + 1, y + 1}, color);
        break;
      }
      case Direction::Left: {
        int32_t x = cx - size / 2 + i;
        gpi::FillRect(ps, Rect{x, cy - i, x + 1, cy + i + 1}, color);
        break;
      }
      case Direction::Right: {
        int32_t x = cx + size / 2 - i;
        gpi::FillRect(ps, Rect{x, cy - i, x + 1, cy + i + 1}, color);
        break;
      }
    }
  }
}

void Paint(Hwnd hwnd) {
  gpi::Ps ps = BeginPaint(hwnd, nullptr);
  Layout l = Measure(hwnd, ShownPos(hwnd));
  bool enabled = IsWindowEnabled(hwnd);
  // The part looks pressed only while the pointer is over it, though the press itself goes on.
  Part pressed = Word(hwnd, kOver) ? static_cast<Part>(Word(hwnd, kPart)) : kNone;
  auto glyph = SysColorValue(enabled ? SysColor::WindowText : SysColor::DisabledText);

  gpi::FillRect(ps, AxisRect(l, l.shaftLo, l.shaftHi), SysColorValue(SysColor::ScrollBar));
  if (l.hasThumb && (pressed == kPageUp || pressed == kPageDown)) {
    Rect area = pressed == kPageUp ? AxisRect(l, l.shaftLo, l.thumbLo) : AxisRect(l, l.thumbHi, l.shaftHi);
    gpi::FillRect(ps, area, SysColorValue(SysColor::ButtonDark));
  }
  Rect up = AxisRect(l, 0, l.arrow), down = AxisRect(l, l.length - l.arrow, l.length);
  Bevel(ps, up, pressed == kLineUp);
  Bevel(ps, down, pressed == kLineDown);
  Triangle(ps, up, l.vert ? Direction::Up : Direction::Left, glyph);
  Triangle(ps, down, l.vert ? Direction::Down : Direction::Right, glyph);
  // Drawn last, over the shaft.
  if (l.hasThumb) Bevel(ps, AxisRect(l, l.thumbLo, l.thumbHi), false);
  EndPaint(ps);
}

// ---------------------------------------------------------------------------------------------------
// Mouse.

void EndPress(Hwnd hwnd) {
  StopTimer(CurrentAnchor(), hwnd, kRepeatTimer);
  // Another window may have taken the capture meanwhile; it must keep it.
  if (QueryCapture() == hwnd) SetCapture(0);
  SetWord(hwnd, kPart, kNone);
  SetWord(hwnd, kOver, 0);
}

void ButtonDown(Hwnd hwnd, Point p) {
  // A press already under way is not restarted by a second button message.
  if (!IsWindowEnabled(hwnd) || Word(hwnd, kPart) != kNone) return;
  Layout l = Measure(hwnd, Word(hwnd, kPos));
  Part part = HitTest(l, p);
  if (part == kNone) return;
  SetCapture(hwnd);
  SetWord(hwnd, kPart, part);
  SetWord(hwnd, kOver, 1);
  if (part == kThumb) {
    // Must be set before the redraw, as ShownPos reads kTrackPos once kPart is kThumb.
    SetWord(hwnd, kTrackPos, Word(hwnd, kPos));
    // Held for the whole drag so that the thumb does not jump: taken 5 pels in, it keeps starting
    // 5 pels before the pointer.
    SetWord(hwnd, kGrab, AxisOf(l, p) - l.thumbLo);
    Redraw(hwnd);
    return;
  }
  Redraw(hwnd);
  // Started before the owner is told, so if the owner disables the bar in response, EndPress stops
  // this timer too.
  StartTimer(CurrentAnchor(), hwnd, kRepeatTimer, static_cast<uint32_t>(std::max(QuerySysValue(SysValue::FirstScrollRate), 1)));
  Notify(hwnd, part, Word(hwnd, kPos));
}

// The thumb follows the pointer; the position is the nearest one to where the thumb is.
void TrackThumb(Hwnd hwnd, Point p) {
  Layout l = Measure(hwnd, Word(hwnd, kTrackPos));
  if (!l.hasThumb) return;
  int32_t first = Word(hwnd, kFirst), last = Word(hwnd, kLast);
  int32_t travel = (l.shaftHi - l.shaftLo) - (l.thumbHi - l.thumbLo);
  int32_t lo = std::clamp(AxisOf(l, p) - Word(hwnd, kGrab), l.shaftLo, l.shaftLo + travel);
  // Reverses the mapping in Measure; doubling and adding travel rounds to the nearest position.
  // With a travel of 80, a range of 0 to 10 and the thumb 20 pels in, (400 + 80) / 160 gives 3.
  int32_t pos = travel > 0 ? first + static_cast<int32_t>((int64_t{lo - l.shaftLo} * (last - first) * 2 + travel) / (2 * travel))
                           : first;
  pos = std::clamp(pos, first, last);
  // Moves within the same position send nothing. The thumb is drawn from the position, so it steps
  // rather than glides.
  if (pos == Word(hwnd, kTrackPos)) return;
  SetWord(hwnd, kTrackPos, pos);
  Redraw(hwnd);
  Notify(hwnd, SB_SLIDERTRACK, pos);
}

void MouseMove(Hwnd hwnd, Point p) {
  auto part = static_cast<Part>(Word(hwnd, kPart));
  if (part == kNone) return;
  if (part == kThumb) {
    TrackThumb(hwnd, p);
    return;
  }
  // Crossing the edge of the part changes only its look; the commands come from the timer.
  int16_t over = HitTest(Measure(hwnd, Word(hwnd, kPos)), p) == part ? 1 : 0;
  if (over != Word(hwnd, kOver)) {
    SetWord(hwnd, kOver, over);
    Redraw(hwnd);
  }
}

// Arrow and shaft commands repeat while the pointer stays on the part; a page repeat stops when the
// thumb has come to the pointer.
void Repeat(Hwnd hwnd) {
  auto part = static_cast<Part>(Word(hwnd, kPart));
  // A tick with no arrow or page press to repeat just ends the timer.
  if (part == kNone || part == kThumb) {
    StopTimer(CurrentAnchor(), hwnd, kRepeatTimer);
    return;
  }
  StartTimer(CurrentAnchor(), hwnd, kRepeatTimer, static_cast<uint32_t>(std::max(QuerySysValue(SysValue::ScrollRate), 1)));
  // A timer message carries no point, so the pointer is asked for. kPos may have changed since the
  // last tick, and once the thumb lies under the pointer the hit is kThumb, not the page.
  bool over = HitTest(Measure(hwnd, Word(hwnd, kPos)), PointerIn(hwnd)) == part;
  if (over != (Word(hwnd, kOver) != 0)) {
    SetWord(hwnd, kOver, over ? 1 : 0);
    Redraw(hwnd);
  }
  if (over) Notify(hwnd, part, Word(hwnd, kPos));
}

void ButtonUp(Hwnd hwnd) {
  auto part = static_cast<Part>(Word(hwnd, kPart));
  if (part == kNone) return;
  // Read before EndPress clears the press. The redraw then shows the thumb at kPos until the owner
  // sets the new position.
  int32_t track = Word(hwnd, kTrackPos);
  EndPress(hwnd);
  Redraw(hwnd);
  if (part == kThumb) Notify(hwnd, SB_SLIDERPOSITION, track);
  // kPos is read after the slider notice, so it includes what the owner set in answer to it.
  Notify(hwnd, SB_ENDSCROLL, Word(hwnd, kPos));
}

// ---------------------------------------------------------------------------------------------------
// Position, range and thumb.

void SetState(Hwnd hwnd, int32_t pos, int32_t first, int32_t last) {
  if (last < first) last = first;  // an inverted range has no positions beyond its first
  pos = std::clamp(pos, first, last);
  // Compared before the words are stored; setting the same state again causes no repaint.
  bool changed = pos != Word(hwnd, kPos) || first != Word(hwnd, kFirst) || last != Word(hwnd, kLast);
  SetWord(hwnd, kPos, pos);
  SetWord(hwnd, kFirst, first);
  SetWord(hwnd, kLast, last);
  if (changed) InvalidateRect(hwnd, nullptr, false);
}

}  // namespace

MResult ScrollBarWndProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_PAINT:
      Paint(hwnd);
      return 0;
    case VM_BUTTON1DOWN:
    // A quick second click arrives as a double click and must count as another press.
    case VM_BUTTON1DBLCLK:
      ButtonDown(hwnd, ParamPoint(mp1));
      return 1;
    case VM_MOUSEMOVE:
      MouseMove(hwnd, ParamPoint(mp1));
      return 1;
    case VM_BUTTON1UP:
      ButtonUp(hwnd);
      return 1;
    case VM_TIMER:
      if (mp1 != kRepeatTimer) return DefWindowProc(hwnd, msg, mp1, mp2);
      Repeat(hwnd);
      return 0;
    case VM_ENABLE:
      if (mp1 == 0 && Word(hwnd, kPart) != kNone) EndPress(hwnd);  // a greyed bar lets go at once
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case VM_SIZE:
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case SBM_SETSCROLLBAR:
      SetState(hwnd, static_cast<int16_t>(ParamLo(mp1)), static_cast<int16_t>(ParamLo(mp2)),
               static_cast<int16_t>(ParamHi(mp2)));
      return 1;
    case SBM_SETPOS:
      // Clamped to the current range, so a position beyond it needs the range set first or along
      // with it.
      SetState(hwnd, static_cast<int16_t>(ParamLo(mp1)), Word(hwnd, kFirst), Word(hwnd, kLast));
      return 1;
    case SBM_QUERYPOS:
      // Returned as an unsigned word: -1 comes back as 65535, and the caller must cast it to 16
      // signed bits.
      return static_cast<uint16_t>(Word(hwnd, kPos));
    case SBM_QUERYRANGE:
      return MakeParam(static_cast<uint16_t>(Word(hwnd, kFirst)), static_cast<uint16_t>(Word(hwnd, kLast)));
    case SBM_SETTHUMBSIZE: {
      bool changed = ParamLo(mp1) != static_cast<uint16_t>(Word(hwnd, kVisible)) ||
                     ParamHi(mp1) != static_cast<uint16_t>(Word(hwnd, kTotal));
      SetWindowUShort(hwnd, kVisible, ParamLo(mp1));
      SetWindowUShort(hwnd, kTotal, ParamHi(mp1));
      if (changed) InvalidateRect(hwnd, nullptr, false);
      return 1;
    }
    case VM_DESTROY:
      // Ends the timer and the capture when the bar goes away in mid-press.
      if (Word(hwnd, kPart) != kNone) EndPress(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

namespace detail {

void RegisterScrollBarClass() {
  // kDataBytes reserves the window words that hold all the bar's state.
  RegisterClass(0, kScrollBarClass, ScrollBarWndProc, CS_SYNCPAINT, kDataBytes);
}

}  // namespace detail
}  // namespace vantry
