// The state the dialog machinery keeps for each dialog window and message box.
#pragma once

#include <memory>

#include "control_util.h"

namespace vantry::detail {

// The icon control of message boxes (its style's low bits are the MbIcon) and its identifier.
inline constexpr std::string_view kMsgBoxIconClass = "#msgboxicon";
inline constexpr uint16_t kMessageBoxIconId = 0x7F01;

struct DialogState {
  MParam createData = 0;
  uint32_t flags = 0;       // FCF_* of the dialog window
  bool messageBox = false;
  bool moveable = true;
  bool dismissed = false;
  uint32_t result = 0;
};

std::shared_ptr<DialogState> DialogStateOf(Hwnd dlg);
// Makes a dialog window (hidden): a frame with the given FCF_* flags at rect (pels, in the parent),
// with the dialog's state, run by DefDlgProc until StartDialog gives it its procedure. The rect is
// taken as given; PlaceDialogRect says where a dialog goes.
Hwnd CreateDialogWindow(bool messageBox, Hwnd parent, Hwnd owner, std::string_view title, const Rect& rect,
                        uint32_t flags, uint16_t id, MParam createData);
// What a message box is centred over, in screen coordinates: the owner's top-level window (the
// frame of a client, the dialog itself for a dialog); the parent when there is no owner, the owner
// is the desktop, or its top-level window is hidden or minimized.
Rect PlacementBase(Hwnd parent, Hwnd owner);
// The rectangle moved, not sized, to lie wholly on the screen; one wider or taller than the screen
// keeps its left or top edge (the title bar) on it.
Rect KeepOnScreen(const Rect& r);
// Where a dialog goes, in the parent's coordinates, from its template's rectangle (pels): its
// lower-left corner counts from that of the owner's top-level window; without an owner (or with
// the desktop) from the parent's; with an owner that is minimized or hidden the dialog is centred
// over the parent. It is then kept wholly on the screen.
Rect PlaceDialogRect(Hwnd parent, Hwnd owner, const Rect& fromOwner);
// Makes one control of a dialog (rect in the dialog's coordinates, pels); 0 when it cannot be made.
Hwnd CreateDialogControl(Hwnd dlg, uint16_t id, std::string_view className, std::string_view text, const Rect& rect,
                         uint32_t style);
// Subclasses the dialog with its procedure, sends VM_INITDLG and places the focus.
void StartDialog(Hwnd dlg, WindowProc dlgProc, MParam createData, bool show);
// What the frame's decorations take at each edge, in pels: left, bottom, right, top.
Rect FrameInsets(Hwnd dlg);
// Keyboard of the default dialog procedure.
bool DialogKey(Hwnd dlg, MParam mp1, MParam mp2);
// The control that gets the focus first: the first tab stop (the checked radio button of its group).
Hwnd FirstTabStop(Hwnd dlg);
// Bookkeeping when a dialog window goes.
void DialogDestroyed(Hwnd dlg);

}  // namespace vantry::detail
