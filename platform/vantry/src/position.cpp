// Position, size, z-order and state; showing and enabling; mapping points; hit-testing.
#include <algorithm>

#include "engine.h"

namespace vantry {
namespace detail {

// Positions are stored relative to the parent, so the screen origin is the sum up the parent
// chain: a child at (10, 20) of a window at (100, 50) on a desktop at the origin starts at (110,
// 70). The walk reads the live tree, so the engine lock must be held.
Rect ScreenRectOf(const Window* w) {
  int32_t x = w->x, y = w->y;
  for (const Window* p = W(w->parent); p; p = W(p->parent)) {
    x += p->x;
    y += p->y;
  }
  return {x, y, x + w->cx, y + w->cy};
}

// Adds the window's screen origin only; r is not clipped to the window. An unknown handle gives a
// default rectangle.
Rect MapRectLocked(Hwnd hwnd, const Rect& r) {
  const Window* w = W(hwnd);
  if (!w) return {};
  Rect s = ScreenRectOf(w);
  return r.Offset(s.xLeft, s.yBottom);
}

// The window and each ancestor up to and including the desktop must carry WS_VISIBLE. A chain that
// meets kObject, or ends before the desktop, counts as hidden, and so does a null w.
bool ShowingLocked(const Window* w) {
  for (; w; w = W(w->parent)) {
    if (w->hwnd == kObject) return false;
    if (!(w->style & WS_VISIBLE)) return false;
    if (w->hwnd == kDesktop) return true;
  }
  return false;
}

// Works in screen coordinates, from the full rectangle down to what nothing hides. With
// clipChildren false the area under the children stays in, which SetWindowPos needs because it
// repaints whole trees.
gpi::Region VisibleRegionLocked(const Window* w, bool clipChildren) {
  if (!ShowingLocked(w)) return {};
  gpi::Region vis(ScreenRectOf(w));
  if (clipChildren) {
    for (Hwnd c : w->children) {
      const Window* cw = W(c);
      if (cw->style & WS_VISIBLE) vis.Subtract(ScreenRectOf(cw));
    }
  }
  // Each ancestor clips, and the siblings above each level cover.
  for (const Window* cur = w; cur->hwnd != kDesktop;) {
    const Window* p = W(cur->parent);
    if (!p) break;
    vis.Intersect(ScreenRectOf(p));
    for (Hwnd s : p->children) {
      // Children are listed topmost first, so siblings met before cur lie above it and those after
      // it cannot cover it.
      if (s == cur->hwnd) break;
      const Window* sw = W(s);
      if (sw->style & WS_VISIBLE) vis.Subtract(ScreenRectOf(sw));
    }
    cur = p;
  }
  return vis;
}

// Tries columns from left to right and rows from the bottom up: 640 pels of width and icons of 100
// give six columns, so the seventh icon starts the second row. The window being placed is passed
// as exclude, or its own icon would block its slot.
Point NextFreeIconSlotLocked(const Window* exclude) {
  int32_t mw = std::max(E().sysValues[static_cast<size_t>(SysValue::MinimizedWidth)], 1);
  int32_t mh = std::max(E().sysValues[static_cast<size_t>(SysValue::MinimizedHeight)], 1);
  const Window* desk = W(kDesktop);
  // The slots fill the work area from its bottom left, so that no panel covers an icon.
  const Rect area = WorkAreaLocked(nullptr);
  int32_t cols = std::max(area.Width() / mw, 1);
  int32_t rows = std::max(area.Height() / mh, 1);
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t col = 0; col < cols; ++col) {
      Point at{area.xLeft + col * mw, area.yBottom + row * mh};
      bool taken = false;
      for (Hwnd s : desk->children) {
        const Window* sw = W(s);
        // Only an icon exactly at the slot's origin takes it; one moved a pel aside leaves it
        // free.
        if (sw != exclude && (sw->style & WS_MINIMIZED) && (sw->style & WS_VISIBLE) && sw->x == at.x && sw->y == at.y)
          taken = true;
      }
      if (!taken) return at;
    }
  }
  // With every slot taken, icons share the first one.
  return {area.xLeft, area.yBottom};
}

