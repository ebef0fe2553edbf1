// Standard frames: creation with their controls, layout, painting of the border and of the
// minimized icon, moving and sizing with the mouse, the system commands, and forwarding to the client.
#include "vantry/frame.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "builtin.h"
#include "control_util.h"
#include "engine.h"
#include "frame_internal.h"
#include "gpi/icon.h"
#include "gpi/font.h"
#include "gpi/text.h"
#include "vantry/menu.h"
#include "vantry/scrollbar.h"
#include "vantry/tasklist.h"

namespace vantry {
namespace detail {

namespace {

// Keeps one record per standard frame and uses it to lay out, paint, move and size the frame and
// to answer its messages. CreateStdWindow creates the frame hidden, adds the record, then the
// controls and the client, and calls LayoutFrame before showing it. Button clicks and title bar
// double clicks reach the frame as posted VM_SYSCOMMAND messages, while drags on the frame or its
// title bar share the tracking fields of the record. VM_DESTROY destroys the children first and
// then drops the record. Coordinates grow upwards, so yBottom is the smaller y.
struct FrameRecords {
  std::mutex mu;
  std::unordered_map<Hwnd, FrameData> byFrame;
};

FrameRecords& Frames() { return Part<FrameRecords>(); }

int32_t Sys(SysValue v) { return QuerySysValue(v); }

bool Has(Hwnd frame, uint16_t id) { return WindowFromID(frame, id) != 0; }

}  // namespace

// The lock covers only the lookup, not the fields behind the returned pointer. The result is null
// for a window without a record, which includes a frame whose CreateWindow call has not yet
// returned to CreateStdWindow.
FrameData* FrameDataOf(Hwnd frame) {
  FrameRecords& f = Frames();
  std::lock_guard lk(f.mu);
  auto it = f.byFrame.find(frame);
  return it == f.byFrame.end() ? nullptr : &it->second;  // nodes stay put until the frame goes
}

// A sizing or dialog border takes precedence over the thin one when several flags are set. Callers
// use the one width for all four sides.
int32_t FrameBorder(uint32_t fcf) {
  if (fcf & (FCF_SIZEBORDER | FCF_DLGBORDER)) return Sys(SysValue::SizeBorderWidth);
  if (fcf & FCF_BORDER) return Sys(SysValue::BorderWidth);
  return 0;
}

// Cuts strips off the inner area: title row and menu from the top, scroll bars from the right and
// bottom, and the client gets the rest. With size 200x150, border 4, title 20, menu 18 and scroll
// bars 16, the title row spans y 126 to 146, the menu 108 to 126, and the client is {4, 20, 180,
// 108}. Parts whose control does not exist keep their default rectangle.
FrameLayout ComputeFrameLayout(Hwnd frame, Size size) {
  FrameLayout l;
  FrameData* d = FrameDataOf(frame);
  int32_t b = FrameBorder(d ? d->fcf : 0);
  // Stops the inner area from turning inside out: with a border of 4 and a width of 6, both x
  // edges become 4.
  Rect inner{b, b, std::max(size.cx - b, b), std::max(size.cy - b, b)};
  int32_t top = inner.yTop;
  bool sys = Has(frame, FID_SYSMENU), title = Has(frame, FID_TITLEBAR), minmax = Has(frame, FID_MINMAX);
  if (sys || title || minmax) {
    int32_t t = Sys(SysValue::TitleBarHeight);
    Rect row{inner.xLeft, top - t, inner.xRight, top};
    int32_t left = row.xLeft, right = row.xRight;
    if (sys) {
      l.sysMenu = {left, row.yBottom, left + t, row.yTop};
      left += t;
    }
    if (minmax) {
      uint32_t style = QueryWindowStyle(WindowFromID(frame, FID_MINMAX));
      int32_t n = ((style & FCF_MINBUTTON) ? 1 : 0) + ((style & FCF_MAXBUTTON) ? 1 : 0);
      // In a narrow frame the buttons are cut off at the system menu instead of overlapping it;
      // the title bar then gets what is left between the two.
      l.minMax = {std::max(left, right - n * Sys(SysValue::MinMaxButtonWidth)), row.yBottom, right, row.yTop};
      right = l.minMax.xLeft;
    }
    if (title) l.titleBar = {left, row.yBottom, right, row.yTop};
    top -= t;
  }
  if (Has(frame, FID_MENU)) {
    l.menu = {inner.xLeft, top - Sys(SysValue::MenuHeight), inner.xRight, top};
    top = l.menu.yBottom;
  }
  int32_t bottom = inner.yBottom, right = inner.xRight;
  bool v = Has(frame, FID_VERTSCROLL), h = Has(frame, FID_HORZSCROLL);
  if (v) right -= Sys(SysValue::VScrollWidth);
  if (h) {
    // The horizontal bar ends where the vertical one begins, and the vertical one starts above it,
    // so with both present the corner square belongs to neither.
    l.hScroll = {inner.xLeft, bottom, right, bottom + Sys(SysValue::HScrollHeight)};
    bottom = l.hScroll.yTop;
  }
  if (v) l.vScroll = {right, bottom, inner.xRight, top};
  l.client = {inner.xLeft, bottom, right, std::max(top, bottom)};
  return l;
}

// Places whichever controls exist; it runs for VM_SIZE and FM_UPDATEFRAME, so a control added or
// removed later takes effect once the frame gets one of these. Showing and hiding goes along with
// the placement, which also undoes the hiding after a restore.
void LayoutFrame(Hwnd frame) {
  Rect r;
  if (!QueryWindowRect(frame, r)) return;
  bool minimized = QueryWindowStyle(frame) & WS_MINIMIZED;
  FrameLayout l = ComputeFrameLayout(frame, {r.Width(), r.Height()});
  const std::pair<uint16_t, Rect> parts[] = {{FID_SYSMENU, l.sysMenu}, {FID_TITLEBAR, l.titleBar},
                                             {FID_MINMAX, l.minMax},   {FID_MENU, l.menu},
                                             {FID_VERTSCROLL, l.vScroll}, {FID_HORZSCROLL, l.hScroll},
                                             {FID_CLIENT, l.client}};
  for (auto& [id, rect] : parts) {
    Hwnd c = WindowFromID(frame, id);
    if (!c) continue;
    // A minimized frame is its icon: its controls and client wait, hidden, for the restore.
    uint32_t show = minimized ? SWP_HIDE : SWP_SHOW;
    SetWindowPos(c, 0, rect.xLeft, rect.yBottom, rect.Width(), rect.Height(), SWP_MOVE | SWP_SIZE | show);
  }
  InvalidateRect(frame, nullptr, false);
}

// Converts r in place between client and frame rectangles by adding or removing the margins. With
// a border of 4 and a title of 20 the margins are 4 left, right and below and 24 above, so the
// client {100, 100, 300, 200} gives the frame {96, 96, 304, 224}.
bool CalcFrameRectFor(Hwnd frame, Rect& r, bool clientToFrame) {
  FrameData* d = FrameDataOf(frame);
  if (!d) return false;
  // The decorations around the client: measured from a large frame, so that nothing is squeezed.
  FrameLayout l = ComputeFrameLayout(frame, {10000, 10000});
  int32_t left = l.client.xLeft, bottom = l.client.yBottom;
  int32_t right = 10000 - l.client.xRight, top = 10000 - l.client.yTop;
  if (clientToFrame) {
    r = {r.xLeft - left, r.yBottom - bottom, r.xRight + right, r.yTop + top};
  } else {
    r = {r.xLeft + left, r.yBottom + bottom, r.xRight - right, r.yTop - top};
  }
  return true;
}

namespace {

Hwnd MakeControl(Hwnd frame, std::string_view cls, uint16_t id, uint32_t style, MParam data = 0) {
  CreateStruct cs;
  cs.parent = frame;
  cs.owner = frame;
  cs.className = cls;
  cs.id = id;
  cs.style = style | WS_VISIBLE;
  cs.createData = data;
  return CreateWindow(cs);
}

bool IsActiveFrame(Hwnd frame) { return QueryActiveWindow() == frame; }

// Which edges a press at p (frame coordinates) grabs: 1 left, 2 right, 4 bottom, 8 top. Near a
// corner both of its edges move.
int SizeEdgesAt(Hwnd frame, Point p) {
  FrameData* d = FrameDataOf(frame);
  if (!d || !(d->fcf & FCF_SIZEBORDER)) return 0;
  Rect r;
  QueryWindowRect(frame, r);
  int32_t b = FrameBorder(d->fcf);
  // The corner zone runs along the border for at least the height of a title bar, so a corner is
  // easier to hit than the border's own width would allow. With border 4 and title 20, a press at
  // (10, 2) lies in the bottom border and within 20 of the left edge, giving 1 | 4 = 5; a press at
  // (100, 2) in a frame 200 wide gives only 4.
  int32_t corner = std::max(b, Sys(SysValue::TitleBarHeight));
  bool inBorder = p.x < b || p.x >= r.xRight - b || p.y < b || p.y >= r.yTop - b;
  if (!inBorder) return 0;
  int edges = 0;
  if (p.x < corner) edges |= 1;
  if (p.x >= r.xRight - corner) edges |= 2;
  if (p.y < corner) edges |= 4;
  if (p.y >= r.yTop - corner) edges |= 8;
  return edges;
}

void PaintMinimized(Hwnd frame, gpi::Ps& ps, const Rect& r, FrameData* d) {
  gpi::FillRect(ps, r, SysColorValue(SysColor::Background));
  int32_t iw = Sys(SysValue::IconWidth), ih = Sys(SysValue::IconHeight);
  const gpi::Icon* icon = d ? d->icon : nullptr;
  // This point uses the system icon size even when the icon drawn has another, so the title below
  // starts at the same height for every frame.
  Point at{(r.Width() - iw) / 2, r.yTop - ih - 2};
  if (icon) {
    gpi::DrawIcon(ps, {(r.Width() - icon->Width()) / 2, r.yTop - icon->Height() - 2}, *icon);
  } else {
    // A frame without an icon shows a small window in its place.
    Rect box{at.x + 2, at.y + 4, at.x + iw - 2, at.y + ih - 2};
    gpi::FillRect(ps, box, SysColorValue(SysColor::Window));
    gpi::DrawBorder(ps, box, 1, 1, SysColorValue(SysColor::WindowFrame));
    gpi::FillRect(ps, {box.xLeft + 1, box.yTop - 7, box.xRight - 1, box.yTop - 1}, SysColorValue(SysColor::ActiveTitle));
  }
  std::string title = QueryWindowText(frame);
  bool active = IsActiveFrame(frame);
  gpi::ColorValue fg = SysColorValue(active ? SysColor::HighlightForeground : SysColor::IconText);
  gpi::ColorValue bg = SysColorValue(active ? SysColor::HighlightBackground : SysColor::Background);
  // The title goes in the small dialog font, so that two lines fit below the icon: titles often
  // share their first words, and one line would show only those.
  ps.font = DialogFont();
  int32_t lh = gpi::QueryFontMetrics(ps).maxBaselineExt;
  Rect line{r.xLeft, at.y - 1 - lh, r.xRight, at.y - 1};
  std::string_view rest = title;
  // Draws at most two lines, and only while a whole line still fits above the bottom edge.
  // DrawText reports how much of the text it consumed; zero ends the loop, as the second pass
  // would start at the same place.
  for (int i = 0; i < 2 && !rest.empty() && line.yBottom >= r.yBottom; ++i) {
    size_t n = gpi::DrawText(ps, rest, line, fg, bg, gpi::kTextCenter | gpi::kTextWordBreak);
    if (n == 0) break;
    rest.remove_prefix(std::min(n, rest.size()));
    line = line.Offset(0, -lh);
  }
}

void PaintFrame(Hwnd frame) {
  Rect update;
  gpi::Ps ps = BeginPaint(frame, &update);
  Rect r;
  QueryWindowRect(frame, r);
  FrameData* d = FrameDataOf(frame);
  if (QueryWindowStyle(frame) & WS_MINIMIZED) {
    PaintMinimized(frame, ps, r, d);
  } else {
    bool active = IsActiveFrame(frame);
    // The controls and the client are children and clip themselves out: what is left is the
    // border, and for a frame without client (a dialog) its background.
    gpi::FillRect(ps, r, SysColorValue(WindowFromID(frame, FID_CLIENT) ? (active ? SysColor::ActiveBorder : SysColor::InactiveBorder)
                                                                    : SysColor::DialogBackground));
    int32_t b = FrameBorder(d ? d->fcf : 0);
    if (b > 0) {
      // The order matters: the full border goes down first, then the outline over its outermost
      // pixel and a dark line over its innermost one. With b = 4 that inner line is inset by 3.
      // Borders of 1 or 2 get only the outline.
      gpi::DrawBorder(ps, r, b, b, SysColorValue(active ? SysColor::ActiveBorder : SysColor::InactiveBorder));
      gpi::DrawBorder(ps, r, 1, 1, SysColorValue(SysColor::WindowFrame));
      if (b > 2) gpi::DrawBorder(ps, {r.xLeft + b - 1, r.yBottom + b - 1, r.xRight - b + 1, r.yTop - b + 1}, 1, 1,
                                 SysColorValue(SysColor::ButtonDark));
    }
  }
  EndPaint(ps);
}

// Records the pointer and the frame position at the press; Track measures each later move against
// these. The capture keeps pointer messages coming to captureWindow when the pointer leaves it,
// and trackCapture remembers which window that is.
void StartTracking(Hwnd frame, Hwnd captureWindow, FrameData* d, FrameData::Track track, int edges) {
  d->track = track;
  d->edges = edges;
  d->trackStart = QueryMsgPos(CurrentAnchor());
  QueryWindowPos(frame, d->startPos);
  d->trackCapture = captureWindow;
  SetCapture(captureWindow);
}

// Computes the position afresh from the start of the drag on each move, so limits applied along
// the way do not add up to an offset between pointer and frame.
void Track(Hwnd frame, FrameData* d) {
  Point now = QueryMsgPos(CurrentAnchor());
  int32_t dx = now.x - d->trackStart.x, dy = now.y - d->trackStart.y;
  const Swp& s = d->startPos;
  if (d->track == FrameData::Track::Move) {
    SetWindowPos(frame, 0, s.x + dx, s.y + dy, 0, 0, SWP_MOVE);
    return;
  }
  // The smallest width leaves room for two title-height squares and two buttons, whether or not
  // this frame has those controls.
  int32_t minW = 2 * Sys(SysValue::TitleBarHeight) + 2 * Sys(SysValue::MinMaxButtonWidth);
  int32_t minH = Sys(SysValue::TitleBarHeight) + 2 * Sys(SysValue::SizeBorderHeight);
  int32_t x = s.x, y = s.y, cx = s.cx, cy = s.cy;
  if (d->edges & 1) {
    // Limiting dx rather than cx keeps the right edge still. With cx 200, minW 100 and dx 150, dx
    // becomes 100: x moves by 100 and cx shrinks to 100, so x + cx is unchanged. The bottom edge
    // below works the same way with dy.
    dx = std::min(dx, cx - minW);
    x += dx;
    cx -= dx;
  }
  if (d->edges & 2) cx = std::max(cx + dx, minW);
  if (d->edges & 4) {
    dy = std::min(dy, cy - minH);
    y += dy;
    cy -= dy;
  }
  if (d->edges & 8) cy = std::max(cy + dy, minH);
  SetWindowPos(frame, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

void EndTracking(FrameData* d) {
  // Without a drag in progress the capture is left alone, since it may belong to another window.
  if (d->track == FrameData::Track::None) return;
  d->track = FrameData::Track::None;
  SetCapture(0);
}

// Pointer moves and the release while the frame or its title bar (self) tracks a move or a size.
MResult TrackingMouse(Hwnd frame, Hwnd self, FrameData* d, Msg msg) {
  if (!d) return 1;
  // The frame and its title bar share one record, so a move counts only in the window that took
  // the capture for this drag.
  if (msg == VM_MOUSEMOVE && d->track != FrameData::Track::None && d->trackCapture == self) Track(frame, d);
  if (msg == VM_BUTTON1UP) EndTracking(d);
  return 1;
}

MResult SysCommand(Hwnd frame, uint16_t cmd) {
  FrameData* d = FrameDataOf(frame);
  switch (cmd) {
    case SC_CLOSE: {
      // The client, when there is one, gets VM_CLOSE in place of the frame and so decides what
      // closing means; its answer is returned.
      Hwnd client = WindowFromID(frame, FID_CLIENT);
      return SendMsg(client ? client : frame, VM_CLOSE);
    }
    case SC_MINIMIZE:
      // The command is ignored unless the frame was created with the matching button flag,
      // whichever control or menu sent it. SC_RESTORE below has no such condition.
      if (d && (d->fcf & FCF_MINBUTTON)) SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      if (d && (d->fcf & FCF_MAXBUTTON)) SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ACTIVATE);
      return 0;
    case SC_RESTORE:
      SetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE | SWP_SHOW | SWP_ACTIVATE);
      return 0;
    case SC_MOVE:
      if (d) StartTracking(frame, frame, d, FrameData::Track::Move, 0);
      return 0;
    case SC_SIZE:
      // Sizing from a command has no pressed edge to go by, so it drags the right and bottom
      // edges. A minimized frame cannot be sized.
      if (d && (d->fcf & FCF_SIZEBORDER) && !(QueryWindowStyle(frame) & WS_MINIMIZED))
        StartTracking(frame, frame, d, FrameData::Track::Size, 2 | 4);
      return 0;
    case SC_TASKMANAGER:
      ShowTaskList();
      return 0;
    case SC_NEXT: {
      Hwnd bottom = QueryWindow(frame, Relation::Bottom);
      if (bottom && bottom != frame) SetActiveWindow(bottom);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

MResult TitleBarProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  Hwnd frame = QueryWindow(hwnd, Relation::Parent);
  FrameData* d = FrameDataOf(frame);
  switch (msg) {
    case VM_PAINT: {
      gpi::Ps ps = BeginPaint(hwnd, nullptr);
      Rect r;
      QueryWindowRect(hwnd, r);
      bool active = IsActiveFrame(frame);
      gpi::ColorValue bg = SysColorValue(active ? SysColor::ActiveTitle : SysColor::InactiveTitle);
      gpi::ColorValue fg = SysColorValue(active ? SysColor::ActiveTitleText : SysColor::InactiveTitleText);
      gpi::FillRect(ps, r, bg);
      gpi::DrawText(ps, QueryWindowText(frame), {r.xLeft + 2, r.yBottom, r.xRight - 2, r.yTop}, fg, bg,
                    gpi::kTextCenter | gpi::kTextVCenter);
      EndPaint(ps);
      return 0;
    }
    case VM_BUTTON1DOWN:
      // The frame is what moves, but the title bar takes the capture, so the following moves and
      // the release arrive in this procedure.
      if (d) StartTracking(frame, hwnd, d, FrameData::Track::Move, 0);
      return 1;
    case VM_MOUSEMOVE:
    case VM_BUTTON1UP:
      return TrackingMouse(frame, hwnd, d, msg);
    case VM_BUTTON1DBLCLK:
      // The first press of the double click may have started a move; it has to end before the
      // frame changes its size. The command is posted, so it runs after this message is done, and
      // SysCommand drops SC_MAXIMIZE for a frame without FCF_MAXBUTTON.
      if (d) EndTracking(d);
      PostMsg(frame, VM_SYSCOMMAND, (QueryWindowStyle(frame) & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE, CMDSRC_OTHER);
      return 1;
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

namespace {

// The buttons of the minimize/maximize control, from the left.
std::vector<uint16_t> MinMaxButtons(Hwnd hwnd) {
  Hwnd frame = QueryWindow(hwnd, Relation::Parent);
  // The control's own style carries the FCF button bits, because CreateStdWindow passes them as
  // its style.
  uint32_t style = QueryWindowStyle(hwnd);
  std::vector<uint16_t> b;
  if (style & FCF_MINBUTTON) b.push_back(SC_MINIMIZE);
  // The second button follows the frame's state, so painting and clicking must both ask this
  // function to agree on what the button does.
  if (style & FCF_MAXBUTTON) b.push_back((QueryWindowStyle(frame) & WS_MAXIMIZED) ? SC_RESTORE : SC_MAXIMIZE);
  return b;
}

void DrawButtonGlyph(gpi::Ps& ps, const Rect& r, uint16_t cmd) {
  gpi::FillRect(ps, r, SysColorValue(SysColor::ButtonMiddle));
  gpi::DrawBorder(ps, r, 1, 1, SysColorValue(SysColor::ButtonDark));
  // The light top and left lines go over the dark border but stop one pixel short of the top right
  // and bottom left corners, which gives the button its raised look.
  gpi::FillRect(ps, {r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop}, SysColorValue(SysColor::ButtonLight));
  gpi::FillRect(ps, {r.xLeft, r.yBottom + 1, r.xLeft + 1, r.yTop}, SysColorValue(SysColor::ButtonLight));
  int32_t w = r.Width(), h = r.Height();
  gpi::ColorValue ink = SysColorValue(SysColor::WindowText);
  if (cmd == SC_MINIMIZE) {
    gpi::FillRect(ps, {r.xLeft + w / 3, r.yBottom + h / 3, r.xRight - w / 3, r.yBottom + h / 3 + 2}, ink);
  } else if (cmd == SC_MAXIMIZE) {
    Rect box{r.xLeft + w / 4, r.yBottom + h / 4, r.xRight - w / 4, r.yTop - h / 4};
    gpi::DrawBorder(ps, box, 1, 1, ink);
    gpi::FillRect(ps, {box.xLeft, box.yTop - 2, box.xRight, box.yTop}, ink);
  } else {
    Rect back{r.xLeft + w / 3, r.yBottom + h / 3, r.xRight - w / 5, r.yTop - h / 5};
    Rect front{r.xLeft + w / 5, r.yBottom + h / 5, r.xRight - w / 3, r.yTop - h / 3};
    gpi::DrawBorder(ps, back, 1, 1, ink);
    // Filling the front box hides the part of the back box behind it; it has to come after the
    // back box and before the front outline.
    gpi::FillRect(ps, front, SysColorValue(SysColor::ButtonMiddle));
    gpi::DrawBorder(ps, front, 1, 1, ink);
  }
}

}  // namespace

MResult MinMaxProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_PAINT: {
      gpi::Ps ps = BeginPaint(hwnd, nullptr);
      Rect r;
      QueryWindowRect(hwnd, r);
      auto buttons = MinMaxButtons(hwnd);
      // An empty list must not reach the division.
      int32_t bw = buttons.empty() ? 0 : r.Width() / static_cast<int32_t>(buttons.size());
      for (size_t i = 0; i < buttons.size(); ++i) {
        int32_t x = r.xLeft + static_cast<int32_t>(i) * bw;
        DrawButtonGlyph(ps, {x, r.yBottom, x + bw, r.yTop}, buttons[i]);
      }
      EndPaint(ps);
      return 0;
    }
    case VM_BUTTON1DOWN: {
      Rect r;
      QueryWindowRect(hwnd, r);
      auto buttons = MinMaxButtons(hwnd);
      if (buttons.empty()) return 1;
      int32_t bw = std::max<int32_t>(r.Width() / static_cast<int32_t>(buttons.size()), 1);
      // Negative x is raised to 0 before the conversion to size_t, and the index is capped because
      // the division leaves a remainder. With width 51 and two buttons bw is 25, so x = 30 gives
      // button 1, and x = 50 gives 2, which is capped to 1.
      size_t i = std::min(static_cast<size_t>(std::max(ParamPoint(mp1).x, 0) / bw), buttons.size() - 1);
      PostMsg(QueryWindow(hwnd, Relation::Parent), VM_SYSCOMMAND, buttons[i], MakeParam(CMDSRC_PUSHBUTTON, 1));
      return 1;
    }
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void RegisterFrameClasses() {
  RegisterClass(0, kFrameClass, FrameWndProc, CS_FRAME, 0);
  RegisterClass(0, kTitleBarClass, TitleBarProc, 0, 0);
  RegisterClass(0, kMinMaxClass, MinMaxProc, 0, 0);
}

// Erasing the record frees the frame's heap and its owned icon and ends the life of any pointer
// obtained from FrameDataOf.
void ForgetFrame(Hwnd frame) {
  FrameRecords& f = Frames();
  std::lock_guard lk(f.mu);
  f.byFrame.erase(frame);
}

// Takes over the heap and the owned icon from data. If the handle already has a record, its
// contents are replaced.
void AddFrame(Hwnd frame, FrameData data) {
  FrameRecords& f = Frames();
  std::lock_guard lk(f.mu);
  f.byFrame[frame] = std::move(data);
}

}  // namespace detail

using namespace detail;

MResult FrameWndProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  // Null for messages that arrive during CreateWindow, before AddFrame has run, so each case that
  // uses d has to allow for that.
  FrameData* d = FrameDataOf(hwnd);
  switch (msg) {
    case VM_PAINT:
      PaintFrame(hwnd);
      return 0;
    case VM_SIZE:
    case FM_UPDATEFRAME:
      LayoutFrame(hwnd);
      return 0;
    case VM_ACTIVATE:
      InvalidateRect(hwnd, nullptr, true);
      return 0;
    case VM_SETFOCUS:
      // The frame passes the focus on to its client.
      if (mp2) {
        // A nonzero mp2 means the focus was gained. This nested SetFocus makes the frame lose the
        // focus again, which arrives here with mp2 zero and does nothing, so the two do not loop.
        if (Hwnd client = WindowFromID(hwnd, FID_CLIENT)) SetFocus(client);
      }
      return 0;
    case VM_SETTEXT: {
      MResult r = DefWindowProc(hwnd, msg, mp1, mp2);
      InvalidateRect(hwnd, nullptr, true);
      return r;
    }
    case VM_SYSCOMMAND:
      return SysCommand(hwnd, ParamLo(mp1));
    case VM_COMMAND:
    case VM_HELP:
    case VM_CONTROL:
    case VM_INITMENU:
    case VM_MENUSELECT:
    case VM_MENUEND:
    case VM_VSCROLL:
    case VM_HSCROLL:
    case VM_SAVEAPPLICATION: {
      Hwnd client = WindowFromID(hwnd, FID_CLIENT);
      // Notifications from the controls and menus end up in the client unchanged; without a client
      // the answer is 0.
      return client ? SendMsg(client, msg, mp1, mp2) : 0;
    }
    case VM_CHAR: {
      // Key releases are offered to the menus only for Alt and F10; presses are offered whatever
      // the key. The menu bar is asked before the system menu, and the first one to answer nonzero
      // consumes the key.
      if (!(ParamLo(mp1) & KC_KEYUP) || ParamHi(mp2) == VK_ALT || ParamHi(mp2) == VK_F10) {
        for (uint16_t id : {FID_MENU, FID_SYSMENU}) {
          Hwnd menu = WindowFromID(hwnd, id);
          if (menu && SendMsg(menu, MM_TRANSLATEKEY, mp1, mp2)) return 1;
        }
      }
      return DefWindowProc(hwnd, msg, mp1, mp2);
    }
    case VM_BUTTON1DOWN: {
      if (!d) return 0;
      // A minimized frame can be dragged from any point of it, while a normal one reacts only on
      // its sizing border; elsewhere no tracking starts.
      if (QueryWindowStyle(hwnd) & WS_MINIMIZED) {
        StartTracking(hwnd, hwnd, d, FrameData::Track::Move, 0);
      } else if (int edges = SizeEdgesAt(hwnd, ParamPoint(mp1))) {
        StartTracking(hwnd, hwnd, d, FrameData::Track::Size, edges);
      }
      return 1;
    }
    case VM_MOUSEMOVE:
    case VM_BUTTON1UP:
      return TrackingMouse(hwnd, hwnd, d, msg);
    case VM_BUTTON1DBLCLK:
      if (d) EndTracking(d);
      if (QueryWindowStyle(hwnd) & WS_MINIMIZED) PostMsg(hwnd, VM_SYSCOMMAND, SC_RESTORE, CMDSRC_OTHER);
      return 1;
    case FM_QUERYCONTROLHEAP:
      // The frame keeps ownership: the heap returned here lives until the record is dropped in
      // VM_DESTROY.
      return d && d->heap ? reinterpret_cast<MResult>(d->heap.get()) : 0;
    case FM_CALCFRAMERECT:
      // mp1 is the address of a Rect that is changed in place, and a nonzero mp2 asks for client
      // to frame. A null address answers 0.
      return mp1 && CalcFrameRectFor(hwnd, *reinterpret_cast<Rect*>(mp1), mp2 != 0) ? 1 : 0;
    case FM_SETACCELTABLE:
      // Only the pointer is stored, so the table has to outlive its use by the frame.
      if (d) d->accel = reinterpret_cast<const AccelTable*>(mp1);
      return 1;
    case FM_QUERYACCELTABLE:
      return d ? reinterpret_cast<MResult>(d->accel) : 0;
    case FM_SETICON:
      if (!d) return 0;
      d->ownedIcon.reset();
      // The frame does not own an icon set this way; its owner must keep it alive while it is in
      // use. Null makes PaintMinimized draw the small window instead.
      d->icon = reinterpret_cast<const gpi::Icon*>(mp1);
      InvalidateRect(hwnd, nullptr, false);
      return 1;
    case FM_QUERYICON:
      return d ? reinterpret_cast<MResult>(d->icon) : 0;
    case VM_DESTROY: {
      // The client and the controls go first, while the frame's heap still holds what they use.
      for (Hwnd c : QueryChildren(hwnd)) DestroyWindow(c);
      ForgetFrame(hwnd);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Returns 0 if the frame or a requested client cannot be created; *client is then 0 as well. A
// control that fails to appear does not stop the creation.
Hwnd CreateStdWindow(const FrameCreate& fc, Hwnd* client) {
  if (client) *client = 0;
  CreateStruct cs;
  cs.parent = fc.parent ? fc.parent : kDesktop;
  cs.owner = fc.owner;
  cs.className = kFrameClass;
  cs.text = fc.title;
  // Visibility is held back until the controls are laid out, and the ShowWindow call at the end
  // applies it.
  cs.style = fc.frameStyle & ~WS_VISIBLE;
  cs.id = fc.frameId;
  Hwnd frame = CreateWindow(cs);
  if (!frame) return 0;

  FrameData data;
  data.fcf = fc.flags;
  data.heap = std::make_unique<Heap>();
  if (fc.flags & FCF_ACCELTABLE) data.accel = FindAccelTable(fc.resourceId);
  if (fc.flags & FCF_ICON) {
    if (const std::vector<uint8_t>* bytes = FindPointer(fc.resourceId)) data.ownedIcon = gpi::IconFromData(*bytes);
    // The plain pointer stays valid when data is moved into the map, since moving the owner does
    // not move the icon itself.
    data.icon = data.ownedIcon.get();
  }
  // This must come before the controls and the client: once they exist they may ask the frame for
  // its heap, and FrameWndProc finds it only through the record.
  AddFrame(frame, std::move(data));

  // Controls whose classes the engine lacks are simply not there; the frame lays out what it has.
  if (fc.flags & FCF_SYSMENU) {
    MenuTemplate sys = SystemMenuTemplate();  // the menu window keeps its own copy
    MakeControl(frame, kMenuClass, FID_SYSMENU, MS_ACTIONBAR | MS_TITLEBUTTON, reinterpret_cast<MParam>(&sys));
  }
  if (fc.flags & FCF_TITLEBAR) MakeControl(frame, kTitleBarClass, FID_TITLEBAR, 0);
  // The same bits serve as frame flags and as the control's style, so a frame with only one of the
  // two buttons gets a control with just that button.
  if (fc.flags & FCF_MINMAX) MakeControl(frame, kMinMaxClass, FID_MINMAX, fc.flags & FCF_MINMAX);
  if (fc.flags & FCF_MENU) {
    // Without a menu for this resource no control is made, and ComputeFrameLayout then reserves no
    // row for it.
    if (const MenuTemplate* menu = FindMenu(fc.resourceId))
      MakeControl(frame, kMenuClass, FID_MENU, MS_ACTIONBAR, reinterpret_cast<MParam>(menu));
  }
  if (fc.flags & FCF_VERTSCROLL) MakeControl(frame, kScrollBarClass, FID_VERTSCROLL, SBS_VERT);
  if (fc.flags & FCF_HORZSCROLL) MakeControl(frame, kScrollBarClass, FID_HORZSCROLL, SBS_HORZ);
  if (!fc.clientClass.empty()) {
    CreateStruct ccs;
    ccs.parent = frame;
    ccs.owner = frame;
    ccs.className = fc.clientClass;
    ccs.id = FID_CLIENT;
    ccs.style = fc.clientStyle;
    ccs.createData = fc.clientCreateData;
    Hwnd c = CreateWindow(ccs);
    if (!c) {
      // Destroying the frame also removes the controls made so far and its record, through
      // VM_DESTROY.
      DestroyWindow(frame);
      return 0;
    }
    if (client) *client = c;
  }
  LayoutFrame(frame);
  if (fc.frameStyle & WS_VISIBLE) ShowWindow(frame, true);
  return frame;
}

// Goes through a message, so the frame's window procedure gives the answer. A frame without a
// record yields false and leaves r as it was.
bool CalcFrameRect(Hwnd frame, Rect& r, bool clientToFrame) {
  return SendMsg(frame, FM_CALCFRAMERECT, reinterpret_cast<MParam>(&r), clientToFrame ? 1 : 0) != 0;
}

// Snaps p to the lower left corner of the slot it lies in, without checking whether the slot is
// taken. With a work area of 640x480 at (0, 0) and slots of 100x80, (250, 170) falls in column 2,
// row 2 and gives (200, 160). Points outside go to the nearest slot: x = 630 would be column 6 and
// is clamped to 5, giving x = 500.
Point MinimizedPositionNear(Point p) {
  int32_t mw = std::max(QuerySysValue(SysValue::MinimizedWidth), 1);
  int32_t mh = std::max(QuerySysValue(SysValue::MinimizedHeight), 1);
  // The slots of the work area, as NextFreeIconSlot counts them.
  const Rect area = QueryWorkArea();
  // At least one column and row remain even if the work area is smaller than a slot, which also
  // keeps the clamp bounds in order.
  int32_t cols = std::max(area.Width() / mw, 1);
  int32_t rows = std::max(area.Height() / mh, 1);
  int32_t col = std::clamp((p.x - area.xLeft) / mw, 0, cols - 1);
  int32_t row = std::clamp((p.y - area.yBottom) / mh, 0, rows - 1);
  return {area.xLeft + col * mw, area.yBottom + row * mh};
}

uint32_t QueryFrameFlags(Hwnd frame) {
  const FrameData* d = FrameDataOf(frame);
  return d ? d->fcf : 0;
}

Point NextFreeIconSlot(Hwnd exclude) {
  if (!Running()) return {};
  // The lock is taken here and held for both the lookup of exclude and the search for a slot.
  std::lock_guard lk(E().mu);
  return NextFreeIconSlotLocked(W(exclude));
}

}  // namespace vantry
