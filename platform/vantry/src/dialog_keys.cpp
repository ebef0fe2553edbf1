// The keyboard of dialogs: Enter presses the default push button, Esc is Cancel, Tab and Backtab go
// from tab stop to tab stop, the arrows move within a group, mnemonics press buttons and focus the
// control after a text, F1 asks for help.
#include <cctype>

#include "dialog_state.h"

namespace vantry::detail {

namespace {

uint32_t Code(Hwnd c) { return static_cast<uint32_t>(SendMsg(c, VM_QUERYDLGCODE)); }

bool CanFocus(Hwnd c) {
  return (QueryWindowStyle(c) & WS_VISIBLE) && IsWindowEnabled(c) && !(Code(c) & DLGC_STATIC);
}

// The child of the dialog that holds the focus (the focus may be deeper, in a control's own child).
Hwnd FocusControl(Hwnd dlg) {
  Hwnd f = QueryFocus();
  while (f && QueryWindow(f, Relation::Parent) != dlg) {
    f = QueryWindow(f, Relation::Parent);
    if (f == kDesktop || f == 0) return 0;
  }
  return f;
}

void FocusControlAt(Hwnd target, bool clickRadio) {
  if (!target) return;
  if (clickRadio && (Code(target) & DLGC_RADIOBUTTON)) SendMsg(target, BM_CLICK);
  SetFocus(target);
}

// The tab stop after (forward) or before the current one; tab into a radio group lands on its
// checked button.
Hwnd NextTabStop(Hwnd dlg, Hwnd from, bool forward) {
  const std::vector<Hwnd> all = QueryDialogItems(dlg);
  if (all.empty()) return 0;
  const size_t n = all.size();
  size_t at = n;
  for (size_t i = 0; i < n; ++i) {
    if (all[i] == from) at = i;
  }
  // A control without WS_TABSTOP (a radio button reached by the arrows) counts from its group's stop.
  for (size_t step = 1; step <= n; ++step) {
    const size_t i = forward ? (at == n ? step - 1 : (at + step) % n) : (at == n ? n - step : (at + n - step) % n);
    const Hwnd c = all[i];
    if (!(QueryWindowStyle(c) & WS_TABSTOP) || !CanFocus(c)) continue;
    if (Code(c) & DLGC_RADIOBUTTON) {
      const std::vector<Hwnd> group = GroupOf(c);
      if (std::find(group.begin(), group.end(), from) != group.end()) continue;  // still the same group
      for (Hwnd r : group) {
        if ((Code(r) & DLGC_RADIOBUTTON) && SendMsg(r, BM_QUERYCHECK) && CanFocus(r)) return r;
      }
    }
    return c;
  }
  return 0;
}

Hwnd NextInGroup(Hwnd from, bool forward) {
  const std::vector<Hwnd> group = GroupOf(from);
  const size_t n = group.size();
  size_t at = 0;
  while (at < n && group[at] != from) ++at;
  if (at == n) return 0;
  for (size_t step = 1; step < n; ++step) {
    const Hwnd c = group[forward ? (at + step) % n : (at + n - step) % n];
    if (CanFocus(c)) return c;
  }
  return 0;
}

Hwnd DefaultButton(Hwnd dlg) {
  for (Hwnd c : QueryDialogItems(dlg)) {
    if ((Code(c) & DLGC_DEFAULT) && IsWindowEnabled(c) && (QueryWindowStyle(c) & WS_VISIBLE)) return c;
  }
  return 0;
}

// A mnemonic: a button is pressed (a check box or radio button also gets the focus); a text hands
// the focus to the first control after it that can take it.
bool Mnemonic(Hwnd dlg, char ch) {
  const std::vector<Hwnd> all = QueryDialogItems(dlg);
  for (size_t i = 0; i < all.size(); ++i) {
    const Hwnd c = all[i];
    const uint32_t code = Code(c);
    const uint32_t style = QueryWindowStyle(c);
    if ((code & DLGC_STATIC) && !(style & DT_MNEMONIC)) continue;
    if (!(code & (DLGC_BUTTON | DLGC_STATIC)) || MnemonicOf(QueryWindowText(c)) != ch) continue;
    if (code & DLGC_STATIC) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        if (CanFocus(all[j])) {
          SetFocus(all[j]);
          return true;
        }
      }
      return true;
    }
    if (!CanFocus(c)) return true;
    if (!(code & DLGC_PUSHBUTTON)) SetFocus(c);
    SendMsg(c, BM_CLICK);
    return true;
  }
  return false;
}

}  // namespace

bool DialogKey(Hwnd dlg, MParam mp1, MParam mp2) {
  const uint16_t flags = ParamLo(mp1);
  if (flags & KC_KEYUP) return false;
  const uint16_t ch = ParamLo(mp2);
  const uint16_t vk = (flags & KC_VIRTUALKEY) ? ParamHi(mp2) : 0;
  const Hwnd focus = FocusControl(dlg);
  switch (vk) {
    case VK_TAB:
    case VK_BACKTAB: {
      const bool forward = vk == VK_TAB && !(flags & KC_SHIFT);
      FocusControlAt(NextTabStop(dlg, focus, forward), false);
      return true;
    }
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT: {
      if (!focus) return true;
      const bool forward = vk == VK_DOWN || vk == VK_RIGHT;
      FocusControlAt(NextInGroup(focus, forward), true);
      return true;
    }
    case VK_ENTER:
    case VK_NEWLINE: {
      Hwnd button = (focus && (Code(focus) & DLGC_PUSHBUTTON)) ? focus : DefaultButton(dlg);
      if (button) SendMsg(button, BM_CLICK);
      return true;
    }
    case VK_ESC:
      PostMsg(dlg, VM_COMMAND, DID_CANCEL, MakeParam(CMDSRC_OTHER, 0));
      return true;
    case VK_F1:
      RequestHelp(dlg);
      return true;
    default:
      break;
  }
  if ((flags & KC_CHAR) && ch > ' ' && ch < 0x80) {
    return Mnemonic(dlg, static_cast<char>(std::tolower(ch)));
  }
  return false;
}

}  // namespace vantry::detail