namespace {

// Keeps the normal rectangle for SWP_RESTORE. Callers skip this when the window is already
// minimized or maximized, since its current rectangle is then not the normal one.
void SaveRestore(Window* w) {
  w->xRestore = static_cast<int16_t>(w->x);
  w->yRestore = static_cast<int16_t>(w->y);
  w->cxRestore = static_cast<int16_t>(w->cx);
  w->cyRestore = static_cast<int16_t>(w->cy);
}

void Relink(Window* w, Hwnd behind) {
  Window* p = W(w->parent);
  // Behind itself means no change; without this test the erase below would make the search fail
  // and send the window to the top.
  if (!p || behind == w->hwnd) return;
  auto& c = p->children;
  // Erased before the search so that the handle stays in the list once: in A, B, C, putting A
  // behind C gives B, C, A.
  std::erase(c, w->hwnd);
  if (behind == kBottom) {
    c.push_back(w->hwnd);
  } else if (behind == kTop || behind == 0) {
    c.insert(c.begin(), w->hwnd);
  } else {
    auto it = std::find(c.begin(), c.end(), behind);
    // A handle that is no sibling is not found, and the window goes to the top.
    c.insert(it == c.end() ? c.begin() : it + 1, w->hwnd);
  }
}

}  // namespace
}  // namespace detail

using namespace detail;

