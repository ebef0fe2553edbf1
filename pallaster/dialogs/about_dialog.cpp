/*
 * Prepares the dialog's menu at the start and dismisses the dialog with 1 on OK; that command,
 * like any other, still goes on to the default procedure.
 */
#include "dialogs/about_dialog.h"

#include "common/dialog_menu.h"
#include "vantry/dialog.h"

namespace pallaster {

vantry::MResult ZELLOGODLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG:
      PrepareDialogMenu(hwnd);
      return 0;
    case vantry::VM_COMMAND:
      if (vantry::ParamLo(mp1) == vantry::DID_OK) vantry::DismissDlg(hwnd, 1);
      return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pallaster
