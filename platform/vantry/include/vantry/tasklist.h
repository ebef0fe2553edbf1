// The task list: one entry per running program's main window (title, window, icon, process,
// session, visible and jumpable), switching to a program, the suggested place of a new window, and
// the task-list window that the user opens with Ctrl+Esc to switch between programs.
//
// Entries of windows that were destroyed leave the list by themselves. Every call may come from any
// thread; the list has a lock of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vantry/vantry.h"

namespace vantry {

using Hswitch = uint32_t;  // an entry's handle; 0 is none. Never reused while the process runs.

inline constexpr size_t kTaskTitleMax = 60;  // bytes of a title, without the terminator

// An entry's control record. Its layout is fixed because programs keep copies of it and change
// fields at known offsets (the session number at 14, the title at 18).
struct TaskEntry {
  Hwnd hwnd = 0;      // the program's main window
  uint32_t icon = 0;  // an icon handle the program chose (0: none)
  uint32_t program = 0;
  uint16_t pid = 0;
  uint16_t session = 0;
  uint8_t visible = 1;   // listed in the task-list window
  uint8_t jumpable = 1;  // may be switched to by cycling through programs
  std::array<char, kTaskTitleMax + 1> title{};  // NUL-terminated bytes in the active code page

  std::string_view Title() const;
};
static_assert(offsetof(TaskEntry, session) == 14 && offsetof(TaskEntry, title) == 18 && sizeof(TaskEntry) == 80);

// The process number of a window, for an entry's pid field; 0 when hwnd is not a window. The
// window system numbers the processes it serves; every window of this engine lives in its one
// process, number 1 (a Linux process id may not fit the field's 16 bits).
inline constexpr uint16_t kEngineProcess = 1;
uint16_t QueryWindowProcess(Hwnd hwnd);

// Puts a title into an entry. A title longer than kTaskTitleMax bytes is refused (false) and the
// entry keeps its old title: cutting a title is the caller's choice, which knows its code page.
bool SetTaskTitle(TaskEntry& entry, std::string_view title);

// One element of the list as QueryTaskList hands it out: the handle and the control record.
struct TaskListItem {
  Hswitch handle = 0;
  TaskEntry entry;
};
static_assert(sizeof(TaskListItem) == 84);

// Adds an entry for entry.hwnd; answers its handle, 0 when the window does not exist or already has
// an entry.
Hswitch AddTaskEntry(const TaskEntry& entry);
bool RemoveTaskEntry(Hswitch handle);
// The entry of a window (pid 0: of any process); 0 when it has none.
Hswitch QueryTaskHandle(Hwnd hwnd, uint16_t pid = 0);
bool QueryTaskEntry(Hswitch handle, TaskEntry& out);
// Replaces the entry's record. The window may change to another one that has no entry.
bool ChangeTaskEntry(Hswitch handle, const TaskEntry& entry);
// Brings the entry's window forward: a minimized window is restored, then it is shown, put on top
// and activated.
bool SwitchToTask(Hswitch handle);
// Every entry in the order they were added.
std::vector<TaskListItem> QueryTaskList();
size_t QueryTaskCount();

// Where a new window of a screen session goes: successive calls step diagonally down and right by
// the title-bar height from the top left of the screen and start again at the top left when a
// window would leave the screen. The size is a default share of the screen. All sessions share the
// one screen and therefore one sequence.
struct SuggestedPos {
  int32_t x = 0, y = 0, cx = 0, cy = 0;
};
SuggestedPos QuerySuggestedPosition(uint16_t session);

// The task-list window: a top-level window of class kTaskListClass, hidden until opened. It is made
// on the first call from a thread with a message queue and belongs to that thread. Programs post
// it kTaskListNotify with a code in mp1 and a handle in mp2.
inline constexpr std::string_view kTaskListClass = "#tasklist";
Hwnd TaskListWindow();
// Shows the task-list window on top, active, with its list brought up to date (Ctrl+Esc).
void ShowTaskList();

inline constexpr Msg kTaskListNotify = 0x01B0;
enum : uint16_t {
  TLN_ENTRYADDED = 4,    // mp2: the new entry's handle; the list is brought up to date
  TLN_STARTERWINDOW = 13,  // mp2: the program starter's frame; its entry is listed first
};
// The window that TLN_STARTERWINDOW named (0: none yet).
Hwnd TaskListStarterWindow();

}  // namespace vantry