// Asks the window first, then changes geometry, state, order and visibility under the lock, and
// sends the resulting messages after releasing it, since their handlers may call functions here
// that take the same lock.
bool SetWindowPos(Hwnd hwnd, Hwnd insertBehind, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t fl) {
  if (!Running() || hwnd == kDesktop || hwnd == kObject || !IsWindow(hwnd)) return false;
  if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)) {
    Swp swp{fl, cy, cx, y, x, insertBehind, hwnd};
    // A nonzero answer cancels only the change of state; moving, sizing, ordering and showing
    // still go ahead. Changes the handler makes to swp are not read back.
    if (SendMsg(hwnd, VM_MINMAX, reinterpret_cast<MParam>(&swp)) != 0)
      fl &= ~(SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
  }
  bool sized, moved, showChanged, shownNow, wasActive, minimizedNow;
  Size oldSize, newSize;
  {
    std::lock_guard lk(E().mu);
    // Looked up again because the VM_MINMAX handler may have destroyed the window.
    Window* w = W(hwnd);
    if (!w) return false;
    bool oldShowing = ShowingLocked(w);
    // The old region must be taken before anything changes; it is compared with the new one below.
    gpi::Region oldVis = VisibleRegionLocked(w, false);
    Rect oldRect = ScreenRectOf(w);
    uint32_t oldStyle = w->style;
    oldSize = {w->cx, w->cy};
    int32_t ox = w->x, oy = w->y;

    if ((fl & SWP_MINIMIZE) && !(w->style & WS_MINIMIZED)) {
      // Going from maximized to minimized keeps the earlier restore rectangle, so a restore
      // returns to the normal size.
      if (!(w->style & WS_MAXIMIZED)) SaveRestore(w);
      w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
      // A window that has no icon position yet (or only the origin, as records of windows that were
      // never minimized say) takes the next free slot.
      bool unset = (w->xMinimize == -1 && w->yMinimize == -1) || (w->xMinimize == 0 && w->yMinimize == 0);
      if (unset) {
        Point slot = w->parent == kDesktop ? NextFreeIconSlotLocked(w) : Point{0, 0};
        w->xMinimize = static_cast<int16_t>(slot.x);
        w->yMinimize = static_cast<int16_t>(slot.y);
      }
      w->x = w->xMinimize;
      w->y = w->yMinimize;
      w->cx = E().sysValues[static_cast<size_t>(SysValue::MinimizedWidth)];
      w->cy = E().sysValues[static_cast<size_t>(SysValue::MinimizedHeight)];
    } else if ((fl & SWP_MAXIMIZE) && !(w->style & WS_MAXIMIZED)) {
      if (!(w->style & WS_MINIMIZED)) SaveRestore(w);
      w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
      Window* p = W(w->parent);
      // A top-level window fills the work area of its monitor; any other its parent.
      Rect fill{0, 0, p ? p->cx : w->cx, p ? p->cy : w->cy};
      if (w->parent == kDesktop) {
        // Taken before the rectangle is overwritten; for a minimized window this is the centre of
        // its icon.
        const Point centre{w->x + w->cx / 2, w->y + w->cy / 2};
        fill = WorkAreaLocked(&centre);
      }
      w->x = (fl & SWP_MOVE) ? x : fill.xLeft;
      w->y = (fl & SWP_MOVE) ? y : fill.yBottom;
      w->cx = (fl & SWP_SIZE) ? cx : fill.Width();
      w->cy = (fl & SWP_SIZE) ? cy : fill.Height();
    } else if ((fl & SWP_RESTORE) && (w->style & (WS_MINIMIZED | WS_MAXIMIZED))) {
      if (w->style & WS_MINIMIZED) {
        // Remembers where the icon stood, so that the next minimize puts it back there.
        w->xMinimize = static_cast<int16_t>(w->x);
        w->yMinimize = static_cast<int16_t>(w->y);
      }
      w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
      w->x = w->xRestore;
      w->y = w->yRestore;
      w->cx = w->cxRestore;
      w->cy = w->cyRestore;
    } else {
      // Minimized again at the origin: the icon lines up in the first slot that is free.
      if ((fl & SWP_MINIMIZE) && (fl & SWP_MOVE) && (w->style & WS_MINIMIZED) && x == 0 && y == 0 &&
          w->parent == kDesktop) {
        const Point slot = NextFreeIconSlotLocked(w);
        x = slot.x;
        y = slot.y;
      }
      if (fl & SWP_MOVE) {
        w->x = x;
        w->y = y;
        if (w->style & WS_MINIMIZED) {
          w->xMinimize = static_cast<int16_t>(x);
          w->yMinimize = static_cast<int16_t>(y);
        }
      }
      if (fl & SWP_SIZE) {
        w->cx = std::max(cx, 0);
        w->cy = std::max(cy, 0);
      }
    }
    // Order and visibility must change before newVis is computed, or the repaint would miss what
    // they cover or uncover. With both SWP_SHOW and SWP_HIDE given, hiding wins.
    if (fl & SWP_ZORDER) Relink(w, insertBehind);
    if (fl & SWP_SHOW) w->style |= WS_VISIBLE;
    if (fl & SWP_HIDE) w->style &= ~WS_VISIBLE;

    newSize = {w->cx, w->cy};
    // Compares stored values, not flags, so a call that leaves the size as it was sends no
    // VM_SIZE.
    sized = newSize != oldSize;
    moved = w->x != ox || w->y != oy;
    showChanged = (oldStyle ^ w->style) & WS_VISIBLE;
    shownNow = w->style & WS_VISIBLE;
    minimizedNow = (w->style & WS_MINIMIZED) && !(oldStyle & WS_MINIMIZED);
    bool stateChanged = (oldStyle ^ w->style) & (WS_MINIMIZED | WS_MAXIMIZED);

    bool newShowing = ShowingLocked(w);
    gpi::Region newVis = VisibleRegionLocked(w, false);
    if (oldShowing) {
      // What the window no longer covers must be repainted by what lies beneath: moved 30 pels to
      // the right, it uncovers a strip 30 wide at its left. SWP_NOREDRAW does not hold this back.
      gpi::Region exposed = oldVis;
      exposed.Subtract(newVis);
      InvalidateScreenLocked(exposed);
    }
    if (newShowing && !(fl & SWP_NOREDRAW)) {
      bool whole = sized || moved || stateChanged || !oldShowing || ScreenRectOf(w) != oldRect;
      gpi::Region area = newVis;
      // A window that was only raised repaints just the parts that had been covered.
      if (!whole) area.Subtract(oldVis);
      InvalidateTreeLocked(w, area, true, true);
    }
    wasActive = E().active == hwnd || (E().focus && IsChildLocked(E().focus, hwnd));
  }
  if (sized) {
    SendMsg(hwnd, VM_SIZE, MakeParam(static_cast<uint16_t>(oldSize.cx), static_cast<uint16_t>(oldSize.cy)),
            MakeParam(static_cast<uint16_t>(newSize.cx), static_cast<uint16_t>(newSize.cy)));
  }
  if (moved) SendMsg(hwnd, VM_MOVE);
  if (showChanged) SendMsg(hwnd, VM_SHOW, shownNow ? 1 : 0);
  if (fl & SWP_ACTIVATE) {
    SetActiveWindow(hwnd);
  } else if (wasActive && (!shownNow || minimizedNow || (fl & SWP_DEACTIVATE))) {
    // The window was active or held the focus and is now hidden, minimized or told to give way, so
    // another must take over.
    ActivateNextAfter(hwnd);
  }
  return true;
}

bool SetMultWindowPos(std::span<const Swp> swps) {
  bool ok = true;
  // Entries are applied in order, each with its own messages. The call stands before ok, so a
  // failed entry does not keep later ones from running.
  for (const Swp& s : swps) ok = SetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl) && ok;
  return ok;
}

