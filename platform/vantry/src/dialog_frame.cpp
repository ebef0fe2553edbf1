// The window of a dialog or message box: a dialog border, a title bar with the title centred and a
// system-menu box, the dialog background, and moving by the title bar.
#include <algorithm>

#include "builtin.h"
#include "dialog_state.h"
#include "gpi/font.h"
#include "gpi/text.h"
#include "vantry/frame.h"

namespace vantry {
namespace detail {

namespace {

// Paints a dialog's frame and lets the user move it by the title bar. DialogFrameProc calls Paint,
// repaints when activation or title changes, and keeps a drag in the DialogState: button down
// records the start and takes the capture, mouse moves apply the offset, button up ends it.
// TitleRect serves both the painting and the hit test, so the two agree. The dialog class itself
// passes its messages on to DefDlgProc.
bool HasTitle(Hwnd dlg) {
  auto s = DialogStateOf(dlg);
  return s && (s->flags & FCF_TITLEBAR);
}

// The y axis points up, so the title hangs from the top edge. A 300 by 200 window with border 4
// and title height 20 gives {4, 176, 296, 196}.
Rect TitleRect(Hwnd dlg) {
  Rect r;
  QueryWindowRect(dlg, r);
  const int32_t b = DialogBorderWidth();
  return {r.xLeft + b, r.yTop - b - DialogTitleHeight(), r.xRight - b, r.yTop - b};
}

void Paint(Hwnd dlg) {
  gpi::Ps ps = BeginPaint(dlg, nullptr);
  ps.font = gpi::SystemFont();
  Rect r;
  QueryWindowRect(dlg, r);
  const int32_t b = DialogBorderWidth();
  // The background covers the whole window, so border and title must be drawn after it.
  gpi::FillRect(ps, r, Sys(SysColor::DialogBackground));
  const bool active = QueryActiveWindow() == dlg;
  gpi::DrawBorder(ps, r, 1, 1, Sys(SysColor::WindowFrame));
  // Three rings fill the border from outside in: a line of 1, a coloured band of b - 2 and another
  // line of 1. With b = 4 the band is 2 wide.
  gpi::DrawBorder(ps, {r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, b - 2, b - 2,
                  Sys(active ? SysColor::ActiveBorder : SysColor::InactiveBorder));
  gpi::DrawBorder(ps, {r.xLeft + b - 1, r.yBottom + b - 1, r.xRight - b + 1, r.yTop - b + 1}, 1, 1,
                  Sys(SysColor::WindowFrame));
  if (HasTitle(dlg)) {
    const Rect t = TitleRect(dlg);
    gpi::FillRect(ps, t, Sys(active ? SysColor::ActiveTitle : SysColor::InactiveTitle));
    // This line lies one pixel below the title, outside the height that DialogTitleHeight reports.
    gpi::FillRect(ps, {t.xLeft, t.yBottom - 1, t.xRight, t.yBottom}, Sys(SysColor::WindowFrame));
    auto s = DialogStateOf(dlg);
    int32_t left = t.xLeft;
    if (s && (s->flags & FCF_SYSMENU)) {
      const int32_t h = t.Height();
      // The system-menu box is a square as wide as the title is high; the text is then centred in
      // what remains to its right.
      const Rect box{t.xLeft, t.yBottom, t.xLeft + h, t.yTop};
      gpi::FillRect(ps, box, Sys(SysColor::ButtonMiddle));
      DrawEdge(ps, box, false);
      gpi::FillRect(ps, {box.xLeft + 4, box.yBottom + h / 2 - 1, box.xRight - 4, box.yBottom + h / 2 + 1},
                    Sys(SysColor::MenuText));
      left = box.xRight;
    }
    const gpi::ColorValue fg = Sys(active ? SysColor::ActiveTitleText : SysColor::InactiveTitleText);
    gpi::DrawText(ps, QueryWindowText(dlg), {left, t.yBottom, t.xRight, t.yTop}, fg,
                  Sys(active ? SysColor::ActiveTitle : SysColor::InactiveTitle), gpi::kTextCenter | gpi::kTextVCenter);
  }
  EndPaint(ps);
}

}  // namespace

int32_t DialogTitleHeight() { return std::max(12, QuerySysValue(SysValue::TitleBarHeight)); }
int32_t DialogBorderWidth() { return 4; }

MResult DialogFrameProc(Hwnd dlg, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_PAINT:
      Paint(dlg);
      return 0;
    case VM_ACTIVATE:
      InvalidateRect(dlg, nullptr, false);
      return 0;
    case VM_SETFOCUS:
      // The focus belongs on a control of the dialog, not on the dialog itself.
      if (mp2) {
        if (const Hwnd first = FirstTabStop(dlg)) SetFocus(first);
      }
      return 0;
    case VM_SETTEXT: {
      // The default procedure runs first, so the repaint finds the new text.
      const MResult r = DefWindowProc(dlg, msg, mp1, mp2);
      InvalidateRect(dlg, nullptr, false);
      return r;
    }
    case VM_BUTTON1DOWN: {
      if (QueryActiveWindow() != dlg) SetActiveWindow(dlg);
      auto s = DialogStateOf(dlg);
      if (s && s->moveable && HasTitle(dlg) && TitleRect(dlg).Contains(ParamPoint(mp1))) {
        Swp swp;
        QueryWindowPos(dlg, swp);
        s->dragging = true;
        // The drag is measured on the screen, since a point relative to the window would shift as
        // the window moves under the pointer.
        s->dragFrom = QueryPointerPos();
        s->startPos = {swp.x, swp.y};
        SetCapture(dlg);
      }
      return 1;
    }
    case VM_MOUSEMOVE: {
      auto s = DialogStateOf(dlg);
      if (s && s->dragging) {
        const Point p = QueryPointerPos();
        // Each move counts from the start, so no error adds up. Started at (100, 50), with the
        // pointer going from (210, 180) to (215, 170), the window lands at (105, 40).
        SetWindowPos(dlg, 0, s->startPos.x + p.x - s->dragFrom.x, s->startPos.y + p.y - s->dragFrom.y, 0, 0, SWP_MOVE);
      }
      return 1;
    }
    case VM_BUTTON1UP: {
      auto s = DialogStateOf(dlg);
      if (s && s->dragging) {
        s->dragging = false;
        SetCapture(0);
      }
      return 1;
    }
    case VM_DESTROY:
      DialogDestroyed(dlg);
      return 0;
    case VM_CHAR:
      return 0;  // keys stop at the dialog
    default:
      return DefWindowProc(dlg, msg, mp1, mp2);
  }
}

namespace {

MResult DialogClassProc(Hwnd dlg, Msg msg, MParam mp1, MParam mp2) { return DefDlgProc(dlg, msg, mp1, mp2); }

}  // namespace

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEntryFieldClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterMessageBoxClasses();

void RegisterDialogClasses() {
  ResetDialogs();
  RegisterClass(0, kDialogClass, DialogClassProc, CS_SAVEBITS, 0);
  RegisterButtonClass();
  RegisterStaticClass();
  RegisterEntryFieldClass();
  RegisterListBoxClass();
  RegisterComboBoxClass();
  RegisterMessageBoxClasses();
}

}  // namespace detail
}  // namespace vantry
