// The failure notice and the system-modal window.
#include <mutex>

#include "desktop_services.h"
#include "engine.h"
#include "vantry/desktop.h"
#include "vantry/tasklist.h"

namespace vantry {
namespace detail {
namespace {

struct Alarms {
  std::mutex mu;
  std::vector<AlarmRecord> log;
  std::vector<Rect> flashing;  // screen areas shown inverted until the flash ends
};

Alarms& TheAlarms() { return Part<Alarms>(); }

// Whether a window's owner chain leads to the system-modal window (its message boxes, dialogs).
bool OwnedByLocked(const Window* w, Hwnd modal) {
  for (int depth = 0; w && w->owner && depth < 64; ++depth) {
    if (w->owner == modal || TopLevelLocked(w->owner) == modal) return true;
    w = W(w->owner);
  }
  return false;
}

}  // namespace

void EndAlarmFlash() {
  std::vector<Rect> areas;
  {
    Alarms& a = TheAlarms();
    std::lock_guard lk(a.mu);
    areas.swap(a.flashing);
  }
  // Repainting puts back what the inversion covered, whatever was drawn there meanwhile.
  for (const Rect& r : areas) InvalidateRect(kDesktop, &r, true, true);
}

bool SysModalBlocksLocked(Hwnd target) {
  Hwnd modal = E().sysModal;
  if (!modal) return false;
  Window* m = W(modal);
  if (!m || !ShowingLocked(m)) return false;
  Hwnd top = TopLevelLocked(target);
  Hwnd modalTop = TopLevelLocked(modal);
  if (top && top == modalTop) return false;
  return !OwnedByLocked(W(top), modalTop);
}

}  // namespace detail

using namespace detail;

bool Alarm(Hwnd hwnd) {
  if (!EngineRunning()) return false;
  Hwnd target = hwnd ? hwnd : kDesktop;
  WindowInfo info;
  if (!QueryWindowInfo(target, info)) return false;
  Host* host = CurrentHost();
  {
    Alarms& a = TheAlarms();
    std::lock_guard lk(a.mu);
    a.log.push_back(AlarmRecord{target, host ? host->Now() : 0});
  }
  if (!info.visible || info.rect.Empty()) return true;
  gpi::Ps ps = GetScreenPS();
  gpi::InvertRect(ps, info.rect);
  ReleasePS(ps);
  {
    Alarms& a = TheAlarms();
    std::lock_guard lk(a.mu);
    a.flashing.push_back(info.rect);
  }
  Hwnd timerWindow = TaskListWindow();
  if (!timerWindow || !StartTimer(WindowAnchor(timerWindow), timerWindow, kAlarmFlashTimer, kAlarmFlashMs))
    EndAlarmFlash();  // no timer to be had: the next paint ends the flash
  return true;
}

std::vector<AlarmRecord> QueryAlarms() {
  Alarms& a = TheAlarms();
  std::lock_guard lk(a.mu);
  return a.log;
}

bool SetSysModalWindow(Hwnd hwnd) {
  if (!EngineRunning()) return false;
  {
    std::lock_guard lk(E().mu);
    if (hwnd && !W(hwnd)) return false;
    E().sysModal = hwnd;
  }
  if (hwnd && IsWindowVisible(hwnd)) SetActiveWindow(hwnd);
  return true;
}

Hwnd QuerySysModalWindow() {
  if (!EngineRunning()) return 0;
  std::lock_guard lk(E().mu);
  return E().sysModal && W(E().sysModal) ? E().sysModal : 0;
}

}  // namespace vantry
