// Buttons: push buttons (default and help style), check boxes and radio buttons.
#include "builtin.h"
#include "control_util.h"
#include "gpi/text.h"

namespace vantry {
namespace {

using namespace detail;

// Runs push buttons, check boxes and radio buttons from one window procedure, with a small state
// object for each window made at VM_CREATE and dropped at VM_DESTROY. Mouse messages move that
// state through press, slide and release. A release inside the button, the space bar and BM_CLICK
// all end in Click, which posts a command for a push button, or updates the check marks and
// notifies the owner for the other kinds. State changes only invalidate the window; VM_PAINT then
// draws from the state, the text, the enabled flag and the focus.
struct ButtonState {
  bool checked = false;
  bool hilite = false;   // pressed down while the mouse or the space bar holds it
  bool tracking = false;
  bool isDefault = false;
};

WindowStates<ButtonState>& States() { return Part<WindowStates<ButtonState>>(); }

uint32_t Kind(Hwnd hwnd) { return QueryWindowStyle(hwnd) & BS_PRIMARYSTYLES; }
bool IsRadio(uint32_t kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsCheck(uint32_t kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX; }

void Redraw(Hwnd hwnd) { InvalidateRect(hwnd, nullptr, false); }

// Does nothing when the window has no state or already has this value, so repeated calls cause no
// repaint. It neither notifies the owner nor touches other buttons of the group.
void SetChecked(Hwnd hwnd, bool on) {
  if (auto s = States().Get(hwnd); s && s->checked != on) {
    s->checked = on;
    Redraw(hwnd);
  }
}

// Only the two auto kinds change their own mark here. Plain BS_CHECKBOX and BS_RADIOBUTTON just
// notify, and their mark changes when someone sends BM_SETCHECK.
void Click(Hwnd hwnd, bool fromMouse) {
  const uint32_t style = QueryWindowStyle(hwnd);
  const uint32_t kind = style & BS_PRIMARYSTYLES;
  const Hwnd target = NoticeTarget(hwnd);
  const uint16_t id = QueryWindowId(hwnd);
  if (kind == BS_PUSHBUTTON) {
    // Posted, so that the press is over before the owner acts (it may end the dialog).
    PostMsg(target, (style & BS_HELP) ? VM_HELP : VM_COMMAND, id, MakeParam(CMDSRC_PUSHBUTTON, fromMouse ? 1 : 0));
    return;
  }
  if (kind == BS_AUTOCHECKBOX) {
    auto s = States().Get(hwnd);
    SetChecked(hwnd, !(s && s->checked));
  } else if (kind == BS_AUTORADIOBUTTON) {
    for (Hwnd other : GroupOf(hwnd)) {
      // A group may also hold other controls, so class and kind are tested before the mark is
      // cleared.
      if (other != hwnd && QueryClassName(other) == kButtonClass && IsRadio(Kind(other))) SetChecked(other, false);
    }
    SetChecked(hwnd, true);
  }
  // Sent after the marks are updated, so an owner that queries them while handling BN_CLICKED sees
  // the new values.
  NotifyOwner(hwnd, BN_CLICKED);
}

void PaintPush(gpi::Ps& ps, Hwnd hwnd, const Rect& r, const ButtonState& s, std::string_view text, bool enabled,
               bool focused) {
  gpi::FillRect(ps, r, Sys(SysColor::ButtonMiddle));
  // The default button gives up one more pel on each side to its border: in a 60 by 20 button the
  // inner area is 56 by 16 instead of 58 by 18.
  const int32_t frame = s.isDefault ? 2 : 1;
  gpi::DrawBorder(ps, r, frame, frame, Sys(s.isDefault ? SysColor::ButtonDefault : SysColor::WindowFrame));
  Rect inner{r.xLeft + frame, r.yBottom + frame, r.xRight - frame, r.yTop - frame};
  DrawEdge(ps, inner, s.hilite);
  Rect textRect = inner;
  // y grows upwards, so this moves the text one pel right and one down along with the pressed
  // face.
  if (s.hilite) textRect = textRect.Offset(1, -1);
  DrawMnemonicText(ps, text, textRect, Sys(enabled ? SysColor::MenuText : SysColor::DisabledText), DT_CENTER);
  if (focused) DrawFocusFrame(ps, {inner.xLeft + 2, inner.yBottom + 2, inner.xRight - 2, inner.yTop - 2});
  (void)hwnd;
}

void PaintMark(gpi::Ps& ps, const Rect& r, const ButtonState& s, uint32_t kind, std::string_view text, bool enabled,
               bool focused) {
  gpi::FillRect(ps, r, Sys(SysColor::DialogBackground));
  const int32_t box = 11;
  // Centres the mark vertically: with a height of 20 it starts (20 - 11) / 2 = 4 pels above the
  // bottom.
  const int32_t by = r.yBottom + (r.Height() - box) / 2;
  const gpi::ColorValue fg = Sys(enabled ? SysColor::WindowText : SysColor::DisabledText);
  if (IsRadio(kind)) {
    // Concentric discs of 11, 9 and 5 pels make the ring, the face and the dot. Each inset is half
    // the difference in diameter, so the centre stays put.
    FillDisc(ps, {r.xLeft, by}, box, Sys(SysColor::ButtonDark));
    FillDisc(ps, {r.xLeft + 1, by + 1}, box - 2, Sys(SysColor::Window));
    if (s.checked) FillDisc(ps, {r.xLeft + 3, by + 3}, box - 6, fg);
  } else {
    const Rect b{r.xLeft, by, r.xLeft + box, by + box};
    gpi::FillRect(ps, b, Sys(s.hilite ? SysColor::ButtonMiddle : SysColor::Window));
    DrawEdge(ps, b, true);
    if (s.checked) {
      // A tick: a short stroke down to the right, then a long one up.
      for (int32_t i = 0; i < 3; ++i) gpi::FillRect(ps, {b.xLeft + 2 + i, by + 5 - i, b.xLeft + 3 + i, by + 7 - i}, fg);
      for (int32_t i = 0; i < 5; ++i) gpi::FillRect(ps, {b.xLeft + 5 + i, by + 3 + i, b.xLeft + 6 + i, by + 5 + i}, fg);
    }
  }
  const Rect textRect{r.xLeft + box + 4, r.yBottom, r.xRight, r.yTop};
  DrawMnemonicText(ps, text, textRect, fg, DT_LEFT);
  if (focused) {
    // Measured without the tilde marks, as the text is drawn, and cut off at the control's right
    // edge when the text is too long.
    const int32_t w = gpi::TextWidth(ps, StripMnemonic(text));
    DrawFocusFrame(ps, {textRect.xLeft - 2, r.yBottom, std::min(r.xRight, textRect.xLeft + w + 2), r.yTop});
  }
}

MResult ButtonProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_CREATE: {
      auto s = States().Create(hwnd);
      // The state keeps its own copy of BS_DEFAULT, which painting and VM_QUERYDLGCODE read.
      // BM_SETDEFAULT has to change both.
      s->isDefault = (QueryWindowStyle(hwnd) & BS_DEFAULT) != 0;
      return 0;
    }
    case VM_DESTROY:
      States().Erase(hwnd);
      return 0;
    case VM_QUERYDLGCODE: {
      const uint32_t kind = Kind(hwnd);
      if (IsRadio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (IsCheck(kind)) return DLGC_BUTTON | DLGC_CHECKBOX;
      auto s = States().Get(hwnd);
      return DLGC_BUTTON | DLGC_PUSHBUTTON | ((s && s->isDefault) ? uint32_t{DLGC_DEFAULT} : 0u);
    }
    case VM_PAINT: {
      auto s = States().Get(hwnd);
      Rect r;
      gpi::Ps ps = BeginControlPaint(hwnd, r);
      // Without state nothing is drawn, but BeginControlPaint and EndPaint still run as a pair.
      if (s) {
        const std::string text = QueryWindowText(hwnd);
        const bool enabled = IsWindowEnabled(hwnd);
        const bool focused = QueryFocus() == hwnd;
        const uint32_t kind = Kind(hwnd);
        if (kind == BS_PUSHBUTTON) {
          PaintPush(ps, hwnd, r, *s, text, enabled, focused);
        } else {
          PaintMark(ps, r, *s, kind, text, enabled, focused);
        }
      }
      EndPaint(ps);
      return 0;
    }
    case VM_BUTTON1DBLCLK:  // a quick second press is a press too
    case VM_BUTTON1DOWN: {
      auto s = States().Get(hwnd);
      if (!s || !IsWindowEnabled(hwnd)) return 0;
      SetFocus(hwnd);
      // With the capture, moves and the release reach this window even when the pointer has left
      // it.
      SetCapture(hwnd);
      // tracking lasts for the whole press, while hilite follows whether the pointer is inside.
      // Sliding off clears only hilite, so sliding back presses the button again.
      s->tracking = true;
      s->hilite = true;
      Redraw(hwnd);
      return 1;
    }
    case VM_MOUSEMOVE: {
      auto s = States().Get(hwnd);
      if (!s || !s->tracking) return 0;
      Rect r;
      QueryWindowRect(hwnd, r);
      const bool inside = r.Contains(ParamPoint(mp1));
      if (inside != s->hilite) {
        s->hilite = inside;
        Redraw(hwnd);
      }
      return 1;
    }
    case VM_BUTTON1UP: {
      auto s = States().Get(hwnd);
      if (!s || !s->tracking) return 0;
      // The press is fully undone before Click, because Click may send messages to the owner,
      // whose handler should find the button up and the capture released.
      s->tracking = false;
      SetCapture(0);
      // Saved before hilite is cleared; it is false when the pointer was last seen outside, and
      // the release then counts as a cancelled press.
      const bool pressed = s->hilite;
      s->hilite = false;
      Redraw(hwnd);
      if (pressed) Click(hwnd, true);
      return 1;
    }
    case VM_CHAR: {
      const uint16_t flags = ParamLo(mp1);
      const uint16_t vk = ParamHi(mp2);
      const uint16_t ch = ParamLo(mp2);
      // The space bar counts either as a virtual key or, when no virtual key is flagged, as a
      // blank character. The key acts when it goes down; its release, and a press on a disabled
      // button, are consumed without a click.
      if ((flags & KC_VIRTUALKEY && vk == VK_SPACE) || (!(flags & KC_VIRTUALKEY) && ch == ' ')) {
        if (!(flags & KC_KEYUP) && IsWindowEnabled(hwnd)) Click(hwnd, false);
        return 1;
      }
      return DefWindowProc(hwnd, msg, mp1, mp2);
    }
    case VM_SETFOCUS:
    case VM_ENABLE:
      Redraw(hwnd);
      return 0;
    case VM_SETTEXT: {
      // The default procedure handles the text first and its result is passed on; the repaint is
      // requested afterwards.
      const MResult r = DefWindowProc(hwnd, msg, mp1, mp2);
      Redraw(hwnd);
      return r;
    }
    case BM_CLICK:
      Click(hwnd, false);
      return 1;
    case BM_QUERYCHECK: {
      auto s = States().Get(hwnd);
      return (s && s->checked) ? 1 : 0;
    }
    case BM_SETCHECK: {
      auto s = States().Get(hwnd);
      if (!s) return 0;
      // The sender gets the previous mark back. Checking a radio button this way leaves the others
      // in its group as they are; only a click on an auto radio button clears them.
      const bool was = s->checked;
      SetChecked(hwnd, mp1 != 0);
      return was ? 1 : 0;
    }
    // The index is zero-based and counts radio buttons only: in a group of a label, radio A and
    // checked radio B the answer is 1. With none checked it is 0xFFFF.
    case BM_QUERYCHECKINDEX: {
      int32_t index = 0;
      for (Hwnd other : GroupOf(hwnd)) {
        if (QueryClassName(other) != kButtonClass || !IsRadio(Kind(other))) continue;
        if (SendMsg(other, BM_QUERYCHECK)) return static_cast<MResult>(index);
        ++index;
      }
      return 0xFFFF;
    }
    case BM_SETDEFAULT: {
      auto s = States().Get(hwnd);
      if (!s || Kind(hwnd) != BS_PUSHBUTTON) return 0;
      s->isDefault = mp1 != 0;
      // Keeps the style bit in step with the state. Another button that is already the default is
      // not changed here.
      SetWindowBits(hwnd, s->isDefault ? uint32_t{BS_DEFAULT} : 0u, BS_DEFAULT);
      Redraw(hwnd);
      return 1;
    }
    case BM_QUERYHILITE: {
      auto s = States().Get(hwnd);
      return (s && s->hilite) ? 1 : 0;
    }
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

namespace detail {
void RegisterButtonClass() { RegisterClass(0, kButtonClass, ButtonProc, CS_SIZEREDRAW, 0); }
}  // namespace detail

}  // namespace vantry
