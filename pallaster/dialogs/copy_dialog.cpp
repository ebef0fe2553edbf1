/*
 * Copies the current program's definition into a group picked from a list. Init fills the list
 * from the group list window's table and preselects the source's group. OK runs Copy, which reads
 * the definition into the DetailsBuffer passed as creation data, adjusts it there and hands the
 * bytes to AddProgram with the chosen group's handle.
 */
#include "dialogs/copy_dialog.h"

#include "common/dialog_menu.h"
#include "dialogs/fields.h"
#include "dialogs/templates.h"
#include "launch/current_item.h"
#include "launch/details_buffer.h"
#include "model/itemtable.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "vantry/controls.h"
#include "vantry/dialog.h"

namespace pallaster {

namespace {

constexpr size_t kTitleLimit = programs::kMaxTitle;

void Init(vantry::Hwnd dlg) {
  PrepareDialogMenu(dlg);
  vantry::SetDlgItemText(dlg, kCopyHeading, MessageText(205, Current().title));
  const vantry::Hwnd list = vantry::DialogItemWindow(dlg, kCopyGroupList);
  const ItemTable* groups = TableOfClient(Starter().groupListClient);
  for (int i = 0; groups && i < groups->count; ++i) {
    const ItemEntry& e = groups->Entry(i);
    // Protected groups are not offered as targets. If the source's own group is protected, the
    // search below finds no match and selects nothing.
    if (e.itemFlags & programs::kFlagProtected) continue;
    const uint16_t at = vantry::InsertListItem(list, e.title ? e.title : "", vantry::LIT_SORTASCENDING);
    if (at == vantry::LIT_ERROR) continue;
    // The item keeps its group's handle; entries of the table may move while the dialog runs.
    vantry::SendMsg(list, vantry::LM_SETITEMHANDLE, at, e.handle);
  }
  // Sorted insertions move earlier items, so the source's group is found by handle afterwards.
  for (uint16_t i = 0; i < vantry::QueryListItemCount(list); ++i)
    if (static_cast<uint32_t>(vantry::SendMsg(list, vantry::LM_QUERYITEMHANDLE, i)) == Current().group) {
      vantry::SelectListItem(list, i);
      break;
    }
  vantry::SendDlgItemMsg(dlg, kCopyNewTitle, vantry::EM_SETTEXTLIMIT, kTitleLimit);
}

void Copy(vantry::Hwnd dlg) {
  auto* b = reinterpret_cast<DetailsBuffer*>(vantry::QueryDlgCreateData(dlg));
  programs::ProgramListService* service = Starter().programList;
  char title[kTitleLimit + 1];
  ReadField(dlg, kCopyNewTitle, title, kTitleLimit);
  const vantry::Hwnd list = vantry::DialogItemWindow(dlg, kCopyGroupList);
  const uint16_t sel = vantry::QueryListSelection(list);
  // This test comes before the wait pointer is switched on, so returning here has nothing to undo.
  if (sel == vantry::LIT_NONE || !b || !service) return;
  WaitPointerOn();
  const auto group = static_cast<uint32_t>(vantry::SendMsg(list, vantry::LM_QUERYITEMHANDLE, sel));
  // A failed read or a failed AddProgram restores the pointer and leaves the dialog open, so
  // another group can be tried.
  if (!ReadDefinition(*b, Current().program)) {
    ShowMessage(dlg, 231, MessageBoxStyle::StopWithHelp, Current().title);
    WaitPointerOff();
    return;
  }
  ReplaceAbsentExecutable(*b);
  RehomeTexts(*b);
  // Must follow ReadDefinition, which brings the stored title; an empty field keeps that title.
  if (title[0] != '\0') SetSlotText(*b, kFieldTitle, title);
  if (!service->AddProgram(std::span<const uint8_t>(b->bytes, kDetailsBufferBytes), group)) {
    ShowMessage(dlg, 215, MessageBoxStyle::StopWithHelp, Current().title);
    WaitPointerOff();
    return;
  }
  vantry::DismissDlg(dlg, 1);
  WaitPointerOff();
}

}  // namespace

vantry::MResult COPYPROGRAMDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG:
      Init(hwnd);
      return 0;
    case vantry::VM_COMMAND:
      switch (vantry::ParamLo(mp1)) {
        case vantry::DID_OK:
          Copy(hwnd);
          return 0;
        case vantry::DID_CANCEL:
          // Cancel gives the same 1 as a finished copy, so the result does not tell the two apart.
          vantry::DismissDlg(hwnd, 1);
          return 0;
        default:
          return 0;
      }
    default:
      return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pallaster
