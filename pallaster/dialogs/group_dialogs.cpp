/*
 * Runs the dialogs that create a group, delete the selected one, or change its name, start flags
 * and window position. Each procedure sets up its controls on VM_INITDLG and passes OK to one
 * function, which checks the input and calls the program list service. Input that is refused shows
 * a message and leaves the dialog open. Creating and changing work in the DetailsBuffer passed as
 * creation data; in the properties dialog its position area also carries the window position from
 * InitProperties to ChangeGroup.
 */
#include "dialogs/group_dialogs.h"

#include <cstring>
#include <optional>
#include <string>

#include "common/dialog_menu.h"
#include "dialogs/fields.h"
#include "dialogs/position_dialog.h"
#include "dialogs/templates.h"
#include "launch/current_item.h"
#include "launch/details_buffer.h"
#include "model/itemtable.h"
#include "model/refresh.h"
#include "model/settings.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "text/dbcs.h"
#include "vantry/controls.h"
#include "vantry/dialog.h"

namespace pallaster {

namespace {

constexpr size_t kNameLimit = programs::kMaxTitle;
constexpr std::string_view kWindowPosKey = "WindowPos";

// Null when the dialog was started without creation data, so callers test the result before using
// it.
DetailsBuffer* BufferOf(vantry::Hwnd dlg) { return reinterpret_cast<DetailsBuffer*>(vantry::QueryDlgCreateData(dlg)); }

// The group list window's selected entry, copied: the table may move while boxes are shown.
struct SelectedGroup {
  uint32_t handle = 0;
  uint8_t flags = 0;
  std::string title;
};
std::optional<SelectedGroup> Selected() {
  const ItemTable* groups = TableOfClient(Starter().groupListClient);
  // With 3 groups, only a selection of 0 to 2 passes; a negative one, or one left beyond the end
  // of the table, counts as none.
  if (!groups || groups->selected < 0 || groups->selected >= groups->count) return std::nullopt;
  const ItemEntry& e = groups->Entry(groups->selected);
  return SelectedGroup{e.handle, e.itemFlags, e.title ? e.title : ""};
}

bool GroupListHas(const char* name) {
  const ItemTable* groups = TableOfClient(Starter().groupListClient);
  // Entries without a title are skipped, and without a table the answer is false, so a missing
  // list does not block a new name.
  for (int i = 0; groups && i < groups->count; ++i)
    if (groups->Entry(i).title && text::compareBytes(groups->Entry(i).title, name) == 0) return true;
  return false;
}

// A view into the buffer, not a copy: whatever refills the buffer changes this area too.
std::span<uint8_t> PositionArea(DetailsBuffer& b) {
  return b.All().subspan(programs::kDetailsPositionOffset, profile::WindowPos::kSize);
}

// ---- New Group

void AddGroup(vantry::Hwnd dlg) {
  DetailsBuffer* b = BufferOf(dlg);
  programs::ProgramListService* service = Starter().programList;
  char name[kNameLimit + 1];
  ReadField(dlg, kNewGroupName, name, kNameLimit);
  // Trimming works in place and comes before both checks, so a name of blanks is caught as empty
  // and the duplicate search sees the name that will be stored.
  trim(Starter().dbcs, name);
  if (name[0] == '\0') {
    ShowMessage(dlg, 210, MessageBoxStyle::StopWithHelp, "\" \"");
    return;
  }
  if (GroupListHas(name)) {
    ShowMessage(dlg, 235, MessageBoxStyle::Stop, name);
    return;
  }
  WaitPointerOn();
  // Without a service or buffer nothing is created, and handle 0 leads to the same message as a
  // failed CreateGroup. That test relies on kNoHandle being 0.
  const uint32_t handle = service && b ? service->CreateGroup(name, 0).ValueOr(programs::kNoHandle) : 0;
  if (!handle) {
    ShowMessage(dlg, 210, MessageBoxStyle::StopWithHelp, name);
    WaitPointerOff();
    return;
  }
  if (!ReadDefinition(*b, handle)) {
    WaitPointerOff();
    return;
  }
  ReplaceAbsentExecutable(*b);
  RehomeTexts(*b);
  if (b->bytes[5] & programs::kFlagHidden) {
    WaitPointerOff();
    return;
  }
  // Both values are set before the dismissal, so they are in place when the code that opened the
  // dialog continues. The earlier returns leave them as they were.
  Current().group = handle;
  copyBounded(Starter().dbcs, PendingGroupName(), kNameLimit + 1, name);
  vantry::DismissDlg(dlg, 1);
  WaitPointerOff();
}

// ---- Delete Group

void DeleteGroup(vantry::Hwnd dlg) {
  const std::optional<SelectedGroup> group = Selected();
  programs::ProgramListService* service = Starter().programList;
  if (!group || !service) {
    vantry::DismissDlg(dlg, 1);
    return;
  }
  WaitPointerOn();
  const auto titles = service->QueryTitles(group->handle, {});
  // Only an empty group may go: a single program in it is enough for message 227, and the dialog
  // stays open.
  if (titles && titles->count > 0) {
    ShowMessage(dlg, 227, MessageBoxStyle::StopWithHelp, nullptr);
    WaitPointerOff();
    return;
  }
  // Unlike the refusal above, a failed DestroyGroup is reported and the dialog still ends.
  if (!service->DestroyGroup(group->handle)) ShowMessage(dlg, 211, MessageBoxStyle::Stop, group->title.c_str());
  vantry::DismissDlg(dlg, 1);
  WaitPointerOff();
}

// ---- Group Properties

void InitProperties(vantry::Hwnd dlg) {
  DetailsBuffer* b = BufferOf(dlg);
  const std::optional<SelectedGroup> group = Selected();
  if (!b || !group) {
    vantry::DismissDlg(dlg, 1);
    return;
  }
  vantry::SetDlgItemText(dlg, kGroupNameControl, group->title);
  vantry::SendDlgItemMsg(dlg, kGroupNameControl, vantry::EM_SETTEXTLIMIT, kNameLimit);
  std::span<uint8_t> area = PositionArea(*b);
  // Cleared first, so that a missing record, or one of the wrong size, leaves a flags word of 0,
  // which ChangeGroup takes as having no position of its own.
  std::fill(area.begin(), area.end(), uint8_t{0});
  if (Starter().profile) {
    const auto saved = Starter().profile->Read(group->title, kWindowPosKey);
    if (saved && saved->size() == area.size()) std::copy(saved->begin(), saved->end(), area.begin());
  }
  // These ticks come from the table entry, while ChangeGroup starts from the flags in the
  // definition it reads again.
  vantry::CheckButton(dlg, kGroupOpenAtStartup, (group->flags & programs::kFlagOpenAtStartup) ? 1 : 0);
  vantry::CheckButton(dlg, kGroupRunOnOpen, (group->flags & programs::kFlagRunOnOpen) ? 1 : 0);
}

void ChangeGroup(vantry::Hwnd dlg) {
  DetailsBuffer* b = BufferOf(dlg);
  const std::optional<SelectedGroup> group = Selected();
  programs::ProgramListService* service = Starter().programList;
  if (!b || !group || !service) {
    vantry::DismissDlg(dlg, 1);
    return;
  }
  char name[kNameLimit + 1];
  ReadField(dlg, kGroupNameControl, name, kNameLimit);
  // A name of blanks only counts as empty, as it does for a new group: such a group would show as a
  // blank line. The name itself is kept as typed (isBlank rewrites what it looks at).
  char probe[kNameLimit + 1];
  text::copy(probe, name);
  if (name[0] == '\0' || isBlank(Starter().dbcs, probe)) {
    ShowMessage(dlg, 242, MessageBoxStyle::StopWithHelp, nullptr);
    return;
  }
  WaitPointerOn();
  // The position has to be set aside here, because ReadDefinition below fills the same buffer that
  // holds it.
  uint8_t position[profile::WindowPos::kSize];
  std::span<uint8_t> area = PositionArea(*b);
  std::copy(area.begin(), area.end(), position);
  if (!ReadDefinition(*b, group->handle)) {
    ShowMessage(dlg, 232, MessageBoxStyle::Stop, group->title.c_str());
    vantry::DismissDlg(dlg, 1);
    WaitPointerOff();
    return;
  }
  ReplaceAbsentExecutable(*b);
  RehomeTexts(*b);
  // The typed name goes in after the definition is read, since the definition brings the old title
  // with it.
  SetSlotText(*b, kFieldTitle, name);
  // Only the two bits this dialog shows are replaced; the others pass through unchanged. If
  // open-at-startup was set and just run-on-open is ticked now, the first is cleared here and the
  // second is set below.
  uint8_t flags = b->bytes[5] & static_cast<uint8_t>(~(programs::kFlagOpenAtStartup | programs::kFlagRunOnOpen));
  if (vantry::QueryButtonCheckstate(dlg, kGroupOpenAtStartup)) flags |= programs::kFlagOpenAtStartup;
  if (vantry::QueryButtonCheckstate(dlg, kGroupRunOnOpen)) flags |= programs::kFlagRunOnOpen;
  b->bytes[5] = flags;
  if (!service->ChangeProgram(group->handle, std::span<const uint8_t>(b->bytes, kDetailsBufferBytes))) {
    ShowMessage(dlg, 212, MessageBoxStyle::StopWithHelp, group->title.c_str());
    WaitPointerOff();
    return;
  }
  // The saved window position follows the group to its new name. The old record goes only once
  // the new one is written: a write that fails on the way must not lose the position. Without a
  // position ("Let system default") the record goes, whether the group was renamed or not.
  if (profile::ProfileStore* store = Starter().profile) {
    // The comparison of title and name matters when the name is unchanged: "Games" saved as
    // "Games" has just been written under the same key, and deleting the old title's record would
    // remove the new one.
    if (le::GetU16(position, 0) == 0) {
      (void)DeleteWindowPos(group->title);
    } else if (store->WriteBinary(name, kWindowPosKey, position) && group->title != name) {
      (void)DeleteWindowPos(group->title);
    }
  }
  // Reached only after ChangeProgram succeeded, so a refused change leaves the current group
  // alone.
  Current().group = group->handle;
  vantry::DismissDlg(dlg, 1);
  WaitPointerOff();
}

}  // namespace

vantry::MResult ADDGROUPDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG:
      PrepareDialogMenu(hwnd);
      vantry::SendDlgItemMsg(hwnd, kNewGroupName, vantry::EM_SETTEXTLIMIT, kNameLimit);
      return 0;
    case vantry::VM_COMMAND:
      switch (vantry::ParamLo(mp1)) {
        case vantry::DID_OK:
          AddGroup(hwnd);
          return 0;
        case vantry::DID_CANCEL:
          vantry::DismissDlg(hwnd, 1);
          return 0;
        // Other commands stop here and do not reach DefDlgProc.
        default:
          return 0;
      }
    default:
      return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
  }
}

