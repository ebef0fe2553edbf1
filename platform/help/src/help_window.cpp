// The help window: a standard frame whose client shows one panel word-wrapped, scrolls it with the
// frame's vertical scroll bar, and follows links by mouse or by Tab and Enter; Back and Index are
// the items of its menu bar.
#include <algorithm>

#include "gpi/font.h"
#include "gpi/text.h"
#include "instance.h"
#include "vantry/frame.h"
#include "vantry/menu.h"
#include "vantry/scrollbar.h"

namespace help::detail {

namespace {

using namespace vantry;

// Shows one panel at a time in a window that ShowPanel creates when first needed. ShowPanel picks
// the panel, stores it in the Instance and has Relayout wrap it into lines; painting, hit testing
// and scrolling then all work from that layout and topLine. HelpClientProc turns keys, mouse,
// scroll bar, menu and HM_ messages into calls that scroll, move the link focus or come back to
// ShowPanel. CloseHelpWindow drops the window and its history but leaves the Instance, so a later
// ShowPanel builds a new window.
constexpr std::string_view kClientClass = kHelpWindowClass;
constexpr int32_t kMargin = 6;
enum : uint16_t { kCmdBack = 1, kCmdIndex = 2 };
constexpr gpi::Color kLinkColor = 0x0000A0;

// The window word holds the instance's id, not its address; callers must check the result for
// null.
Instance* InstanceOf(Hwnd client) { return Find(QueryWindowULong(client, QWL_USER)); }

// At least 1, because callers divide by it.
int32_t LineHeight(const gpi::Ps& ps) {
  gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
  return std::max(1, fm.maxBaselineExt + fm.externalLeading);
}

// Whole lines that fit between the margins: a client 200 high with lines of 14 gives (200 - 12) /
// 14 = 13. The minimum of 1 keeps paging moving in a tiny window.
int32_t VisibleLines(Hwnd client) {
  Rect r;
  QueryWindowRect(client, r);
  gpi::Ps ps = GetPS(client);
  int32_t lh = LineHeight(ps);
  ReleasePS(ps);
  return std::max(1, (r.Height() - 2 * kMargin) / lh);
}

// The highest topLine that still fills the window: 40 lines with 13 visible give 27, and a panel
// that fits whole gives 0.
int32_t LastTopLine(const Instance& in) {
  return std::max(0, static_cast<int32_t>(in.layout.lines.size()) - VisibleLines(in.client));
}

void UpdateScrollBar(Instance& in) {
  Hwnd bar = FrameControl(in.frame, FID_VERTSCROLL);
  if (!bar) return;
  // Scroll bar positions travel as signed 16-bit values, hence the cap.
  auto last = static_cast<int16_t>(std::min(LastTopLine(in), 0x7FFF));
  SetScrollBar(bar, static_cast<int16_t>(in.topLine), 0, last);
  auto total = static_cast<uint16_t>(std::min<size_t>(in.layout.lines.size(), 0xFFFF));
  SetScrollThumbSize(bar, static_cast<uint16_t>(std::min<int32_t>(VisibleLines(in.client), total)), total);
  EnableWindow(bar, last > 0);
}

// Needed whenever the client's size or the panel shown changes. A wider window wraps into fewer
// lines, so topLine is clamped again before the scroll bar is set from it.
void Relayout(Instance& in) {
  Rect r;
  QueryWindowRect(in.client, r);
  gpi::Ps ps = GetPS(in.client);
  in.layout = LayOut(ps, in.shown, std::max(1, r.Width() - 2 * kMargin));
  ReleasePS(ps);
  in.topLine = std::clamp(in.topLine, 0, LastTopLine(in));
  UpdateScrollBar(in);
  InvalidateRect(in.client, nullptr, false);
}

// Clamps by itself, so callers may pass positions before the first or beyond the last line; an
// unchanged position costs no repaint.
void ScrollTo(Instance& in, int32_t top) {
  top = std::clamp(top, 0, LastTopLine(in));
  if (top == in.topLine) return;
  in.topLine = top;
  UpdateScrollBar(in);
  InvalidateRect(in.client, nullptr, false);
}

// The first line that shows a link.
int32_t LineOfLink(const Instance& in, int32_t link) {
  for (size_t i = 0; i < in.layout.lines.size(); ++i)
    for (const Segment& s : in.layout.lines[i].segments)
      if (s.link == link) return static_cast<int32_t>(i);
  return 0;
}

void FocusLink(Instance& in, int32_t link) {
  in.focusedLink = link;
  if (link >= 0) {
    int32_t line = LineOfLink(in, link);
    int32_t visible = VisibleLines(in.client);
    if (line < in.topLine) ScrollTo(in, line);
    else if (line >= in.topLine + visible) ScrollTo(in, line - visible + 1);
  }
  InvalidateRect(in.client, nullptr, false);
}

// The index as a panel of its own: one line per term, each a link to its panel.
HelpPanel IndexPanel(const HelpFile& file) {
  HelpPanel p;
  p.number = kIndexPanel;
  p.title = "Help index";
  for (const HelpIndexEntry& e : file.index) {
    if (!p.text.empty()) p.text += '\n';
    // Taken after the line feed and before the term is added, so the range covers the term alone:
    // "Copy" and "Move" give [0, 4) and [5, 9).
    p.links.push_back({p.text.size(), p.text.size() + e.term.size(), e.panel});
    p.text += e.term;
  }
  if (p.text.empty()) p.text = "This help file has no index.";
  return p;
}

HelpPanel MissingPanel(uint16_t number) {
  HelpPanel p;
  p.number = number;
  p.title = "Help is not available";
  p.text = "The help file has no panel " + std::to_string(number) + ".";
  return p;
}

// The background is filled and the paint ended even when the instance is gone.
void Paint(Hwnd client) {
  Instance* in = InstanceOf(client);
  gpi::Ps ps = BeginPaint(client, nullptr);
  Rect r;
  QueryWindowRect(client, r);
  gpi::ColorValue back = SysColorValue(SysColor::HelpBackground);
  gpi::ColorValue fore = SysColorValue(SysColor::HelpText);
  gpi::FillRect(ps, r, back);
  if (in) {
    int32_t lh = LineHeight(ps);
    int32_t descender = gpi::QueryFontMetrics(ps).maxDescender;
    // The y axis points up, so lines are laid from yTop downwards: with yTop 200 and lines of 14,
    // the first box spans 180 to 194. LinkAtPoint and DescribeView repeat this geometry and must
    // change with it.
    int32_t top = r.yTop - kMargin;
    // Runs until top reaches the bottom edge, so a last line that fits only in part is drawn too.
    for (size_t i = static_cast<size_t>(in->topLine); i < in->layout.lines.size() && top > 0; ++i, top -= lh) {
      const Line& line = in->layout.lines[i];
      for (const Segment& s : line.segments) {
        std::string_view text = std::string_view(in->layout.text).substr(s.begin, s.end - s.begin);
        gpi::Point base{kMargin + s.x, top - lh + descender};
        gpi::Rect box{base.x, top - lh, base.x + s.width, top};
        if (s.link >= 0 && s.link == in->focusedLink) {
          gpi::FillRect(ps, box, SysColorValue(SysColor::HighlightBackground));
          gpi::DrawTextAt(ps, base, text, SysColorValue(SysColor::HighlightForeground));
        } else if (s.link >= 0) {
          gpi::DrawTextAt(ps, base, text, gpi::RgbValue(kLinkColor));
          gpi::FillRect(ps, gpi::Rect{box.xLeft, base.y - 2, box.xRight, base.y - 1}, kLinkColor);
        } else {
          gpi::DrawTextAt(ps, base, text, fore);
          // The title reads as a heading: drawn twice, a pel apart.
          if (line.title) gpi::DrawTextAt(ps, {base.x + 1, base.y}, text, fore);
        }
      }
    }
  }
  EndPaint(ps);
}

int32_t LinkAtPoint(const Instance& in, Hwnd client, Point p) {
  Rect r;
  QueryWindowRect(client, r);
  gpi::Ps ps = GetPS(client);
  int32_t lh = LineHeight(ps);
  ReleasePS(ps);
  int32_t fromTop = r.yTop - kMargin - p.y;
  // Division rounds toward zero, so without this test a point just above the text would count as
  // the first line.
  if (fromTop < 0) return -1;
  size_t line = static_cast<size_t>(in.topLine + fromTop / lh);
  if (line >= in.layout.lines.size()) return -1;
  for (const Segment& s : in.layout.lines[line].segments)
    if (s.link >= 0 && p.x >= kMargin + s.x && p.x < kMargin + s.x + s.width) return s.link;
  return -1;
}

// The index can come from a message or be -1 for no focus, hence the range check. The target is
// passed by value, as ShowPanel replaces the layout it is read from.
bool FollowLink(Instance& in, int32_t link) {
  if (link < 0 || static_cast<size_t>(link) >= in.layout.links.size()) return false;
  return ShowPanel(in, in.layout.links[static_cast<size_t>(link)].target, true);
}

bool Back(Instance& in) {
  if (in.history.empty()) return false;
  uint16_t panel = in.history.back();
  in.history.pop_back();
  // Passes false so that the panel being left is not pushed, which would make Back swing between
  // two panels.
  ShowPanel(in, panel, false);
  return true;
}

// Answers 1 for a key that is dealt with, key releases included; 0 lets the caller pass it to the
// default procedure.
MResult OnChar(Instance& in, MParam mp1, MParam mp2) {
  uint16_t flags = ParamLo(mp1);
  if (flags & KC_KEYUP) return 1;
  if (!(flags & KC_VIRTUALKEY)) return 0;
  int32_t links = static_cast<int32_t>(in.layout.links.size());
  switch (ParamHi(mp2)) {
    case VK_UP: ScrollTo(in, in.topLine - 1); return 1;
    case VK_DOWN: ScrollTo(in, in.topLine + 1); return 1;
    case VK_PAGEUP: ScrollTo(in, in.topLine - VisibleLines(in.client)); return 1;
    case VK_PAGEDOWN: ScrollTo(in, in.topLine + VisibleLines(in.client)); return 1;
    case VK_HOME: ScrollTo(in, 0); return 1;
    case VK_END: ScrollTo(in, LastTopLine(in)); return 1;
    case VK_TAB:
      // From -1 this reaches link 0, and from the last link it wraps to 0; the test on links also
      // prevents a remainder by zero.
      if (links) FocusLink(in, (in.focusedLink + 1) % links);
      return 1;
    case VK_BACKTAB:
      if (links) FocusLink(in, in.focusedLink <= 0 ? links - 1 : in.focusedLink - 1);
      return 1;
    case VK_ENTER:
    case VK_NEWLINE: FollowLink(in, in.focusedLink); return 1;
    case VK_BACKSPACE: Back(in); return 1;
    case VK_ESC: CloseHelpWindow(in); return 1;
    default: return 0;
  }
}

MResult OnVScroll(Instance& in, MParam mp2) {
  int32_t page = VisibleLines(in.client);
  switch (ParamHi(mp2)) {
    case SB_LINEUP: ScrollTo(in, in.topLine - 1); break;
    case SB_LINEDOWN: ScrollTo(in, in.topLine + 1); break;
    case SB_PAGEUP: ScrollTo(in, in.topLine - page); break;
    case SB_PAGEDOWN: ScrollTo(in, in.topLine + page); break;
    case SB_SLIDERTRACK:
    // The slider's position is a line number, since UpdateScrollBar sets the range in lines.
    case SB_SLIDERPOSITION: ScrollTo(in, static_cast<int16_t>(ParamLo(mp2))); break;
    default: break;
  }
  return 0;
}

MResult HelpClientProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  if (msg == VM_CREATE) {
    SetWindowULong(hwnd, QWL_USER, static_cast<uint32_t>(mp1));
    return 0;
  }
  // Handled before the instance check because Paint copes with a missing instance itself.
  if (msg == VM_PAINT) {
    Paint(hwnd);
    return 0;
  }
  Instance* in = InstanceOf(hwnd);
  // While the window is being created or destroyed, in->client does not hold this handle, so
  // messages sent then get default handling instead of working on half-set state.
  if (!in || in->client != hwnd) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case VM_SIZE: Relayout(*in); return 0;
    case VM_CHAR:
      if (OnChar(*in, mp1, mp2)) return 1;
      return DefWindowProc(hwnd, msg, mp1, mp2);
    case VM_BUTTON1DOWN:
      SetFocus(hwnd);
      if (int32_t link = LinkAtPoint(*in, hwnd, ParamPoint(mp1)); link >= 0) {
        in->focusedLink = link;
        FollowLink(*in, link);
      }
      return 1;
    case VM_VSCROLL: return OnVScroll(*in, mp2);
    case VM_COMMAND:
      if (ParamLo(mp1) == kCmdBack) Back(*in);
      if (ParamLo(mp1) == kCmdIndex) ShowPanel(*in, kIndexPanel, true);
      return 0;
    case HM_FOLLOW_LINK: return FollowLink(*in, static_cast<int32_t>(mp1)) ? 1 : 0;
    case HM_BACK: return Back(*in) ? 1 : 0;
    case HM_QUERYVIEW:
      if (mp1) DescribeView(*in, *reinterpret_cast<HelpView*>(mp1));
      return mp1 ? 1 : 0;
    case VM_CLOSE: CloseHelpWindow(*in); return 0;
    default: return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

MenuTemplate HelpMenu() {
  MenuTemplate t;
  // The key named in the Back item is only a label here; OnChar does the work for Backspace.
  for (auto [id, text] : {std::pair{kCmdBack, "~Back\tBackspace"}, std::pair{kCmdIndex, "~Index"}}) {
    MenuItemTemplate item;
    item.id = id;
    item.text = text;
    t.items.push_back(std::move(item));
  }
  return t;
}

bool CreateHelpWindow(Instance& in) {
  ClassInfo info;
  // The class is shared by all help windows, so it is registered only when not yet known.
  if (!QueryClassInfo(kClientClass, info) && !RegisterClass(in.hab, kClientClass, HelpClientProc, CS_SIZEREDRAW, 0))
    return false;
  FrameCreate fc;
  fc.flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_VERTSCROLL | FCF_TASKLIST;
  fc.clientClass = kClientClass;
  fc.title = in.title;
  fc.clientCreateData = in.id;
  in.frame = CreateStdWindow(fc, &in.client);
  if (!in.frame) return false;
  MenuTemplate menu = HelpMenu();  // the menu window keeps its own copy
  CreateStruct cs;
  cs.parent = in.frame;
  cs.owner = in.frame;
  cs.className = kMenuClass;
  cs.style = static_cast<uint32_t>(WS_VISIBLE) | static_cast<uint32_t>(MS_ACTIONBAR);
  cs.id = FID_MENU;
  cs.createData = reinterpret_cast<MParam>(&menu);
  CreateWindow(cs);
  // The menu was added after the frame was created, so the frame has to be told to take it in.
  SendMsg(in.frame, FM_UPDATEFRAME, FCF_MENU);
  // On the right half of the screen, where it covers the least of what it explains.
  int32_t sw = QuerySysValue(SysValue::ScreenWidth), sh = QuerySysValue(SysValue::ScreenHeight);
  // On a 1024 by 768 screen both cx and cy come to 460, and the window's lower left corner goes to
  // x 1024 - 460 - 51 = 513, y (768 - 460) / 2 = 154.
  int32_t cx = std::min(sw, std::max(320, sw * 9 / 20)), cy = std::min(sh, std::max(240, sh * 3 / 5));
  SetWindowPos(in.frame, kTop, sw - cx - sw / 20, (sh - cy) / 2, cx, cy, SWP_MOVE | SWP_SIZE);
  return true;
}

}  // namespace

// Returns false for a missing panel even though the window then shows a notice in its place.
bool ShowPanel(Instance& in, uint16_t number, bool remember) {
  const HelpPanel* found = number == kIndexPanel ? nullptr : in.file.Find(number);
  HelpPanel panel = number == kIndexPanel ? IndexPanel(in.file) : found ? *found : MissingPanel(number);
  if (!in.frame && !CreateHelpWindow(in)) return false;
  // Read before the window is shown: in.shown may be left over from a closed window, and such a
  // panel must not enter the history. Showing the same panel again adds nothing either.
  bool showing = IsWindowVisible(in.frame);
  if (remember && showing && in.shown.number != panel.number) in.history.push_back(in.shown.number);
  in.shown = std::move(panel);
  in.topLine = 0;
  in.focusedLink = -1;
  // Must follow the three assignments above, since it wraps in.shown and clamps topLine.
  Relayout(in);
  if (!showing) SetWindowPos(in.frame, kTop, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER);
  if (QueryWindowStyle(in.frame) & WS_MINIMIZED) SetWindowPos(in.frame, kTop, 0, 0, 0, 0, SWP_RESTORE);
  SetWindowPos(in.frame, kTop, 0, 0, 0, 0, SWP_ACTIVATE | SWP_ZORDER);
  SetFocus(in.client);
  ++in.displays;
  return number == kIndexPanel || found != nullptr;
}

void DescribeView(Instance& in, HelpView& out) {
  out.panel = in.shown.number;
  out.title = in.shown.title;
  out.focusedLink = in.focusedLink;
  out.linkCount = in.shown.links.size();
  out.history = in.history.size();
  out.topLine = in.topLine;
  out.lineCount = static_cast<int32_t>(in.layout.lines.size());
  out.visibleLines = VisibleLines(in.client);
  out.links.clear();
  Rect r;
  QueryWindowRect(in.client, r);
  gpi::Ps ps = GetPS(in.client);
  int32_t lh = LineHeight(ps);
  ReleasePS(ps);
  int32_t top = r.yTop - kMargin;
  // Goes over the same lines as Paint; a link wrapped over two visible lines yields two spots with
  // the same index.
  for (size_t i = static_cast<size_t>(in.topLine); i < in.layout.lines.size() && top > 0; ++i, top -= lh)
    for (const Segment& s : in.layout.lines[i].segments)
      if (s.link >= 0) out.links.push_back({s.link, Rect{kMargin + s.x, top - lh, kMargin + s.x + s.width, top}});
}

void CloseHelpWindow(Instance& in) {
  if (!in.frame) return;
  Hwnd frame = in.frame;
  // The handles are cleared before DestroyWindow, so messages sent during destruction no longer
  // match in->client, and a nested close returns at once.
  in.frame = 0;
  in.client = 0;
  in.history.clear();
  DestroyWindow(frame);
}

}  // namespace help::detail