bool QueryWindowPos(Hwnd hwnd, Swp& out) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return false;
  out = Swp{};
  out.hwnd = hwnd;
  out.x = w->x;
  out.y = w->y;
  out.cx = w->cx;
  out.cy = w->cy;
  if (w->style & WS_MINIMIZED) out.fl |= SWP_MINIMIZE;
  if (w->style & WS_MAXIMIZED) out.fl |= SWP_MAXIMIZE;
  // Reports the window's own style bit, so a window under a hidden parent can still say SWP_SHOW.
  out.fl |= (w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
  if (E().active == hwnd) out.fl |= SWP_ACTIVATE;
  Window* p = W(w->parent);
  if (p) {
    auto it = std::find(p->children.begin(), p->children.end(), hwnd);
    // The sibling listed just before is the one directly above, so the value can be passed back as
    // insertBehind: for B in A, B, C it is A.
    out.hwndInsertBehind = it == p->children.begin() ? kTop : *(it - 1);
  }
  return true;
}

bool QueryWindowRect(Hwnd hwnd, Rect& out) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return false;
  out = {0, 0, w->cx, w->cy};
  return true;
}

// The zeros have no effect, as SWP_MOVE, SWP_SIZE and SWP_ZORDER are not set.
bool ShowWindow(Hwnd hwnd, bool show) { return SetWindowPos(hwnd, 0, 0, 0, 0, 0, show ? SWP_SHOW : SWP_HIDE); }

bool EnableWindow(Hwnd hwnd, bool enable) {
  if (!Running()) return false;
  bool changed;
  {
    std::lock_guard lk(E().mu);
    Window* w = W(hwnd);
    if (!w) return false;
    uint32_t old = w->style;
    if (enable) w->style &= ~WS_DISABLED; else w->style |= WS_DISABLED;
    changed = old != w->style;
  }
  // Sent only on a real change, and after the lock is released.
  if (changed) SendMsg(hwnd, VM_ENABLE, enable ? 1 : 0);
  return true;
}

bool IsWindowVisible(Hwnd hwnd) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  return w && ShowingLocked(w);
}

bool IsWindowEnabled(Hwnd hwnd) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  // Tests this window alone; a disabled parent does not count, unlike a hidden one in
  // IsWindowVisible.
  return w && !(w->style & WS_DISABLED);
}

// Shifts by the difference of the two screen origins, zero standing for the desktop: from a window
// at (100, 50) to one at (30, 20), point (5, 5) becomes (75, 35). On failure the points are left
// as they were.
bool MapWindowPoints(Hwnd from, Hwnd to, std::span<Point> points) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  Window* a = W(from ? from : kDesktop);
  Window* b = W(to ? to : kDesktop);
  if (!a || !b) return false;
  Rect ra = ScreenRectOf(a), rb = ScreenRectOf(b);
  for (Point& p : points) {
    p.x += ra.xLeft - rb.xLeft;
    p.y += ra.yBottom - rb.yBottom;
  }
  return true;
}

Point MapPoint(Hwnd from, Hwnd to, Point p) {
  MapWindowPoints(from, to, std::span<Point>(&p, 1));
  return p;
}

Rect MapRect(Hwnd from, Hwnd to, const Rect& r) {
  Point pts[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
  MapWindowPoints(from, to, pts);
  return {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

namespace {
// The first visible child that contains the point wins, being the topmost. With children false the
// search ends at that direct child instead of descending into it.
Hwnd HitLocked(const Window* w, Point screen, bool children) {
  if (!ScreenRectOf(w).Contains(screen)) return 0;
  for (Hwnd c : w->children) {
    const Window* cw = W(c);
    if (!(cw->style & WS_VISIBLE) || !ScreenRectOf(cw).Contains(screen)) continue;
    if (!children) return c;
    Hwnd deeper = HitLocked(cw, screen, true);
    return deeper ? deeper : c;
  }
  return w->hwnd;
}
}  // namespace

// The point is relative to parent, or to the desktop when parent is 0. A parent that is not
// showing yields no window.
Hwnd WindowFromPoint(Hwnd parent, Point p, bool children) {
  if (!Running()) return 0;
  std::lock_guard lk(E().mu);
  Window* w = W(parent ? parent : kDesktop);
  if (!w || !ShowingLocked(w)) return 0;
  Rect r = ScreenRectOf(w);
  return HitLocked(w, {p.x + r.xLeft, p.y + r.yBottom}, children);
}

}  // namespace vantry
