/*
 * Asks for confirmation, then sends a save message to each task-list window that still exists;
 * SaveAll does the sending without asking.
 */
#include "desktop/save.h"

#include <vector>

#include "common/context.h"
#include "common/messages.h"
#include "vantry/dialog.h"
#include "vantry/resources.h"
#include "vantry/tasklist.h"

namespace pallaster {

namespace {

// Both the string's id and the id passed to the box.
constexpr uint16_t kSaveExplanation = 8;

}  // namespace

void SaveCommand() {
  const StarterContext& sc = Starter();
  WaitPointerOn();
  // If the string can't be loaded, the box still appears, with empty text.
  const std::string text = vantry::LoadString(kSaveExplanation, kMessageLoadBytes - 1).value_or("");
  vantry::MessageBoxStyle style;
  style.buttons = vantry::MbButtons::OkCancel;
  style.icon = vantry::MbIcon::Information;
  style.help = true;
  style.moveable = true;
  if (vantry::MessageBox(vantry::kDesktop, sc.groupListFrame, text, sc.caption, kSaveExplanation, style) ==
      vantry::MBID_OK)
    SaveAll();
  WaitPointerOff();
}

void SaveAll() {
  if (vantry::QueryTaskCount() == 0) return;
  const std::vector<vantry::TaskListItem> tasks = vantry::QueryTaskList();
  WaitPointerOn();
  // The list was taken before the first send, so each window is checked just before its turn.
  for (const vantry::TaskListItem& task : tasks)
    if (vantry::IsWindow(task.entry.hwnd)) vantry::SendMsg(task.entry.hwnd, vantry::VM_SAVEAPPLICATION);
  WaitPointerOff();
}

}  // namespace pallaster
