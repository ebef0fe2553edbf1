/*
 * Adds a program or changes the selected one through a DetailsBuffer that belongs to the dialog's
 * record in the context. Init fills the buffer from the request or the program list and shows it;
 * leaving the path field rebuilds the list of types, and the Position dialog edits the same
 * buffer. Ok moves the fields into the buffer, asks about doubtful paths and hands the whole
 * buffer to the program list service. Until then the stored program is untouched, so Cancel only
 * has to drop the buffer.
 */
#include "dialogs/program_dialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/dialog_menu.h"
#include "dialogs/fields.h"
#include "dialogs/position_dialog.h"
#include "dialogs/program_checks.h"
#include "dialogs/program_types.h"
#include "dialogs/templates.h"
#include "kernel/kernel.h"
#include "launch/current_item.h"
#include "launch/details_buffer.h"
#include "model/itemtable.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "text/dbcs.h"
#include "vantry/controls.h"
#include "vantry/dialog.h"
#include "vantry/resources.h"

namespace pallaster {

namespace {

// These bits share the flags word with the Position dialog: 0x0004 is also the minimized value in
// kProgramPositionFlags. The second is the reverse of its check box, which is checked when the bit
// is clear.
constexpr uint16_t kStartMinimized = 0x0004;
constexpr uint16_t kKeepOpen = 0x0008;

constexpr size_t kTitleLimit = programs::kMaxTitle;
constexpr size_t kPathLimit = programs::kMaxText;
constexpr size_t kParametersLimit = 255;

// String identifiers of the type names, by ProgramType.
constexpr uint16_t kTypeNameIds[8] = {291, 294, 293, 292, 296, 291, 291, 295};

// Owned by the context's dialogRecords from Init until VM_DESTROY. The types vector runs parallel
// to the combination box, so a selection index is also an index into it; the two must be refilled
// together. The handle and ownerFrame are set only in change mode.
struct ProgramDialog : DialogRecord {
  std::unique_ptr<DetailsBuffer> buffer;
  bool addMode = false;
  std::string typeNames[8];
  std::vector<uint8_t> types;  // the type of each item of the combination box
  uint16_t kind = 0;           // the executable kind the list was built for
  uint32_t handle = 0;         // change mode: the program being changed
  vantry::Hwnd ownerFrame = 0;  // the group window whose table holds that program
};

// Its record among the context's dialog records.
ProgramDialog* Find(vantry::Hwnd dlg) {
  const auto& records = Starter().dialogRecords;
  auto it = records.find(dlg);
  return it == records.end() ? nullptr : dynamic_cast<ProgramDialog*>(it->second.get());
}

vantry::Hwnd TypeBox(vantry::Hwnd dlg) { return vantry::DialogItemWindow(dlg, kProgramTypeBox); }

// The part of a path after its last separator; the whole path when it has none.
const char* NameOfPath(const char* path) {
  const DbcsInfo& info = Starter().dbcs;
  const char* name = path;
  for (const char* p = path; *p;) {
    // A double-byte character is skipped whole, since its second byte can have the value of a
    // backslash. The test of p[1] keeps a lone lead byte at the end from carrying the scan past
    // the terminator.
    const char* next = p + (IsLeadByte(info, static_cast<uint8_t>(*p)) && p[1] ? 2 : 1);
    if (*p == '\\' || *p == '/') name = next;
    p = next;
  }
  return name;
}

// Fills the combination box with the types the path field's executable allows.
void BuildTypeList(vantry::Hwnd dlg, ProgramDialog& s) {
  char path[kPathLimit + 2];
  ReadField(dlg, kProgramPathField, path, kPathLimit + 1);
  s.kind = PathKind(path);
  const vantry::Hwnd box = TypeBox(dlg);
  vantry::SendMsg(box, vantry::LM_DELETEALL);
  s.types = OfferedTypes(s.kind, IsVersion2(Starter().systemVersion));
  for (uint8_t t : s.types) vantry::InsertListItem(box, s.typeNames[t]);
}

// Selects the record's type when it is offered; otherwise (or with force) the kind's preferred
// one, and failing that the first.
void SelectType(vantry::Hwnd dlg, ProgramDialog& s, bool force) {
  const vantry::Hwnd box = TypeBox(dlg);
  // Runs at most twice. The first pass looks for the record's own type; if that is not offered,
  // the second overwrites it with the preferred one. Example: a kTypeVantry record whose path now
  // has the kind kExeDos finds no match, becomes kTypeDosFullScreen and is selected as such.
  for (;;) {
    if (force) s.buffer->Type() = PreferredType(s.kind);
    auto at = std::find(s.types.begin(), s.types.end(), s.buffer->Type());
    if (at != s.types.end()) {
      vantry::SelectListItem(box, static_cast<uint16_t>(at - s.types.begin()));
      return;
    }
    if (force) break;
    force = true;
  }
  if (!s.types.empty()) vantry::SelectListItem(box, 0);
}

// The record takes the chosen type; the check boxes follow what that type allows.
void UpdateTypeControls(vantry::Hwnd dlg, ProgramDialog& s) {
  const uint16_t sel = vantry::QueryListSelection(TypeBox(dlg));
  // The bound also covers the case of no selection, in which the record keeps its type.
  if (sel < s.types.size()) s.buffer->Type() = s.types[sel];
  const uint8_t type = s.buffer->Type();
  const bool minimizable = type != programs::kTypeFullScreenText && type != programs::kTypeDosFullScreen;
  const bool closable = type == programs::kTypeWindowedText || type == programs::kTypeDosWindowed;
  const uint16_t flags = PositionFlags(*s.buffer);
  vantry::EnableWindow(vantry::DialogItemWindow(dlg, kProgramStartMinimized), minimizable);
  vantry::EnableWindow(vantry::DialogItemWindow(dlg, kProgramCloseOnExit), closable);
  // The boxes are set from the record's flags, not from their previous state, so a box the user
  // changed falls back when the type changes. One the type does not allow is cleared as well as
  // disabled.
  vantry::CheckButton(dlg, kProgramStartMinimized, minimizable && (flags & kStartMinimized) ? 1 : 0);
  vantry::CheckButton(dlg, kProgramCloseOnExit, closable && !(flags & kKeepOpen) ? 1 : 0);
}

// False when the dialog cannot go on (it has then been ended).
bool Init(vantry::Hwnd dlg, ProgramDialogRequest* request) {
  auto owned = std::make_unique<ProgramDialog>();
  ProgramDialog& s = *owned;
  // Stored before any control is touched, because setting texts can send notifications that look
  // the record up with Find. The reference s stays valid, as the move passes on only the pointer.
  Starter().dialogRecords[dlg] = std::move(owned);
  for (int t = 0; t < 8; ++t) s.typeNames[t] = vantry::LoadString(kTypeNameIds[t], kPathLimit).value_or("");
  PrepareDialogMenu(dlg);
  vantry::SendDlgItemMsg(dlg, kProgramTitleField, vantry::EM_SETTEXTLIMIT, kTitleLimit);
  vantry::SendDlgItemMsg(dlg, kProgramPathField, vantry::EM_SETTEXTLIMIT, kPathLimit);
  vantry::SendDlgItemMsg(dlg, kProgramParametersField, vantry::EM_SETTEXTLIMIT, kParametersLimit);
  vantry::SendDlgItemMsg(dlg, kProgramDirectoryField, vantry::EM_SETTEXTLIMIT, kPathLimit);
  s.buffer = CreateDetailsBuffer();
  if (!s.buffer || !request) {
    if (!s.buffer) ShowMessage(0, 290, MessageBoxStyle::Stop, nullptr);
    vantry::DismissDlg(dlg, 0);
    return false;
  }
  DetailsBuffer& b = *s.buffer;
  // Any command other than Properties counts as adding.
  s.addMode = request->command != kCmdProgramProperties;
  if (s.addMode) {
    const char* proposed = request->text ? request->text : "";
    SetPositionFlags(b, 0);
    // The path goes into its slot first, as the title is derived from it there: a dropped
    // C:\TOOLS\EDIT.EXE proposes EDIT.EXE.
    SetSlotText(b, kFieldExecutable, proposed);
    SetSlotText(b, kFieldParameters, "");
    SetSlotText(b, kFieldDirectory, "");
    char title[kTitleLimit + 1];
    copyBounded(Starter().dbcs, title, sizeof title, NameOfPath(b.Text(kFieldExecutable)));
    SetSlotText(b, kFieldTitle, title);
    vantry::SetDlgItemText(dlg, kProgramPathField, b.Text(kFieldExecutable));
    b.Type() = programs::kTypeDefault;
  } else {
    const ItemTable* table = request->table.Table();
    // The selection may be missing or out of range, so it is tested before Entry is used for the
    // title or the handle.
    const bool known = table && table->selected >= 0 && table->selected < table->count;
    const char* title = known && table->Entry(table->selected).title ? table->Entry(table->selected).title : "";
    if (!known || !ReadDefinition(b, table->Entry(table->selected).handle)) {
      ShowMessage(dlg, 231, MessageBoxStyle::StopWithHelp, title);
      vantry::DismissDlg(dlg, 0);
      return false;
    }
    s.handle = table->Entry(table->selected).handle;
    s.ownerFrame = vantry::QueryWindow(dlg, vantry::Relation::Owner);
    ReplaceAbsentExecutable(b);
    RehomeTexts(b);
    const char* exe = b.Text(kFieldExecutable);
    // An empty executable stands for the command processor and is shown as "*"; CheckProgramPath
    // turns that back into an empty one.
    vantry::SetDlgItemText(dlg, kProgramPathField, exe && *exe ? exe : "*");
  }
  vantry::SetDlgItemText(dlg, kProgramTitleField, b.Text(kFieldTitle));
  vantry::SetDlgItemText(dlg, kProgramParametersField, b.Text(kFieldParameters));
  vantry::SetDlgItemText(dlg, kProgramDirectoryField, b.Text(kFieldDirectory));
  vantry::SetWindowText(dlg, vantry::LoadString(s.addMode ? 298 : 297, kPathLimit).value_or(""));
  // The order matters: the list is built from the path field set above, the selection needs the
  // list, and the check boxes need the selected type. Adding forces the preferred type, while a
  // changed program keeps its own if it is offered.
  BuildTypeList(dlg, s);
  SelectType(dlg, s, s.addMode);
  UpdateTypeControls(dlg, s);
  return true;
}

bool Fail(vantry::Hwnd dlg, uint16_t id, const char* insert) {
  ShowMessage(dlg, id, MessageBoxStyle::StopWithHelp, insert);
  return false;
}

// Checks the fields in their fixed order and moves them into the record.
bool Validate(vantry::Hwnd dlg, ProgramDialog& s) {
  DetailsBuffer& b = *s.buffer;
  const DbcsInfo& info = Starter().dbcs;
  le::PutU32(b.All(), 0, programs::kDetailsRecordSize);
  if (s.addMode) {
    SetSlotText(b, kFieldEnvironment, "");
    SetSlotText(b, kFieldIcon, "");
    SetSlotText(b, kFieldExecutable, "");
    b.bytes[5] = 0;
  }
  char title[kTitleLimit + 1];
  ReadField(dlg, kProgramTitleField, title, kTitleLimit);
  SetSlotText(b, kFieldTitle, title);
  char* slot = SlotOf(b, kFieldTitle);
  if (const uint16_t refused = CheckProgramTitle(info, slot)) return Fail(dlg, refused, refused == 213 ? slot : nullptr);
  char path[kPathLimit + 1];
  ReadField(dlg, kProgramPathField, path, kPathLimit);
  const PathCheck checked = CheckProgramPath(info, path);
  if (checked.message == 241) return Fail(dlg, 241, nullptr);
  if (checked.shell) {
    const char* stored = b.Text(kFieldExecutable);
    // Asks before "*" is stored, but not when the changed program was already the command
    // processor. This needs the old executable and so must come before the slot is overwritten
    // below.
    if (s.addMode || (stored && *stored)) {
      if (ShowMessage(dlg, 243, MessageBoxStyle::AcceptOrCancel, nullptr) != kBoxOk) return false;
    }
  }
  if (checked.message) return Fail(dlg, checked.message, checked.executable.c_str());
  SetSlotText(b, kFieldExecutable, checked.executable.c_str());
  char text[kPathLimit + 1];
  ReadField(dlg, kProgramDirectoryField, text, kPathLimit);
  SetSlotText(b, kFieldDirectory, text);
  ReadField(dlg, kProgramParametersField, text, kParametersLimit);
  SetSlotText(b, kFieldParameters, text);
  return true;
}

// The changed program's icon goes, so that the views build it again from the new definition.
void DiscardIcon(const ProgramDialog& s) {
  ItemTable* table = TableOfFrame(s.ownerFrame);
  // The item is looked up by handle, not by the index seen in Init, because the table may have
  // changed while the dialog was open.
  const int i = table ? FindItemByHandle(*table, s.handle) : -1;
  if (i < 0 || !table->Entry(i).icon) return;
  DestroyIcon(table->Entry(i).icon);
  table->Entry(i).icon = 0;
  table->Entry(i).iconState |= kIconLookedUp;  // none now: the next retry looks it up again
}

void Ok(vantry::Hwnd dlg, ProgramDialog& s) {
  DetailsBuffer& b = *s.buffer;
  WaitPointerOn();
  if (!Validate(dlg, s)) {
    WaitPointerOff();
    return;
  }
  // The boxes must be read before UpdateTypeControls below sets them again from the flags. Bits
  // other than the two stay: 0x8008 with both boxes checked becomes 0x8004. A box cleared because
  // the type does not allow closing sets kKeepOpen.
  uint16_t flags = PositionFlags(b);
  if (vantry::QueryButtonCheckstate(dlg, kProgramCloseOnExit)) flags &= static_cast<uint16_t>(~kKeepOpen);
  else flags |= kKeepOpen;
  if (vantry::QueryButtonCheckstate(dlg, kProgramStartMinimized)) flags |= kStartMinimized;
  else flags &= static_cast<uint16_t>(~kStartMinimized);
  SetPositionFlags(b, flags);
  const char* exe = b.Text(kFieldExecutable);
  if (exe && *exe) {
    // A missing file or a directory is only questioned, not refused: with Yes the path is stored
    // as it is. An empty path, the command processor, has no file to look for.
    if (const auto attributes = kernel::QueryFileAttributes(exe); !attributes || (*attributes & kernel::kAttrDirectory)) {
      if (ShowMessage(dlg, 244, MessageBoxStyle::ConfirmOrCancel, exe) != kBoxYes) {
        vantry::SetFocus(vantry::DialogItemWindow(dlg, kProgramPathField));
        WaitPointerOff();
        return;
      }
    }
  }
  UpdateTypeControls(dlg, s);
  programs::ProgramListService* service = Starter().programList;
  const std::span<const uint8_t> record(b.bytes, kDetailsBufferBytes);
  if (s.addMode) {
    const uint32_t handle = service ? service->AddProgram(record, Current().group).ValueOr(programs::kNoHandle) : 0;
    // A missing service and a failed addition both end here. The dialog stays open with its
    // fields, so the user can try again.
    if (!handle) {
      ShowMessage(dlg, 213, MessageBoxStyle::StopWithHelp, b.Text(kFieldTitle));
      WaitPointerOff();
      return;
    }
    // The new program becomes the current one.
    Current().program = handle;
  } else {
    DiscardIcon(s);
    if (!service || !service->ChangeProgram(s.handle, record)) {
      ShowMessage(dlg, 214, MessageBoxStyle::StopWithHelp, b.Text(kFieldTitle));
      WaitPointerOff();
      return;
    }
  }
  vantry::DismissDlg(dlg, 1);
  WaitPointerOff();
  s.addMode = false;
}

}  // namespace

vantry::MResult CHANGEPROGRAMDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG:
      Init(hwnd, reinterpret_cast<ProgramDialogRequest*>(mp2));
      return 0;
    case vantry::VM_CONTROL: {
      ProgramDialog* s = Find(hwnd);
      // Controls can send notifications while Init is still at work, before there is a buffer to
      // update.
      if (!s || !s->buffer) return 0;
      const uint16_t id = vantry::ParamLo(mp1), code = vantry::ParamHi(mp1);
      // The list is rebuilt when the field is left rather than at each keystroke, since it asks
      // the kernel about the file. Without force, a type still offered for the new path is kept.
      if (id == kProgramPathField && code == vantry::EN_KILLFOCUS) {
        BuildTypeList(hwnd, *s);
        SelectType(hwnd, *s, false);
      } else if (id == kProgramTypeBox && code == vantry::CBN_EFCHANGE) {
        UpdateTypeControls(hwnd, *s);
      }
      return 0;
    }
    case vantry::VM_COMMAND: {
      ProgramDialog* s = Find(hwnd);
      switch (vantry::ParamLo(mp1)) {
        case vantry::DID_OK:
          if (s && s->buffer) Ok(hwnd, *s);
          return 0;
        case vantry::DID_CANCEL:
          if (s) s->addMode = false;
          vantry::DismissDlg(hwnd, 1);
          return 0;
        case kPositionButton:
          // The Position dialog works directly on this buffer, which must therefore outlive it;
          // DlgBox returns only when that dialog has ended. Its changes reach the program list
          // with this dialog's OK.
          if (s && s->buffer)
            vantry::DlgBox(vantry::kDesktop, hwnd, POSITIONDLGPROC, kProgramPositionDialog,
                           reinterpret_cast<vantry::MParam>(s->buffer->bytes));
          return 0;
        default:
          return 0;
      }
    }
    case vantry::VM_DESTROY:
      // Frees the record and its buffer, so a pointer obtained from Find must not be used
      // afterwards.
      Starter().dialogRecords.erase(hwnd);
      return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return vantry::DefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pallaster
