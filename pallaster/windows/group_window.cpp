// GROUPWNDPROC, the client procedure of every item window: the program list's notices, and
// everything else by view.
#include <algorithm>
#include <utility>

#include "desktop/shutdown.h"
#include "gpi/icon.h"
#include "help/help.h"
#include "gpi/text.h"
#include "model/programlist.h"
#include "model/refresh.h"
#include "model/settings.h"
#include "programs/programs.h"
#include "common/context.h"
#include "windows/item_window.h"
#include "common/messages.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "views/icon/icon_view.h"
#include "views/list/list_view.h"
#include "windows/commands.h"
#include "windows/cover_window.h"

namespace pallaster {

namespace {

// Refreshes the window that shows group g, if it is open. The refreshes of change notices need
// no width (RefreshItems: ItemRefresh without measuring for it).
void RefreshGroup(uint32_t g, int retryIcons) { RefreshItems(0, g, 0, retryIcons); }

// Maps one change notice to the windows it makes stale: the group's own window, the group list, or
// both. Codes not named here refresh the group's window with the icon retry on, which the named
// ones leave off.
void ProgramListChange(uint32_t code, uint32_t group) {
  const vantry::Hwnd groupList = Starter().groupListFrame;
  switch (code) {
    case programs::kChangeProgramAdded:
    case programs::kChangeProgramRemoved:
      RefreshGroup(group, 0);
      break;
    case programs::kChangeGroupChanged:
      RefreshItems(groupList, programs::kGroupList, 0, 0);
      RefreshGroup(group, 0);
      break;
    case programs::kChangeGroupCreated:
    case programs::kChangeGroupDestroyed:
      RefreshItems(groupList, programs::kGroupList, 0, 0);
      break;
    default:
      RefreshGroup(group, 1);
      break;
  }
}

// The whole list was replaced: every group window goes, and the start-up groups open again.
void ResetDesktop() {
  // The order matters: the old windows go first, then the group list is refilled, and only then
  // are groups opened, because OpenStartupGroups picks them by the flags of the refilled entries.
  StarterContext& sc = Starter();
  if (ItemTable* groups = TableOfClient(sc.groupListClient)) {
    for (int i = 0; i < groups->count; ++i) {
      // DestroyWindow does not pass through the frame's SC_CLOSE branch, so ForgetGroupWindow
      // never clears this entry. It is zeroed here, before the window goes, so that the list keeps
      // no handle to a destroyed window.
      const uint32_t w = std::exchange(groups->Entry(i).window, 0);
      if (w && vantry::IsWindow(w)) vantry::DestroyWindow(w);
    }
    groups->flags &= static_cast<uint16_t>(~kTableMinimizeKnown);
  }
  // Set before the groups open: OpenStartupGroups ends in ReminimizeGroupList, which does nothing
  // unless this is pending.
  SetReminimizePending(true);
  RefreshItems(sc.groupListFrame, programs::kGroupList, 0, 0);
  OpenStartupGroups();
  // The table is looked up again because the refresh and the opens may run message loops that
  // rebuild it. The focus moves only if the first group has a window.
  if (ItemTable* groups = TableOfClient(sc.groupListClient); groups && groups->count > 0 && groups->Entry(0).window)
    vantry::SetFocus(vantry::FrameControl(groups->Entry(0).window, vantry::FID_CLIENT));
}

}  // namespace

vantry::MResult GROUPWNDPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case PM_PROGRAMLISTCHANGE:
      // Every item window shares this procedure; acting in the group list's client alone keeps one
      // notice from being handled once per window.
      if (hwnd == Starter().groupListClient)
        ProgramListChange(static_cast<uint32_t>(mp1), static_cast<uint32_t>(mp2));
      return 0;
    case vantry::VM_SUBSTITUTESTRING:
      return reinterpret_cast<vantry::MResult>(SubstitutionSlot(static_cast<uint32_t>(mp1)));
    case help::HM_HELPSUBITEM_NOT_FOUND:
      if (Starter().helpInstance) help::ShowExtendedHelp(Starter().helpInstance);
      return 0;
    case help::HM_QUERY_KEYS_HELP:
      return 193;
    case vantry::VM_COMMAND: {
      const uint16_t command = vantry::ParamLo(mp1);
      // hwnd is the client, while the minimized style belongs to the frame around it.
      const vantry::Hwnd frame = vantry::QueryWindow(hwnd, vantry::Relation::Parent);
      // A minimized window only takes the desktop's Tile and Cascade.
      if ((vantry::QueryWindowStyle(frame) & vantry::WS_MINIMIZED) && !CommandAllowedWhenMinimized(command))
        return 0;
      DispatchCommand(hwnd, command);
      return 0;
    }
    case vantry::VM_INITMENU:
      InitItemMenu(hwnd, vantry::ParamLo(mp1), static_cast<vantry::Hwnd>(mp2));
      return 0;
    case vantry::VM_SAVEAPPLICATION:
      SaveWindowPos(vantry::QueryWindow(hwnd, vantry::Relation::Parent), nullptr);
      return 0;
    case PM_SHUTDOWNCOMPLETE:
      // mp1 is the outcome, 0 when every program ended; ShutdownFinished either re-enables the
      // ending commands or completes the shutdown.
      return hwnd == Starter().groupListClient ? ShutdownFinished(mp1) : 0;
    case PM_CLOSESCREEN:
      if (hwnd == Starter().groupListClient) CloseScreenCommand();
      return 0;
    case PM_WHOLELISTCHANGED:
      if (hwnd == Starter().groupListClient) ResetDesktop();
      return 0;
    default:
      break;
  }
  // CreateItemWindow makes the table only after the client exists, and ReleaseWindowItems destroys
  // it with the frame, so messages outside that span get the default handling.
  ItemTable* table = TableOfClient(hwnd);
  if (!table) return vantry::DefWindowProc(hwnd, msg, mp1, mp2);
  switch (table->viewMode) {
    case kViewName:
    case kViewText:
      return ListViewProc(*table, hwnd, msg, mp1, mp2);
    case kViewIcon:
      return IconViewProc(*table, hwnd, msg, mp1, mp2);
    default:
      return 0;
  }
}

}  // namespace pallaster
