// The task list's records, shared by the entry operations and the task-list window.
#pragma once

#include <mutex>
#include <vector>

#include "vantry/tasklist.h"

namespace vantry::detail {

struct TaskListState {
  std::mutex mu;  // taken before the engine's lock, never while a window procedure runs
  std::vector<TaskListItem> items;
  Hswitch next = 1;
  int32_t step = 0;    // the next suggested position's diagonal step
  Hwnd window = 0;     // the task-list window
  Hwnd starter = 0;    // the window that announced itself as the program starter
};

TaskListState& TaskList();
void PurgeTaskListLocked(TaskListState& s);

}  // namespace vantry::detail
