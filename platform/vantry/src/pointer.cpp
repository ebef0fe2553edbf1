// The pointer's shape and visibility, and the text cursor.
#include "engine.h"

namespace vantry {
namespace detail {

namespace {
// Copies the cursor's hide level into the system value, 0 when there is no cursor. It must follow
// each lasting change of level; the short hiding during a paint is left out.
void SyncCursorLevelLocked() {
  E().sysValues[static_cast<size_t>(SysValue::CursorLevel)] = E().cursor ? E().cursor->HideLevel() : 0;
}
}  // namespace

// Hiding is counted, so the flag lets only the first call hide the cursor until
// ShowCursorAfterPaintLocked undoes it. Without it, nested paints would raise the level twice and
// lower it once.
void HideCursorForPaintLocked(Hwnd hwnd) {
  if (!E().cursor || E().cursorWindow != hwnd || E().cursorHiddenForPaint) return;
  E().cursor->Hide();
  E().cursorHiddenForPaint = true;
}

void ShowCursorAfterPaintLocked() {
  if (!E().cursorHiddenForPaint) return;
  E().cursorHiddenForPaint = false;
  if (E().cursor) E().cursor->Show();
}

void ForgetCursorOfLocked(Hwnd hwnd) {
  if (E().cursorWindow != hwnd) return;
  BeforeScreenWriteLocked(E().screen.Bounds());  // the cursor is erased
  E().cursor.reset();
  E().cursorWindow = 0;
  // Otherwise the end of a paint still under way would show a later cursor that had not been
  // hidden for it.
  E().cursorHiddenForPaint = false;
  SyncCursorLevelLocked();
}

}  // namespace detail

using namespace detail;

bool SetPointer(gpi::IconPtr shape) {
  if (!Running() || !shape) return false;
  Host* host;
  {
    std::lock_guard lk(E().mu);
    E().screenPointer.SetShape(std::move(shape));
    // The host is copied under the lock but called after its release, so that it can call back
    // into the engine.
    host = E().host;
  }
  if (host) host->PointerChanged();
  return true;
}

gpi::IconPtr QueryPointer() {
  if (!Running()) return {};
  std::lock_guard lk(E().mu);
  // Until a shape has been set, the answer is the system arrow.
  return E().screenPointer.Shape() ? E().screenPointer.Shape() : gpi::SystemPointerIcon(gpi::SystemPointer::Arrow);
}

gpi::IconPtr QuerySysPointer(gpi::SystemPointer which) { return gpi::SystemPointerIcon(which); }

bool ShowPointer(bool show) {
  if (!Running()) return false;
  Host* host;
  {
    std::lock_guard lk(E().mu);
    E().screenPointer.Show(show);
    E().sysValues[static_cast<size_t>(SysValue::PointerLevel)] = E().screenPointer.HideLevel();
    host = E().host;
  }
  if (host) host->PointerChanged();
  return true;
}

bool QueryPointerShown() {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  return E().screenPointer.HideLevel() == 0;
}

bool CreateCursor(Hwnd hwnd, const Rect& where, CursorShape shape, const Rect* clip) {
  if (!Running()) return false;
  gpi::Ps ps = GetPS(hwnd);  // takes the lock itself
  std::lock_guard lk(E().mu);
  Window* w = W(hwnd);
  // GetPS released the lock on return, so the window is looked up only now, under the lock that
  // covers the rest.
  if (!w) return false;
  BeforeScreenWriteLocked(E().screen.Bounds());
  E().cursor.reset();  // one cursor on the screen: a new one replaces the old
  Rect c = clip ? *clip : Rect{0, 0, w->cx, w->cy};
  E().cursor = std::make_unique<gpi::TextCursor>(
      ps, where, shape == CursorShape::Solid ? gpi::CursorStyle::Solid : gpi::CursorStyle::HalftoneFrame, c);
  E().cursorWindow = hwnd;
  SyncCursorLevelLocked();
  return true;
}

bool ShowCursor(Hwnd hwnd, bool show) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  // A window can show or hide only its own cursor; for another window's the answer is false and
  // nothing changes.
  if (!E().cursor || E().cursorWindow != hwnd) return false;
  BeforeScreenWriteLocked(E().screen.Bounds());
  if (show) E().cursor->Show(); else E().cursor->Hide();
  NoteDamageLocked(gpi::Region(MapRectLocked(hwnd, E().cursor->Where())));
  SyncCursorLevelLocked();
  return true;
}

bool DestroyCursor(Hwnd hwnd) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  // A handle of 0 destroys the cursor whichever window owns it.
  if (!E().cursor || (hwnd && E().cursorWindow != hwnd)) return false;
  // Comes before the cursor is forgotten, since it needs the cursor's place and its window. The
  // place is relative to the window and is mapped to the screen for the damage.
  NoteDamageLocked(gpi::Region(MapRectLocked(E().cursorWindow, E().cursor->Where())));
  ForgetCursorOfLocked(E().cursorWindow);
  return true;
}

// Both outputs are optional and stay untouched when there is no cursor, which the answer 0 tells.
Hwnd QueryCursor(Rect* where, int32_t* hideLevel) {
  if (!Running()) return 0;
  std::lock_guard lk(E().mu);
  if (!E().cursor) return 0;
  if (where) *where = E().cursor->Where();
  if (hideLevel) *hideLevel = E().cursor->HideLevel();
  return E().cursorWindow;
}

}  // namespace vantry
