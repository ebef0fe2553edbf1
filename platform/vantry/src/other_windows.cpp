// The host's other windows, and the task-list window's news of them.
#include "vantry/other_windows.h"

#include <mutex>

#include "tasklist_state.h"

namespace vantry {

OtherWindows* QueryOtherWindows() {
  Host* host = CurrentHost();
  return host ? host->Others() : nullptr;
}

void OtherWindowsChanged() {
  Hwnd w;
  {
    detail::TaskListState& s = detail::TaskList();
    std::lock_guard lk(s.mu);
    w = s.window;
  }
  if (w && IsWindowVisible(w)) InvalidateRect(w, nullptr, false);
}

}  // namespace vantry
