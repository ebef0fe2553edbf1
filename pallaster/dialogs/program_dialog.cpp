#include "dialogs/program_dialog.h"

#include "vantry/dialog.h"

namespace pallaster {

vantry::MResult CHANGEPROGRAMDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace pallaster
