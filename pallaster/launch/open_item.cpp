#include "launch/open_item.h"

#include <numeric>
#include <string>
#include <vector>

#include "launch/current_item.h"
#include "launch/details_buffer.h"
#include "launch/dos.h"
#include "launch/minimize_on_use.h"
#include "launch/start_program.h"
#include "model/held_items.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "vantry/frame.h"

namespace pallaster {

namespace {

// Starts each item of a newly made group window once, in table order: those it had when it was
// made. A start's prompt or box runs a loop in which the group may change; an item removed
// meanwhile is skipped, one added meanwhile is not started, and the window's going ends the run.
void StartGroupPrograms(vantry::Hwnd client) {
  const ItemTable* t = TableOfClient(client);
  if (!t) return;
  std::vector<int> all(static_cast<size_t>(t->count));
  std::iota(all.begin(), all.end(), 0);
  HeldItems items(client, all);
  for (size_t n = 0; n < items.Count(); ++n) {
    ItemTable* now = items.Table();
    if (!now) break;
    if (const int i = items.IndexOf(n); i >= 0) OpenItem(client, now, i, {});
  }
}

// A group's window is brought back (restored when minimized) or made; a newly made window of a
// group that runs its programs when opened then starts each of them once, in table order.
void OpenGroup(vantry::Hwnd window, ItemTable& table, int index) {
  const ItemEntry& e = table.Entry(index);
  // Making a window and starting programs run boxes' and dialogs' loops, in which this window may
  // go and its items may be rebuilt.
  const TableHandle held(window);
  if (e.window && vantry::IsWindow(e.window)) {
    const bool minimized = vantry::QueryWindowStyle(e.window) & vantry::WS_MINIMIZED;
    vantry::SetWindowPos(e.window, vantry::kTop, 0, 0, 0, 0,
                         vantry::SWP_ZORDER | vantry::SWP_ACTIVATE | (minimized ? uint32_t{vantry::SWP_RESTORE} : 0u));
  } else {
    const std::string title = e.title ? e.title : "";
    const uint32_t handle = e.handle;
    const bool runPrograms = e.itemFlags & programs::kFlagRunOnOpen;
    uint32_t made = 0;
    const vantry::Hwnd frame = Starter().seams.createItemWindow(handle, title.c_str(), &made);
    if (ItemTable* groups = held.Table())
      if (const int i = FindItemByHandle(*groups, handle); i >= 0) groups->Entry(i).window = made;
    // Nothing is started from a profile whose check (begun at its open) finds it damaged.
    if (frame && runPrograms && !(Starter().profile && Starter().profile->Damaged()))
      StartGroupPrograms(vantry::FrameControl(frame, vantry::FID_CLIENT));
  }
  const ItemTable* now = held.Table();
  if (now && (now->flags & kTableMinimizeOnUse)) MinimizeFrame(Starter().groupListFrame);
}

void OpenProgram(vantry::Hwnd window, const ItemEntry& item, std::string_view extra, DetailsBuffer& buffer) {
  // A refresh in a dialog's or a box's loop replaces the entries; the open works on a copy.
  const std::string title = item.title ? item.title : "";
  ItemEntry entry = item;
  entry.title = const_cast<char*>(title.c_str());
  Current().program = entry.handle;
  if (entry.type == programs::kTypeDosFullScreen && DosSupportMode() == kNoDosSession) {
    if (!ReadDefinition(buffer, entry.handle)) {
      ShowMessage(Starter().groupListFrame, 231, MessageBoxStyle::StopWithHelp, title.c_str());
      return;
    }
    ReplaceAbsentExecutable(buffer);
    RehomeTexts(buffer);
    ShowMessage(window, 240, MessageBoxStyle::StopWithHelp, buffer.Text(kFieldExecutable));
    return;
  }
  SetCurrentTitle(title.c_str());
  StartProgram(window, extra, buffer, entry);
}

}  // namespace

void OpenItem(vantry::Hwnd window, ItemTable* table, int index, std::string_view extra) {
  if (!table || table->count == 0) return;
  WaitPointerOn();
  std::unique_ptr<DetailsBuffer> buffer = CreateDetailsBuffer();
  if (!buffer) {
    ShowMessage(0, 290, MessageBoxStyle::Stop, nullptr);
    WaitPointerOff();
    return;
  }
  if (index == -1) index = table->selected;
  if (index >= 0 && index < table->count) {
    if (table->Entry(index).type == programs::kTypeGroup)
      OpenGroup(window, *table, index);
    else
      OpenProgram(window, table->Entry(index), extra, *buffer);
  }
  buffer.reset();
  WaitPointerOff();
}

}  // namespace pallaster
