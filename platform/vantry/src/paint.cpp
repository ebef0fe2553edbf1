// Update regions, paint messages, presentation spaces of windows and the screen, scrolling.
#include <algorithm>
#include <cstring>

#include "engine.h"

namespace vantry {
namespace detail {

// The area is in screen coordinates, while update regions are kept relative to their window; hence
// the shift before the union. Children get the whole area and not their parent's share, and cut it
// to their own visible region. A window that is not showing ends the walk for its subtree.
void InvalidateTreeLocked(Window* w, const gpi::Region& screenArea, bool children, bool erase) {
  if (!ShowingLocked(w) || screenArea.Empty()) return;
  gpi::Region part = VisibleRegionLocked(w);
  part.Intersect(screenArea);
  if (!part.Empty()) {
    Rect r = ScreenRectOf(w);
    part.Translate(-r.xLeft, -r.yBottom);
    w->update.Union(part);
    // Once asked for, erasing stays asked for: a later call with erase false does not cancel it
    // before the next paint.
    w->erase = w->erase || erase;
  }
  if (!children) return;
  for (Hwnd c : w->children) InvalidateTreeLocked(W(c), screenArea, true, erase);
}

void InvalidateScreenLocked(const gpi::Region& area, const Window*) {
  InvalidateTreeLocked(W(kDesktop), area, true, true);
}

namespace {

bool UnderLockLocked(const Window* w) {
  if (!E().locked) return false;
  for (; w; w = W(w->parent))
    if (w->hwnd == E().locked) return true;
  return false;
}

// Every space reads the system colours from the engine's table, so a colour change shows at once.
// area: where the space may draw (screen coordinates).
void PrepareSpaceLocked(gpi::Ps& ps, const Rect& area) {
  // Comes before the surface is handed out, as the caller may draw as soon as it has the space.
  BeforeScreenWriteLocked(area);
  ps.surface = &E().screen;
  ps.systemColors = std::span<const gpi::Color>(E().sysColors);
}

bool SyncPaints(const Window* w) { return (w->classStyle & CS_SYNCPAINT) || (w->style & WS_SYNCPAINT); }

// Invalid windows of the subtree that belong to the calling thread, parents first.
void CollectInvalid(Window* w, Hab hab, std::vector<Hwnd>& out) {
  // Gathers handles, not Window pointers, because UpdateWindow sends the paint messages unlocked
  // and windows may vanish between them.
  if (!ShowingLocked(w)) return;
  if (w->anchor == hab && !w->update.Empty() && !UnderLockLocked(w)) out.push_back(w->hwnd);
  for (Hwnd c : w->children) CollectInvalid(W(c), hab, out);
}

// Must be called without the lock, since UpdateWindow takes it. Only windows of the calling thread
// are painted at once; those of other threads wait for their own message loop.
void AfterInvalidate(Hwnd hwnd) {
  bool sync;
  {
    std::lock_guard lk(E().mu);
    Window* w = W(hwnd);
    sync = w && SyncPaints(w) && w->anchor == CurrentAnchor();
  }
  if (sync) UpdateWindow(hwnd);
}

}  // namespace
}  // namespace detail

using namespace detail;

bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool includeChildren, bool erase) {
  if (!Running()) return false;
  {
    std::lock_guard lk(E().mu);
    Window* w = W(hwnd ? hwnd : kDesktop);
    if (!w) return false;
    Rect sr = ScreenRectOf(w);
    // The caller's rectangle is relative to the window. In a window at (100, 50), the rectangle
    // {0, 0, 20, 10} becomes {100, 50, 120, 60}.
    Rect r = rect ? rect->Offset(sr.xLeft, sr.yBottom) : sr;
    InvalidateTreeLocked(w, gpi::Region(r), includeChildren, erase);
    WakeAnchor(AnchorOf(w->anchor));
  }
  AfterInvalidate(hwnd);
  return true;
}

