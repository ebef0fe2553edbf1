// The task list in the state dump: every entry with its handle, title, window and flags.
#include "automation/automation.h"
#include "vantry/tasklist.h"

namespace automation {

void AddTaskListDumpSection() {
  AddDumpSection("taskList", [] {
    nlohmann::json entries = nlohmann::json::array();
    for (const vantry::TaskListItem& i : vantry::QueryTaskList()) {
      const vantry::TaskEntry& e = i.entry;
      entries.push_back({{"handle", i.handle},
                         {"title", std::string(e.Title())},
                         {"window", e.hwnd},
                         {"icon", e.icon},
                         {"pid", e.pid},
                         {"session", e.session},
                         {"visible", e.visible != 0},
                         {"jumpable", e.jumpable != 0}});
    }
    return entries;
  });
}

}  // namespace automation
