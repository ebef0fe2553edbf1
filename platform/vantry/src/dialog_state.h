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
// with the dialog's state, run by DefDlgProc until StartDialog gives it its procedure.
Hwnd CreateDialogWindow(bool messageBox, Hwnd parent, Hwnd owner, std::string_view title, const Rect& rect,
                        uint32_t flags, uint16_t id, MParam createData);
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
// Bookkeeping when a dialog window goes, and when a new engine starts.
void DialogDestroyed(Hwnd dlg);
void ResetDialogs();

}  // namespace vantry::detail