bool InvalidateRegion(Hwnd hwnd, const gpi::Region& region, bool includeChildren, bool erase) {
  if (!Running()) return false;
  {
    std::lock_guard lk(E().mu);
    Window* w = W(hwnd ? hwnd : kDesktop);
    if (!w) return false;
    Rect sr = ScreenRectOf(w);
    gpi::Region r = region;
    r.Translate(sr.xLeft, sr.yBottom);
    InvalidateTreeLocked(w, r, includeChildren, erase);
    WakeAnchor(AnchorOf(w->anchor));
  }
  AfterInvalidate(hwnd);
  return true;
}

bool ValidateRect(Hwnd hwnd, const Rect* rect) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return false;
  if (rect) {
    w->update.Subtract(*rect);
  } else {
    w->update.Clear();
  }
  // With nothing left to paint, a pending erase is dropped too, or it would carry over to a later
  // invalidation that did not ask for one.
  if (w->update.Empty()) w->erase = false;
  return true;
}

gpi::Region QueryUpdateRegion(Hwnd hwnd) {
  if (!Running()) return {};
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  return w ? w->update : gpi::Region();
}

bool UpdateWindow(Hwnd hwnd) {
  if (!Running()) return false;
  std::vector<Hwnd> todo;
  {
    std::lock_guard lk(E().mu);
    Window* w = W(hwnd);
    if (!w) return false;
    CollectInvalid(w, CurrentAnchor(), todo);
  }
  for (Hwnd h : todo) {
    gpi::Region before = QueryUpdateRegion(h);
    // Painting one window may have validated or destroyed another in the list; a destroyed one
    // answers an empty region and is skipped as well.
    if (before.Empty()) continue;
    SendMsg(h, VM_PAINT);
    // Taken only after the send and released at the end of the pass, because both SendMsg and
    // QueryUpdateRegion lock the mutex themselves.
    std::lock_guard lk(E().mu);
    if (Window* w = W(h); w && w->update == before) {
      w->update.Clear();  // ignored paint messages are not sent again and again
      w->erase = false;
    }
  }
  return true;
}

gpi::Ps BeginPaint(Hwnd hwnd, Rect* updateRect) {
  gpi::Ps ps;
  if (!Running()) return ps;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (updateRect) *updateRect = {};
  if (!w) return ps;
  Rect sr = ScreenRectOf(w);
  PrepareSpaceLocked(ps, sr);
  ps.origin = {sr.xLeft, sr.yBottom};
  if (UnderLockLocked(w)) return ps;  // stays invalid until the lock ends
  HideCursorForPaintLocked(hwnd);
  // The update region may be older than the present layout, so it is cut to what is visible now.
  // Both the erase and the caller's drawing are held to this clip.
  gpi::Region clip = w->update;
  clip.Translate(sr.xLeft, sr.yBottom);
  clip.Intersect(VisibleRegionLocked(w));
  ps.clip = clip;
  if (updateRect) *updateRect = w->update.Bounds();
  if (w->erase) {
    gpi::Color c = E().sysColors[static_cast<size_t>(SysColor::Window)];
    for (const Rect& r : clip.Rects()) E().screen.Fill(r, c);
  }
  // Cleared here and not in EndPaint, so that an invalidation made while the procedure paints is
  // kept and brings a new paint message.
  w->update.Clear();
  w->erase = false;
  return ps;
}

void EndPaint(gpi::Ps& ps) {
  // Runs before the lock is taken, as it locks by itself. The text cursor that BeginPaint hid
  // comes back only after the drawing has been noted as damage.
  ReleasePS(ps);
  if (!Running()) return;
  std::lock_guard lk(E().mu);
  ShowCursorAfterPaintLocked();
}

gpi::Ps GetPS(Hwnd hwnd) {
  gpi::Ps ps;
  if (!Running()) return ps;
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd ? hwnd : kDesktop);
  if (!w) return ps;
  Rect sr = ScreenRectOf(w);
  PrepareSpaceLocked(ps, sr);
  ps.origin = {sr.xLeft, sr.yBottom};
  // Unlike BeginPaint, this covers all that is visible and leaves the update region alone. Under a
  // locked window the clip stays empty.
  if (!UnderLockLocked(w)) ps.clip = VisibleRegionLocked(w);
  return ps;
}

