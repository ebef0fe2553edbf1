#include "windows/commands.h"

#include "desktop/arrange.h"
#include "desktop/save.h"
#include "desktop/shutdown.h"
#include "dialogs/about_dialog.h"
#include "dialogs/copy_dialog.h"
#include "dialogs/group_dialogs.h"
#include "dialogs/program_dialog.h"
#include "dialogs/templates.h"
#include "launch/current_item.h"
#include "launch/details_buffer.h"
#include "launch/minimize_on_use.h"
#include "launch/open_item.h"
#include "model/settings.h"
#include "programs/programs.h"
#include "startup/context.h"
#include "windows/item_window.h"
#include "startup/messages.h"
#include "windows/system_menu.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "vantry/menu.h"
#include "views/icon/icon_view.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

void ToggleMinimizeOnUse(vantry::Hwnd window) {
  const TableHandle held(window);
  ItemTable* table = held.Table();
  if (!table) return;
  if (!(table->flags & kTableMinimizeKnown)) ReadMinimizeOnUse(window);
  table->flags ^= kTableMinimizeOnUse;
  const uint16_t value = (table->flags & kTableMinimizeOnUse) ? 8 : 0;
  // The flipped setting stays in memory even when it cannot be stored; the failure's box runs a
  // loop, in which the window may go.
  if (WriteMinimizeOnUse(window, value))
    if (ItemTable* t = held.Table()) t->flags |= kTableMinimizeKnown;
}

bool MinimizeOnUseOn(vantry::Hwnd window) {
  ItemTable* table = TableOfClient(window);
  if (!table) return false;
  if (!(table->flags & kTableMinimizeKnown)) return ReadMinimizeOnUse(window) != 0;
  return (table->flags & kTableMinimizeOnUse) != 0;
}

// Leaving the Icon view: the list views scroll vertically only.
void LeaveIconView(ItemTable& table, vantry::Hwnd frame) {
  if (table.verticalScrollBar) {
    vantry::EnableWindow(table.verticalScrollBar, true);
    if (vantry::QueryWindow(table.verticalScrollBar, vantry::Relation::Parent) != frame)
      vantry::SetParent(table.verticalScrollBar, frame, false);
  }
  if (table.horizontalScrollBar) {
    vantry::ShowWindow(table.horizontalScrollBar, false);
    vantry::SetParent(table.horizontalScrollBar, vantry::kObject, false);
  }
  table.iconFlags |= kIconScrollUpdateRunning;
  vantry::SendMsg(frame, vantry::FM_UPDATEFRAME, vantry::FCF_VERTSCROLL | vantry::FCF_HORZSCROLL);
  table.iconFlags &= static_cast<uint8_t>(~kIconScrollUpdateRunning);
}

// The dialogs that work in a DetailsBuffer of their own, allocated for the dialog's time.
void RunWithDetailsBuffer(vantry::Hwnd frame, uint16_t dialog, vantry::WindowProc proc) {
  std::unique_ptr<DetailsBuffer> buffer = CreateDetailsBuffer();
  if (!buffer) {
    ShowMessage(0, 290, MessageBoxStyle::Stop, nullptr);
    return;
  }
  vantry::DlgBox(vantry::kDesktop, frame, proc, dialog, reinterpret_cast<vantry::MParam>(buffer.get()));
}

}  // namespace

bool CommandAllowedWhenMinimized(uint16_t command) { return command == 301 || command == 302; }

bool PrepareCurrentItem(vantry::Hwnd window) {
  const ItemTable* table = TableOfClient(window);
  if (!table || table->count == 0) return false;
  const int i = table->selected >= 0 && table->selected < table->count ? table->selected : 0;
  Current().program = table->Entry(i).handle;
  SetCurrentTitle(table->Entry(i).title);
  return true;
}

void DeleteCurrentProgram(vantry::Hwnd frame) {
  CurrentItem& c = Current();
  if (ShowMessage(frame, 206, MessageBoxStyle::Confirm, c.title) != kBoxYes) return;
  WaitPointerOn();
  if (!Starter().programList || !Starter().programList->RemoveProgram(c.program))
    ShowMessage(frame, 207, MessageBoxStyle::StopWithHelp, c.title);
  WaitPointerOff();
  c.program = 0;
}

void SwitchView(uint16_t view, vantry::Hwnd window, vantry::Hwnd frame) {
  ItemTable* table = TableOfClient(window);
  if (!table || table->viewMode == view) return;
  if (view != kViewName && view != kViewIcon && view != kViewText) return;
  if (table->viewMode == kViewIcon) LeaveIconView(*table, frame);
  CheckViewMenuItem(frame, table->viewMode, false);
  CheckViewMenuItem(frame, view, true);
  table->viewMode = view;
  if (view == kViewIcon) {
    table->rowHeight = 0;
    EnterIconView(window, *table);
  } else {
    SetRowHeight(window, ViewRowHeight(*table));
  }
  WriteView(window, view);
}

