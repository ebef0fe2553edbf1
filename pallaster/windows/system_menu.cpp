/*
 * Edits a frame's system menu and View check mark in place, looking the menu up from the frame on
 * each call and doing nothing when it is absent.
 */
#include "windows/system_menu.h"

#include "vantry/frame.h"
#include "vantry/menu.h"

namespace pallaster {

void RemoveCloseFromSystemMenu(vantry::Hwnd frame) {
  const vantry::Hwnd sysMenu = vantry::FrameControl(frame, vantry::FID_SYSMENU);
  if (!sysMenu) return;
  // The pull-down hangs from the system menu's first item.
  const vantry::Hwnd pull = vantry::SubmenuOf(sysMenu, vantry::MenuItemIdAt(sysMenu, 0), false);
  if (!pull) return;
  // Read before the deletion because it also locates the item directly above: with Close at 5,
  // item 4 goes too; at 0 nothing precedes it.
  const int close = vantry::MenuItemPosition(pull, vantry::SC_CLOSE, false);
  if (close < 0) return;
  vantry::DeleteMenuItem(pull, vantry::SC_CLOSE, false);
  if (close > 0) vantry::RemoveMenuItemAt(pull, close - 1);
}

void CheckViewMenuItem(vantry::Hwnd frame, uint16_t view, bool checked) {
  if (const vantry::Hwnd menu = vantry::FrameControl(frame, vantry::FID_MENU))
    vantry::CheckMenuItem(menu, view, true, checked);
}

}  // namespace pallaster
