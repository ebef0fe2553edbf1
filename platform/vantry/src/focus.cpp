// Activation of top-level windows and the keyboard focus.
#include "engine.h"

namespace vantry {
namespace detail {

// Moves activation between top-level windows and the keyboard focus between windows, announcing
// changes with VM_ACTIVATE and VM_SETFOCUS. The engine lock guards the shared state but is
// released around each message, so a handler may call back in and change active or focus in
// between. SetFocus on a window of an inactive top-level window first stores it as lastFocus there
// and then calls SetActiveWindow, which gives the focus to the stored window.
void ActivateNextAfter(Hwnd leaving) {
  Hwnd next = 0;
  {
    std::lock_guard lk(E().mu);
    Hwnd fallback = 0;
    for (Hwnd h : W(kDesktop)->children) {
      Window* w = W(h);
      if (h == leaving || w->destroying || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED)) continue;
      if (w->style & WS_MINIMIZED) {
        if (!fallback) fallback = h;
        continue;
      }
      next = h;
      break;
    }
    if (!next) next = fallback;
    // Activation moves on only if the leaving window was active or held the focus, itself or
    // through a child.
    if (E().active != leaving && !(E().focus && (E().focus == leaving || IsChildLocked(E().focus, leaving)))) return;
  }
  SetActiveWindow(next);
}

}  // namespace detail

using namespace detail;

Hwnd TopLevelOf(Hwnd hwnd) {
  if (!Running()) return 0;
  std::lock_guard lk(E().mu);
  return TopLevelLocked(hwnd);
}

bool SetActiveWindow(Hwnd hwnd) {
  if (!Running()) return false;
  Hwnd top = 0, old, oldFocus, newFocus = 0;
  {
    std::lock_guard lk(E().mu);
    if (hwnd && hwnd != kDesktop) {
      top = TopLevelLocked(hwnd);
      if (!top || W(top)->destroying || W(top)->parent != kDesktop) return false;
    }
    if (top == E().active) return true;
    old = E().active;
    oldFocus = E().focus;
    if (top) {
      Window* t = W(top);
      Hwnd last = t->lastFocus;
      // lastFocus may name a window that was destroyed or moved elsewhere since, so it counts only
      // while it still lies inside top; otherwise top itself gets the focus.
      newFocus = (last && W(last) && !W(last)->destroying && (last == top || IsChildLocked(last, top))) ? last : top;
    }
  }
  if (old && IsWindow(old)) SendMsg(old, VM_ACTIVATE, 0, top);
  if (oldFocus) {
    {
      std::lock_guard lk(E().mu);
      // No window has the focus while the old one hears of its loss, so QueryFocus returns 0 in
      // that handler.
      E().focus = 0;
    }
    if (IsWindow(oldFocus)) SendMsg(oldFocus, VM_SETFOCUS, newFocus, 0);
  }
  {
    std::lock_guard lk(E().mu);
    E().active = top;
  }
  if (top) {
    SetWindowPos(top, kTop, 0, 0, 0, 0, SWP_ZORDER);
    SendMsg(top, VM_ACTIVATE, 1, old);
  }
  if (newFocus && IsWindow(newFocus)) {
    {
      std::lock_guard lk(E().mu);
      if (E().active != top) return true;  // something activated another window meanwhile
      E().focus = newFocus;
      W(top)->lastFocus = newFocus;
    }
    SendMsg(newFocus, VM_SETFOCUS, oldFocus, 1);
  }
  return true;
}

Hwnd QueryActiveWindow() {
  if (!Running()) return 0;
  std::lock_guard lk(E().mu);
  return E().active;
}

bool SetFocus(Hwnd hwnd) {
  if (!Running()) return false;
  Hwnd top = 0;
  {
    std::lock_guard lk(E().mu);
    if (hwnd) {
      Window* w = W(hwnd);
      if (!w || w->destroying || hwnd == kDesktop || hwnd == kObject) return false;
      top = TopLevelLocked(hwnd);
      if (!top) return false;
      if (top != E().active) W(top)->lastFocus = hwnd;
    }
  }
  if (hwnd && top != QueryActiveWindow()) {
    SetActiveWindow(top);
    // Activation normally ends with the focus on hwnd through lastFocus; if a handler diverted it,
    // the steps below set it directly.
    if (QueryFocus() == hwnd) return true;
  }
  Hwnd old;
  {
    std::lock_guard lk(E().mu);
    old = E().focus;
    if (old == hwnd) return true;
    E().focus = 0;
  }
  if (old && IsWindow(old)) SendMsg(old, VM_SETFOCUS, hwnd, 0);
  if (!hwnd) return true;
  {
    std::lock_guard lk(E().mu);
    // The handler of the old focus window may have destroyed hwnd.
    if (!W(hwnd)) return false;
    E().focus = hwnd;
    if (Window* t = W(top)) t->lastFocus = hwnd;
  }
  SendMsg(hwnd, VM_SETFOCUS, old, 1);
  return true;
}

Hwnd QueryFocus() {
  if (!Running()) return 0;
  std::lock_guard lk(E().mu);
  return E().focus;
}

}  // namespace vantry
