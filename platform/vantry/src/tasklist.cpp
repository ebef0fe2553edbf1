// The task list's entries, switching to a program and the suggested place of a new window.
#include "vantry/tasklist.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "gpi/text.h"
#include "engine.h"
#include "tasklist_state.h"

namespace vantry {
namespace detail {

TaskListState& TaskList() { return Part<TaskListState>(); }

// Handles are never reused, so an entry whose window is no longer a window is simply stale.
void PurgeTaskListLocked(TaskListState& s) {
  std::erase_if(s.items, [](const TaskListItem& i) { return !IsWindow(i.entry.hwnd); });
}

namespace {

TaskListItem* FindLocked(TaskListState& s, Hswitch handle) {
  auto it = std::find_if(s.items.begin(), s.items.end(), [&](const TaskListItem& i) { return i.handle == handle; });
  return it == s.items.end() ? nullptr : &*it;
}

// A record from outside may lack its terminator; the list keeps every title terminated, and cut
// (when it must be) between characters.
TaskEntry Terminated(const TaskEntry& e) {
  TaskEntry t = e;
  const std::string_view held(t.title.data(), strnlen(t.title.data(), t.title.size()));
  const size_t keep = gpi::CutAtChar(held, kTaskTitleMax);
  std::fill(t.title.begin() + static_cast<std::ptrdiff_t>(keep), t.title.end(), '\0');
  return t;
}

// The task-list window repaints when the list changes while it is shown.
void ListChanged() {
  Hwnd w;
  {
    TaskListState& s = TaskList();
    std::lock_guard lk(s.mu);
    w = s.window;
  }
  if (w && IsWindowVisible(w)) InvalidateRect(w, nullptr, false);
}

}  // namespace
}  // namespace detail

using namespace detail;

std::string_view TaskEntry::Title() const {
  return std::string_view(title.data(), strnlen(title.data(), kTaskTitleMax));
}

uint16_t QueryWindowProcess(Hwnd hwnd) { return IsWindow(hwnd) ? kEngineProcess : 0; }

bool SetTaskTitle(TaskEntry& entry, std::string_view title) {
  if (title.size() > kTaskTitleMax) return false;
  entry.title.fill('\0');
  std::memcpy(entry.title.data(), title.data(), title.size());
  return true;
}

Hswitch AddTaskEntry(const TaskEntry& entry) {
  if (!IsWindow(entry.hwnd) || entry.hwnd == kDesktop || entry.hwnd == kObject) return 0;
  Hswitch h;
  {
    TaskListState& s = TaskList();
    std::lock_guard lk(s.mu);
    PurgeTaskListLocked(s);
    for (const TaskListItem& i : s.items)
      if (i.entry.hwnd == entry.hwnd) return 0;
    h = s.next++;
    s.items.push_back(TaskListItem{h, Terminated(entry)});
  }
  ListChanged();
  return h;
}

bool RemoveTaskEntry(Hswitch handle) {
  {
    TaskListState& s = TaskList();
    std::lock_guard lk(s.mu);
    if (std::erase_if(s.items, [&](const TaskListItem& i) { return i.handle == handle; }) == 0) return false;
  }
  ListChanged();
  return true;
}

Hswitch QueryTaskHandle(Hwnd hwnd, uint16_t pid) {
  TaskListState& s = TaskList();
  std::lock_guard lk(s.mu);
  PurgeTaskListLocked(s);
  for (const TaskListItem& i : s.items)
    if (i.entry.hwnd == hwnd && (pid == 0 || i.entry.pid == pid)) return i.handle;
  return 0;
}

bool QueryTaskEntry(Hswitch handle, TaskEntry& out) {
  TaskListState& s = TaskList();
  std::lock_guard lk(s.mu);
  PurgeTaskListLocked(s);
  TaskListItem* i = FindLocked(s, handle);
  if (!i) return false;
  out = i->entry;
  return true;
}

bool ChangeTaskEntry(Hswitch handle, const TaskEntry& entry) {
  if (!IsWindow(entry.hwnd)) return false;
  {
    TaskListState& s = TaskList();
    std::lock_guard lk(s.mu);
    PurgeTaskListLocked(s);
    TaskListItem* i = FindLocked(s, handle);
    if (!i) return false;
    for (const TaskListItem& other : s.items)
      if (other.handle != handle && other.entry.hwnd == entry.hwnd) return false;  // one entry per window
    i->entry = Terminated(entry);
  }
  ListChanged();
  return true;
}

bool SwitchToTask(Hswitch handle) {
  TaskEntry e;
  if (!QueryTaskEntry(handle, e)) return false;
  uint32_t fl = SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER;
  if (QueryWindowStyle(e.hwnd) & WS_MINIMIZED) fl |= SWP_RESTORE;
  return SetWindowPos(e.hwnd, kTop, 0, 0, 0, 0, fl);
}

std::vector<TaskListItem> QueryTaskList() {
  TaskListState& s = TaskList();
  std::lock_guard lk(s.mu);
  PurgeTaskListLocked(s);
  return s.items;
}

size_t QueryTaskCount() {
  TaskListState& s = TaskList();
  std::lock_guard lk(s.mu);
  PurgeTaskListLocked(s);
  return s.items.size();
}

SuggestedPos QuerySuggestedPosition(uint16_t) {
  // New windows step down from the work area's top left, clear of the desktop's panels.
  const Rect area = QueryWorkArea();
  int32_t sw = area.Width(), sh = area.Height();
  int32_t step = std::max(QuerySysValue(SysValue::TitleBarHeight), 1);
  SuggestedPos p;
  p.cx = sw * 6 / 10;
  p.cy = sh * 6 / 10;
  TaskListState& s = TaskList();
  std::lock_guard lk(s.mu);
  auto place = [&](int32_t n) {
    p.x = area.xLeft + n * step;
    p.y = area.yBottom + sh - p.cy - n * step;
  };
  place(s.step);
  if (p.x + p.cx > area.xRight || p.y < area.yBottom) {
    s.step = 0;
    place(0);
  }
  ++s.step;
  return p;
}

}  // namespace vantry