vantry::MResult DELETEGROUPDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG: {
      PrepareDialogMenu(hwnd);
      const std::optional<SelectedGroup> group = Selected();
      // Without a selection the name stays empty, and OK then merely closes the dialog.
      vantry::SetDlgItemText(hwnd, kGroupNameControl, group ? group->title : std::string());
      // Enter must not delete: the focus starts on Cancel.
      vantry::SetFocus(vantry::DialogItemWindow(hwnd, vantry::DID_CANCEL));
      // The 1 goes with the focus set above; the other two procedures leave the focus alone and
      // return 0.
      return 1;
    }
    case vantry::VM_COMMAND:
      switch (vantry::ParamLo(mp1)) {
        case vantry::DID_OK:
          DeleteGroup(hwnd);
          return 0;
        case vantry::DID_CANCEL:
          vantry::DismissDlg(hwnd, 1);
          return 0;
        default:
          return 0;
      }
    default:
      return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
  }
}

vantry::MResult RENAMEGROUPDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG:
      PrepareDialogMenu(hwnd);
      InitProperties(hwnd);
      return 0;
    case vantry::VM_COMMAND:
      switch (vantry::ParamLo(mp1)) {
        case vantry::DID_OK:
          ChangeGroup(hwnd);
          return 0;
        case kPositionButton:
          // The position dialog gets the bytes of this dialog's own buffer, so a position put
          // there is saved only once OK runs ChangeGroup; Cancel writes nothing to the profile.
          if (DetailsBuffer* b = BufferOf(hwnd))
            vantry::DlgBox(vantry::kDesktop, hwnd, POSITIONDLGPROC, kGroupPositionDialog,
                           reinterpret_cast<vantry::MParam>(b->bytes));
          return 0;
        case vantry::DID_CANCEL:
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