void DispatchCommand(vantry::Hwnd window, uint16_t command) {
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  Current().group = vantry::QueryWindowULong(frame, vantry::QWL_USER);
  // Commands run dialogs and boxes, whose loops may close the window or rebuild its items: the
  // table is asked for at each step.
  const TableHandle held(window);
  switch (command) {
    case 101:
    case 207:
      OpenItem(window, held.Table(), -1, {});
      break;
    case 102: {
      ProgramDialogRequest request{0, {}, "", 102};
      vantry::DlgBox(vantry::kDesktop, frame, CHANGEPROGRAMDLGPROC, kProgramDialog,
                     reinterpret_cast<vantry::MParam>(&request));
      // The added program comes at the end; it is the selected one after the next refresh.
      if (ItemTable* t = held.Table()) t->current = t->count;
      break;
    }
    case 103:
      if (PrepareCurrentItem(window)) {
        ProgramDialogRequest request{0, held, Current().title, 103};
        vantry::DlgBox(vantry::kDesktop, frame, CHANGEPROGRAMDLGPROC, kProgramDialog,
                       reinterpret_cast<vantry::MParam>(&request));
      }
      break;
    case 105:
      if (PrepareCurrentItem(window)) RunWithDetailsBuffer(frame, kCopyProgramDialog, COPYPROGRAMDLGPROC);
      break;
    case 104: {
      // The Delete key reaches here even where the menu item is disabled.
      const ItemTable* table = held.Table();
      if (table && (table->flags & kTableProtected)) break;
      if (PrepareCurrentItem(window)) DeleteCurrentProgram(frame);
      break;
    }
    case 201:
      RunWithDetailsBuffer(frame, kNewGroupDialog, ADDGROUPDLGPROC);
      break;
    case 202: {
      // The Delete key reaches here even where the menu item is disabled: the last group stays.
      const ItemTable* table = held.Table();
      if (!table || table->count <= 1) break;
      RunWithDetailsBuffer(frame, kDeleteGroupDialog, DELETEGROUPDLGPROC);
      break;
    }
    case 204:
      RunWithDetailsBuffer(frame, kGroupPropertiesDialog, RENAMEGROUPDLGPROC);
      break;
    case 506:
      vantry::DlgBox(vantry::kDesktop, Starter().groupListFrame, ZELLOGODLGPROC, kAboutDialog);
      break;
    case 205:
    case 206:
      ToggleMinimizeOnUse(window);
      break;
    case 401:
    case 402:
    case 403:
      SwitchView(command, window, frame);
      break;
    case 301:
      Arrange(kArrangeCascade);
      break;
    case 302:
      Arrange(kArrangeTile);
      break;
    case 303:
      Arrange(kArrangeIcons);
      break;
    case 304:
      SaveCommand();
      break;
    case 305:
      ShutdownCommand();
      break;
    case 307:
      CloseAllCommand();
      break;
    case 404:
      ToggleAutoArrange(frame, held.Table());
      // A failed write's box has run its loop since.
      if (const ItemTable* t = held.Table(); !t || !(t->flags & kTableAutoArrange)) break;
      [[fallthrough]];
    case 405:
      LayoutIcons(window, held.Table(), nullptr, true);
      vantry::InvalidateRect(window, nullptr, false, true);
      break;
    case 406:
      SaveIconPositions(window, held.Table());
      break;
    default:
      break;
  }
}

void InitItemMenu(vantry::Hwnd window, uint16_t submenuId, vantry::Hwnd submenu) {
  const ItemTable* table = TableOfClient(window);
  if (!table || !submenu) return;
  if (submenuId == 100) {
    const bool on = MinimizeOnUseOn(window);
    const bool empty = table->count == 0;
    const bool locked = (table->flags & kTableProtected) != 0;
    vantry::CheckMenuItem(submenu, 206, false, on);
    vantry::EnableMenuItem(submenu, 101, false, !empty);
    vantry::EnableMenuItem(submenu, 102, false, !locked);
    vantry::EnableMenuItem(submenu, 103, false, !empty && !locked);
    vantry::EnableMenuItem(submenu, 104, false, !empty && !locked);
    vantry::EnableMenuItem(submenu, 105, false, !empty);
  } else if (submenuId == 200) {
    vantry::CheckMenuItem(submenu, 205, false, MinimizeOnUseOn(window));
    vantry::EnableMenuItem(submenu, 202, false, table->count > 1);
  }
}

}  // namespace pallaster