gpi::Ps GetScreenPS() {
  gpi::Ps ps;
  if (!Running()) return ps;
  std::lock_guard lk(E().mu);
  PrepareSpaceLocked(ps, E().screen.Bounds());
  ps.clip = gpi::Region(E().screen.Bounds());
  return ps;
}

void ReleasePS(gpi::Ps& ps) {
  if (!Running() || !ps.surface) return;
  std::lock_guard lk(E().mu);
  // The whole clip is noted, whatever was really drawn. Clearing the surface afterwards makes a
  // second release do nothing.
  if (ps.surface == &E().screen) NoteDamageLocked(ps.clip);
  ps.clip.Clear();
  ps.surface = nullptr;
}

bool LockWindowUpdate(Hwnd hwnd) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  if (hwnd && !W(hwnd)) return false;
  E().locked = hwnd;
  if (!hwnd)
    for (auto& [hab, a] : E().anchors) WakeAnchor(a.get());  // what waited for the unlock paints now
  return true;
}

Hwnd QueryLockedWindow() {
  if (!Running()) return 0;
  std::lock_guard lk(E().mu);
  return E().locked;
}

gpi::Region QueryVisibleRegion(Hwnd hwnd) {
  if (!Running()) return {};
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  return w ? VisibleRegionLocked(w) : gpi::Region();
}

// Moves the pixels, carries the pending update region along and returns the uncovered part
// relative to the window. In a valid, fully visible window 100 high, dy 10 moves the contents up
// and uncovers the strip from y 0 to 10.
gpi::Region ScrollWindow(Hwnd hwnd, int32_t dx, int32_t dy, const Rect* scroll, const Rect* clip, bool invalidate) {
  if (!Running()) return {};
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  if (!w) return {};
  Rect sr = ScreenRectOf(w);
  Rect area = (scroll ? *scroll : Rect{0, 0, w->cx, w->cy}).Offset(sr.xLeft, sr.yBottom);
  gpi::Region target(area);
  if (clip) target.Intersect(clip->Offset(sr.xLeft, sr.yBottom));
  target.Intersect(VisibleRegionLocked(w));
  // Under a locked window the target is empty, so no pixels move and nothing is uncovered.
  if (UnderLockLocked(w)) target.Clear();

  // Only pixels that are on screen and valid move; everything else in the area is uncovered.
  gpi::Region invalid = w->update;
  invalid.Translate(sr.xLeft, sr.yBottom);
  gpi::Ps ps;
  BeforeScreenWriteLocked(sr);  // the area, and the text cursor hidden in the window
  ps.surface = &E().screen;
  ps.clip = target;
  ps.clip.Subtract(invalid);
  Rect box = target.Bounds();
  HideCursorForPaintLocked(hwnd);  // the cursor stays where it is; the contents move under it
  gpi::Region stale = gpi::ScrollRect(ps, box, dx, dy);  // screen coordinates: the space's origin is (0, 0)
  ShowCursorAfterPaintLocked();
  gpi::Region moved = ps.clip;
  moved.Subtract(stale);
  NoteDamageLocked(moved);

  // The invalid part inside the area moves with the contents.
  gpi::Region inside = invalid;
  inside.Intersect(target);
  invalid.Subtract(target);
  inside.Translate(dx, dy);
  inside.Intersect(target);
  invalid.Union(inside);

  gpi::Region uncovered = target;
  uncovered.Subtract(moved);
  if (invalidate) invalid.Union(uncovered);
  invalid.Translate(-sr.xLeft, -sr.yBottom);
  // The region is replaced even when invalidate is false. The uncovered part is then only
  // returned, and the caller has to paint it.
  w->update = invalid;
  uncovered.Translate(-sr.xLeft, -sr.yBottom);
  if (invalidate) WakeAnchor(AnchorOf(w->anchor));
  return uncovered;
}

}  // namespace vantry
