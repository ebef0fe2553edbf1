#include "desktop/shutdown_dialogs.h"

#include <string>

#include "desktop/save.h"
#include "common/dialog_menu.h"
#include "kernel/kernel.h"
#include "profile/profile.h"
#include "common/context.h"
#include "vantry/controls.h"
#include "vantry/desktop.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"

namespace pallaster {

namespace {

using vantry::DialogItem;
using vantry::DialogTemplate;

constexpr uint32_t kText = vantry::WS_VISIBLE | vantry::SS_TEXT | vantry::DT_LEFT;
constexpr uint32_t kButton = vantry::WS_VISIBLE | vantry::WS_TABSTOP;
constexpr uint32_t kHelpButton = kButton | vantry::BS_HELP;
constexpr uint32_t kCheckBox = kButton | vantry::WS_GROUP | vantry::BS_AUTOCHECKBOX;
constexpr uint32_t kDialogFrame = vantry::FCF_DLGBORDER | vantry::FCF_TITLEBAR | vantry::FCF_SYSMENU;
// The controls sit where the layouts put them, counted from the bottom; this window system's title
// bar and dialog border take about 19 units, so the frames are this much taller than the layouts'
// 62 and 54 units, which left room for a title bar of 7, and the top line shows below the title.
constexpr int16_t kTitleRoom = 12;

// The buttons and the check box that both questions share; button 1 says what goes on.
std::vector<DialogItem> QuestionControls(std::string goOn) {
  const std::string button(vantry::kButtonClass);
  return {
      DialogItem{kShutdownGoOn, button, std::move(goOn), 10, 5, 48, 12, kButton | vantry::WS_GROUP},
      DialogItem{kShutdownCancel, button, "Cancel", 68, 5, 38, 12, kButton | vantry::BS_DEFAULT},
      DialogItem{kShutdownHelp, button, "Help", 116, 5, 38, 12, kHelpButton},
      DialogItem{kSaveCheckBox, button, "Save", 10, 22, 78, 10, kCheckBox},
  };
}

DialogTemplate ShutdownTemplate() {
  const std::string text(vantry::kStaticClass);
  DialogTemplate t{"Shutdown", 39, 33, 217, 62 + kTitleRoom, kDialogFrame, vantry::WS_VISIBLE, QuestionControls("~Shutdown")};
  t.items.push_back(DialogItem{0, text, "Are you sure that you want to close all of your", 10, 37, 195, 17, kText});
  t.items.push_back(DialogItem{0, text, "running programs and shutdown your system?", 10, 33, 198, 12, kText});
  return t;
}

DialogTemplate CloseAllTemplate() {
  const std::string text(vantry::kStaticClass);
  DialogTemplate t{"Close all", 39, 33, 204, 62 + kTitleRoom, kDialogFrame, vantry::WS_VISIBLE, QuestionControls("Close ~all")};
  t.items.push_back(DialogItem{0, text, "Are you sure that you want to close all of your running programs?", 10, 37,
                               180, 17, kText | vantry::DT_WORDBREAK});
  return t;
}

// No buttons and no system menu: nothing in it can end it.
DialogTemplate SysLockedTemplate() {
  const std::string text(vantry::kStaticClass);
  DialogTemplate t{"Pallaster", 110, 86, 172, 54 + kTitleRoom, vantry::FCF_DLGBORDER | vantry::FCF_TITLEBAR, vantry::WS_VISIBLE, {}};
  int16_t y = 35;
  for (const char* line : {"When all disk activity has stopped,", "you may either turn off your",
                           "computer,  or restart the system", "by pressing Ctrl+Alt+Del."}) {
    t.items.push_back(DialogItem{0, text, line, 12, y, 152, 8, kText});
    y = static_cast<int16_t>(y - 10);
  }
  return t;
}

void InitQuestion(vantry::Hwnd dlg) {
  PrepareDialogMenu(dlg);
  profile::ProfileStore* store = Starter().profile;
  const int64_t saved = store ? store->ReadInt(kSaveStateApp, kSaveStateKey, 0) : 0;
  vantry::CheckButton(dlg, kSaveCheckBox, saved != 0 ? 1 : 0);
  // Enter means Cancel until the user chooses otherwise: ending every program cannot be undone.
  vantry::SetFocus(vantry::DialogItemWindow(dlg, kShutdownCancel));
}

void GoOn(vantry::Hwnd dlg) {
  const bool save = vantry::QueryButtonCheckstate(dlg, kSaveCheckBox) != 0;
  // The state is a preference: a profile that cannot be written costs only the remembered tick.
  if (profile::ProfileStore* store = Starter().profile) (void)store->WriteText(kSaveStateApp, kSaveStateKey, save ? "1" : "0");
  if (save) SaveAll();
  vantry::DismissDlg(dlg, kShutdownGoOn);
}

void CentreOnScreen(vantry::Hwnd dlg) {
  vantry::Swp pos;
  vantry::QueryWindowPos(dlg, pos);
  const int32_t x = (vantry::QuerySysValue(vantry::SysValue::ScreenWidth) - pos.cx) / 2;
  const int32_t y = (vantry::QuerySysValue(vantry::SysValue::ScreenHeight) - pos.cy) / 2;
  vantry::SetWindowPos(dlg, vantry::kTop, x, y, 0, 0, vantry::SWP_MOVE | vantry::SWP_ZORDER | vantry::SWP_SHOW);
}

}  // namespace

void RegisterShutdownDialogs() {
  vantry::RegisterDialog(kCloseAllDialog, CloseAllTemplate());
  vantry::RegisterDialog(kSysLockedDialog, SysLockedTemplate());
  vantry::RegisterDialog(kShutdownDialog, ShutdownTemplate());
}

vantry::MResult SHUTDOWNDLGPROC(vantry::Hwnd dlg, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG:
      InitQuestion(dlg);
      return 1;
    case vantry::VM_COMMAND:
      switch (vantry::ParamLo(mp1)) {
        case kShutdownGoOn:
          GoOn(dlg);
          return 0;
        case kShutdownCancel:
          vantry::DismissDlg(dlg, kShutdownCancel);
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return vantry::DefDlgProc(dlg, msg, mp1, mp2);
}

vantry::MResult SYSLOCKEDDLGPROC(vantry::Hwnd dlg, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG:
      CentreOnScreen(dlg);
      vantry::SetSysModalWindow(dlg);
      return 0;
    case vantry::VM_ACTIVATE:
      // Whatever the user does meanwhile, what is in memory keeps reaching the disks.
      (void)kernel::ShutdownFileSystems();
      break;
    case vantry::VM_COMMAND:
      return 0;
    default:
      break;
  }
  return vantry::DefDlgProc(dlg, msg, mp1, mp2);
}

}  // namespace pallaster
