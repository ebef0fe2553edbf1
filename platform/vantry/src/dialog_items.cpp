// Dialog items by identifier: texts, numbers, check states, messages; and what automation sees of
// an open dialog.
#include <algorithm>
#include <charconv>

#include "dialog_state.h"
#include "vantry/frame.h"

namespace vantry {

using namespace detail;

// Reads and sets a dialog's controls by identifier and describes an open dialog for automation.
// The item functions find the control with WindowFromID and work through its text or messages; a
// missing item yields false, zero, an empty text or no value. QueryDialogItems lists the controls
// from first to last, and QueryDialogInfo turns that list into one record per control, named by
// KindOf.
Hwnd DialogItemWindow(Hwnd dlg, uint16_t id) { return WindowFromID(dlg, id); }

std::vector<Hwnd> QueryDialogItems(Hwnd dlg) {
  std::vector<Hwnd> items;
  for (Hwnd c : QueryChildren(dlg)) {
    const uint16_t id = QueryWindowId(c);
    // The test goes by identifier alone, so a dialog's own control numbered in this range is left
    // out too.
    if (id >= FID_SYSMENU && id <= FID_CLIENT) continue;  // the frame's own controls
    items.push_back(c);
  }
  std::reverse(items.begin(), items.end());  // children come topmost first; the first control is lowest
  return items;
}

bool SetDlgItemText(Hwnd dlg, uint16_t id, std::string_view text) {
  const Hwnd item = WindowFromID(dlg, id);
  return item && SetWindowText(item, text);
}

std::string QueryDlgItemText(Hwnd dlg, uint16_t id) {
  const Hwnd item = WindowFromID(dlg, id);
  return item ? QueryWindowText(item) : std::string();
}

bool SetDlgItemShort(Hwnd dlg, uint16_t id, int32_t value) { return SetDlgItemText(dlg, id, std::to_string(value)); }

// The whole text must be one number, apart from blanks around it: " +42 " gives 42, while "42x", a
// blank text and 3000000000, which overflows, give no value.
std::optional<int32_t> QueryDlgItemShort(Hwnd dlg, uint16_t id) {
  const Hwnd item = WindowFromID(dlg, id);
  if (!item) return std::nullopt;
  const std::string text = QueryWindowText(item);
  size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  if (a == b) return std::nullopt;
  const char* first = text.data() + a;
  // std::from_chars accepts a minus sign but no plus.
  if (*first == '+') ++first;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(first, text.data() + b, value);
  if (ec != std::errc() || end != text.data() + b) return std::nullopt;
  return value;
}

// True says that the item exists, not that it took the state.
bool CheckButton(Hwnd dlg, uint16_t id, uint16_t state) {
  const Hwnd item = WindowFromID(dlg, id);
  if (!item) return false;
  SendMsg(item, BM_SETCHECK, state);
  return true;
}

// A missing item reads as 0, the same as an unchecked one.
uint16_t QueryButtonCheckstate(Hwnd dlg, uint16_t id) {
  return static_cast<uint16_t>(SendDlgItemMsg(dlg, id, BM_QUERYCHECK));
}

MResult SendDlgItemMsg(Hwnd dlg, uint16_t id, Msg msg, MParam mp1, MParam mp2) {
  const Hwnd item = WindowFromID(dlg, id);
  return item ? SendMsg(item, msg, mp1, mp2) : 0;
}

namespace {

std::string KindOf(Hwnd c, const std::string& cls) {
  const uint32_t style = QueryWindowStyle(c);
  if (cls == kButtonClass) {
    switch (style & BS_PRIMARYSTYLES) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX: return "checkbox";
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return "radiobutton";
      default: return "pushbutton";
    }
  }
  if (cls == kStaticClass) {
    switch (style & SS_KINDS) {
      case SS_GROUPBOX: return "groupbox";
      case SS_ICON: return "icon";
      default: return "text";
    }
  }
  if (cls == kEntryFieldClass) return "entryfield";
  if (cls == kListBoxClass) return "listbox";
  if (cls == kComboBoxClass) return "combobox";
  return "other";
}

}  // namespace

bool QueryDialogInfo(Hwnd dlg, DialogInfo& out) {
  auto s = DialogStateOf(dlg);
  WindowInfo wi;
  // On failure the caller's record is left untouched.
  if (!s || !QueryWindowInfo(dlg, wi)) return false;
  out = DialogInfo{};
  out.hwnd = dlg;
  out.id = wi.id;
  out.messageBox = s->messageBox;
  out.title = wi.text;
  out.rect = wi.rect;
  out.visible = wi.visible;
  const Hwnd focus = QueryFocus();
  for (Hwnd c : QueryDialogItems(dlg)) {
    WindowInfo ci;
    // A control that went away since the list was made is left out.
    if (!QueryWindowInfo(c, ci)) continue;
    DialogControlInfo d;
    d.hwnd = c;
    d.id = ci.id;
    d.className = ci.className;
    d.kind = KindOf(c, ci.className);
    d.text = QueryWindowText(c);
    d.rect = ci.rect;
    d.enabled = IsWindowEnabled(c);
    d.visible = ci.visible;
    d.focused = focus == c;
    // Any nonzero check state is reported as 1; other kinds keep the field's default.
    if (d.kind == "checkbox" || d.kind == "radiobutton") d.checked = SendMsg(c, BM_QUERYCHECK) ? 1 : 0;
    if (d.kind == "pushbutton") d.isDefault = (SendMsg(c, VM_QUERYDLGCODE) & DLGC_DEFAULT) != 0;
    if (d.kind == "listbox" || d.kind == "combobox") {
      const uint16_t sel = QueryListSelection(c);
      d.selection = sel == LIT_NONE ? -1 : sel;
      const uint16_t n = QueryListItemCount(c);
      for (uint16_t i = 0; i < n; ++i) d.items.push_back(QueryListItemText(c, i));
    }
    // A message box's text is also lifted to the dialog's record. This must come before d is moved
    // into the list.
    if (s->messageBox && d.id == kMessageBoxTextId) out.text = d.text;
    out.controls.push_back(std::move(d));
  }
  return true;
}

}  // namespace vantry
