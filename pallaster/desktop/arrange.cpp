#include "desktop/arrange.h"

#include <vector>

#include "gpi/font.h"
#include "launch/minimize_on_use.h"
#include "model/itemtable.h"
#include "common/context.h"
#include "vantry/desktop.h"
#include "vantry/frame.h"
#include "vantry/other_windows.h"

namespace pallaster {

namespace {

// Frame styles a window carries while it is moved: no byte alignment, no moving along with its
// owner, screen alignment. The moves land exactly where they were computed.
constexpr uint32_t kMoveFrameStyles = 0x0230;

int16_t S16(int32_t v) { return static_cast<int16_t>(v); }

// The window list lives in ScratchHeap for the length of one arrangement.
class ScratchList {
 public:
  explicit ScratchList(size_t count) : count_(count) {
    vantry::Heap* heap = Starter().scratchHeap.get();
    if (heap && count > 0) block_ = heap->Allocate(count * sizeof(ArrangeEntry));
  }
  ~ScratchList() {
    if (block_) Starter().scratchHeap->Free(block_);
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;
  bool Valid() const { return count_ == 0 || block_; }
  std::span<ArrangeEntry> Entries() { return {static_cast<ArrangeEntry*>(block_), block_ ? count_ : 0}; }

 private:
  size_t count_;
  void* block_ = nullptr;
};

bool IsFrameWindow(vantry::Hwnd hwnd) {
  vantry::ClassInfo info;
  return vantry::QueryClassInfo(vantry::QueryClassName(hwnd), info) && (info.style & vantry::CS_FRAME);
}

// What a normal window gets: moved and sized with a sizing border; otherwise its place is read,
// and it is moved when it has a minimize/maximize control that works, else left alone.
ArrangeEntry NormalEntry(vantry::Hwnd hwnd) {
  ArrangeEntry e;
  e.hwnd = hwnd;
  if (vantry::QueryFrameFlags(hwnd) & vantry::FCF_SIZEBORDER) {
    e.flags = kArrangeMoveAndSize;
    return e;
  }
  vantry::Swp pos;
  vantry::QueryWindowPos(hwnd, pos);
  e.x = S16(pos.x);
  e.y = S16(pos.y);
  e.cx = S16(pos.cx);
  e.cy = S16(pos.cy);
  const vantry::Hwnd minMax = vantry::FrameControl(hwnd, vantry::FID_MINMAX);
  e.flags = minMax && vantry::IsWindowEnabled(minMax) ? kArrangeMoveOnly : kArrangeKeepPlace;
  return e;
}

struct Classified {
  size_t normal = 0;     // entries [0, normal) of the list
  size_t minimized = 0;  // entries [size - minimized, size)
};

// Another program's window by the same rules: a window that may be sized is moved and sized; a
// fixed-size one keeps its place. Maximized and minimized ones are not listed at all: those are
// the window manager's.
ArrangeEntry OtherEntry(const vantry::OtherWindow& w) {
  ArrangeEntry e;
  e.other = w.id;
  e.x = S16(w.x);
  e.y = S16(w.y);
  e.cx = S16(w.cx);
  e.cy = S16(w.cy);
  e.flags = w.fixedSize ? kArrangeKeepPlace : kArrangeMoveAndSize;
  return e;
}

// Normal windows fill the list from its start in z-order, minimized ones from its end backwards.
// The desktop's other windows join the normal ones at their places in the z-order.
Classified Classify(vantry::WindowEnumeration& windows, std::span<ArrangeEntry> list,
                    const std::vector<vantry::OtherWindow>& others) {
  const vantry::Hwnd groupList = Starter().groupListFrame;
  Classified c;
  std::vector<bool> taken(others.size());
  const auto takeOthers = [&](vantry::Hwnd above, bool all) {
    for (size_t i = 0; i < others.size(); ++i) {
      if (taken[i] || (!all && others[i].above != above)) continue;
      taken[i] = true;
      if (others[i].maximized || others[i].minimized) continue;
      if (c.normal + c.minimized < list.size()) list[c.normal++] = OtherEntry(others[i]);
    }
  };
  while (const vantry::Hwnd hwnd = windows.Next()) {
    takeOthers(hwnd, false);
    if (c.normal + c.minimized >= list.size()) break;
    const uint32_t style = vantry::QueryWindowStyle(hwnd);
    if (!(style & vantry::WS_VISIBLE) || !IsFrameWindow(hwnd)) continue;
    if (hwnd == groupList && (style & vantry::WS_MINIMIZED)) continue;
    if (style & vantry::WS_MAXIMIZED) continue;
    if (style & vantry::WS_MINIMIZED) {
      ArrangeEntry& e = list[list.size() - 1 - c.minimized++];
      e = ArrangeEntry{};
      e.hwnd = hwnd;
    } else {
      list[c.normal++] = NormalEntry(hwnd);
    }
  }
  takeOthers(0, true);  // the ones under all of ours
  return c;
}

std::vector<vantry::Swp> PositionsOf(std::span<const ArrangeEntry> entries) {
  std::vector<vantry::Swp> swps;
  swps.reserve(entries.size());
  for (const ArrangeEntry& e : entries)
    if (!e.other) swps.push_back(vantry::Swp{e.flags, e.cy, e.cx, e.y, e.x, vantry::kTop, e.hwnd});
  return swps;
}

// The normal windows move in one batch, with the frame styles that keep them exactly in place;
// the other programs' windows are then asked of the window manager, their frames at the places.
void MoveNormalWindows(std::span<ArrangeEntry> normal) {
  for (ArrangeEntry& e : normal) {
    if (e.other) continue;
    e.savedStyle = vantry::QueryWindowStyle(e.hwnd);
    vantry::SetWindowBits(e.hwnd, kMoveFrameStyles, kMoveFrameStyles);
  }
  vantry::SetMultWindowPos(PositionsOf(normal));
  for (const ArrangeEntry& e : normal)
    if (!e.other) vantry::SetWindowBits(e.hwnd, e.savedStyle & kMoveFrameStyles, kMoveFrameStyles);
  vantry::OtherWindows* desktop = vantry::QueryOtherWindows();
  for (const ArrangeEntry& e : normal)
    if (e.other && desktop && (e.flags & vantry::SWP_MOVE)) desktop->Place(e.other, e.x, e.y, e.cx, e.cy);
}

// Places the first count windows of the list in one diagonal stack from the area's top left; a
// stack that would run out of the area hands the windows after its first k to a further stack.
void Place(gpi::Rect area, std::span<ArrangeEntry> list, size_t count, size_t normalCount, int32_t w, int32_t h,
           int32_t dx, int32_t dy, const CascadeMetrics& m) {
  size_t movable = 0;
  for (size_t i = 0; i < count; ++i)
    if (list[i].flags & vantry::SWP_MOVE) ++movable;
  const int32_t k = (area.yTop - area.yBottom - h) / dy;
  if (k > 1 && movable > static_cast<size_t>(k)) {
    const bool extra = 2 * static_cast<size_t>(k) < normalCount;
    const int32_t shift = (m.sizeBorderWidth + (extra ? 1 : 0)) == 0 ? dx : (3 * dx) / 4;
    gpi::Rect next = area;
    next.xLeft += shift;
    next.xRight += shift;
    next.yTop -= 3 * m.borderHeight;
    const size_t first = static_cast<size_t>(k);
    Place(next, list.subspan(first), count - first, normalCount, w, h, dx, dy, m);
    count = first;
  }
  int32_t x = area.xLeft, y = area.yTop - h;
  for (size_t i = count; i-- > 0;) {
    ArrangeEntry& e = list[i];
    if (e.flags & vantry::SWP_SIZE) {
      e.x = S16(x);
      e.y = S16(y);
      e.cx = S16(w);
      e.cy = S16(h);
    } else if (e.flags & vantry::SWP_MOVE) {
      e.x = S16(x);
      e.y = S16(y + h - e.cy);  // its top lines up with the slot's
    } else {
      continue;
    }
    x += dx;
    y -= dy;
  }
}

}  // namespace

gpi::Rect ArrangeWorkArea() {
  const StarterContext& sc = Starter();
  gpi::Rect area = vantry::QueryWorkArea();
  gpi::Ps ps = vantry::GetPS(vantry::kDesktop);
  const int32_t baseline = gpi::QueryFontMetrics(ps).maxBaselineExt;
  vantry::ReleasePS(ps);
  area.yBottom += sc.iconHeight + 2 * baseline + 6 * sc.borderHeight;
  return area;
}

void TileWindows(std::span<ArrangeEntry> normal, const gpi::Rect& area, int32_t bx, int32_t by) {
  std::vector<ArrangeEntry*> cells;
  for (ArrangeEntry& e : normal) {
    if (!(e.flags & vantry::SWP_SIZE)) continue;
    if (cells.size() < static_cast<size_t>(kTileMax))
      cells.push_back(&e);
    else
      e.flags = 0;  // past the grid: stays where it is
  }
  const int32_t n = static_cast<int32_t>(cells.size());
  if (n == 0) return;
  int32_t d = 1;
  while (d * d < n) ++d;
  const int32_t e = d * d - n;
  const int32_t rows = e < d ? d - 1 : d - 2;  // rows of the short columns
  const int32_t shortColumns = e < d ? e : e - d;
  const int32_t W = area.xRight - area.xLeft, H = area.yTop - area.yBottom;

  auto put = [&](ArrangeEntry& entry, int32_t column, int32_t rowFromTop) {
    const int32_t m = column < shortColumns ? rows : rows + 1;
    const int32_t band = m - 1 - rowFromTop;
    const int32_t x0 = column == 0 ? area.xLeft - bx : area.xLeft + (column * W) / d;
    const int32_t x1 = area.xLeft + ((column + 1) * W) / d + bx;
    const int32_t y0 = band == 0 ? area.yBottom - by : area.yBottom + (band * H) / m;
    const int32_t y1 = area.yBottom + ((band + 1) * H) / m + by;
    entry.x = S16(x0);
    entry.y = S16(y0);
    entry.cx = S16(x1 - x0);
    entry.cy = S16(y1 - y0);
  };
  int32_t i = 0;
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < d; ++column) put(*cells[i++], column, row);
  // The rest go, left to right, into the bottom cells of the tall columns.
  for (int32_t column = shortColumns; column < d; ++column) put(*cells[i++], column, rows);
}

CascadeMetrics QueryCascadeMetrics() {
  using vantry::QuerySysValue;
  using vantry::SysValue;
  CascadeMetrics m;
  m.borderWidth = QuerySysValue(SysValue::BorderWidth);
  m.borderHeight = QuerySysValue(SysValue::BorderHeight);
  m.sizeBorderWidth = QuerySysValue(SysValue::SizeBorderWidth);
  m.sizeBorderHeight = QuerySysValue(SysValue::SizeBorderHeight);
  m.minMaxButtonWidth = QuerySysValue(SysValue::MinMaxButtonWidth);
  m.titleBarHeight = QuerySysValue(SysValue::TitleBarHeight);
  return m;
}

bool CascadeWindows(std::span<ArrangeEntry> normal, const gpi::Rect& workArea, const CascadeMetrics& m) {
  gpi::Rect area = workArea;
  area.xLeft -= m.borderWidth;
  area.xRight += m.borderWidth;
  area.yBottom -= m.borderHeight;
  area.yTop += m.borderHeight;
  const int32_t dx = m.sizeBorderWidth + m.minMaxButtonWidth / 2 - 1;
  const int32_t dy = m.titleBarHeight + m.sizeBorderHeight - m.borderHeight;
  if (dy < 1) return false;  // no step downward to take
  const int32_t H = area.yTop - area.yBottom;
  const int32_t steps = (H - (2 * H) / 3) / dy;
  const int32_t w = area.xRight - steps * dx - area.xLeft - dx / 2;
  const int32_t h = area.yTop - steps * dy - area.yBottom;
  if (steps < 1 || w < 1 || h < 1) return false;
  Place(area, normal, normal.size(), normal.size(), w, h, dx, dy, m);
  return true;
}

int Arrange(int kind) {
  StarterContext& sc = Starter();
  const ItemTable* groups = TableOfClient(sc.groupListClient);
  const bool minimizeOnUse = groups && (groups->flags & kTableMinimizeOnUse);
  if (minimizeOnUse && sc.groupListFrame && !(vantry::QueryWindowStyle(sc.groupListFrame) & vantry::WS_MINIMIZED)) {
    // Its icon then goes to the slot nearest the lower right corner.
    sc.seams.setReminimizePending(true);
    MinimizeFrame(sc.groupListFrame);
  }

  vantry::WindowEnumeration windows(vantry::kDesktop);
  if (!windows.Valid()) return 0;
  vantry::OtherWindows* desktop = vantry::QueryOtherWindows();
  const std::vector<vantry::OtherWindow> others = desktop ? desktop->List() : std::vector<vantry::OtherWindow>{};
  ScratchList list(windows.Count() + others.size());
  if (!list.Valid()) return 0;
  std::span<ArrangeEntry> entries = list.Entries();
  const Classified c = Classify(windows, entries, others);
  std::span<ArrangeEntry> normal = entries.first(c.normal);
  std::span<ArrangeEntry> minimized = entries.last(c.minimized);

  const gpi::Rect area = ArrangeWorkArea();
  bool placed = area.xRight > area.xLeft && area.yTop > area.yBottom;
  if (placed && kind == kArrangeTile) TileWindows(normal, area, sc.borderWidth, sc.borderHeight);
  if (placed && kind == kArrangeCascade) placed = CascadeWindows(normal, area, QueryCascadeMetrics());
  if (!placed) {
    vantry::Alarm(sc.groupListFrame);
    return 0;
  }

  for (ArrangeEntry& e : minimized) {
    e.flags = kArrangeMinimizeAgain;
    e.x = e.y = 0;  // the window system puts the icon in the next free slot
  }
  if ((kind == kArrangeTile || kind == kArrangeCascade) && !normal.empty()) MoveNormalWindows(normal);
  if (!minimized.empty()) vantry::SetMultWindowPos(PositionsOf(minimized));
  vantry::InvalidateRect(vantry::kDesktop, nullptr, true);

  if (minimizeOnUse && sc.groupListFrame)
    vantry::SetWindowPos(sc.groupListFrame, vantry::kBottom, 0, 0, 0, 0, vantry::SWP_ZORDER | vantry::SWP_DEACTIVATE);
  return 1;
}

}  // namespace pallaster
