/*
 * Strips a dialog's system menu down to Move and Close, doing nothing when the menu or its
 * pull-down is missing.
 */
#include "common/dialog_menu.h"

#include "vantry/frame.h"
#include "vantry/menu.h"

namespace pallaster {

void PrepareDialogMenu(vantry::Hwnd dialog) {
  const vantry::Hwnd sysMenu = vantry::FrameControl(dialog, vantry::FID_SYSMENU);
  if (!sysMenu) return;
  // The pull-down hangs from the system menu's first item.
  const vantry::Hwnd pull = vantry::SubmenuOf(sysMenu, vantry::MenuItemIdAt(sysMenu, 0), false);
  if (!pull) return;
  const int count = vantry::QueryMenuItemCount(pull);
  // Removing an item shifts the next into its place, so position advances only past kept items
  // while i counts the original ones.
  int position = 0;
  for (int i = 0; i < count; ++i) {
    const uint16_t id = vantry::MenuItemIdAt(pull, position);
    if (id == vantry::SC_MOVE || id == vantry::SC_CLOSE)
      ++position;
    else
      vantry::RemoveMenuItemAt(pull, position);
  }
}

}  // namespace pallaster
