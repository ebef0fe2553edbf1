// Dialogs: windows built from templates that are data, the dialog procedure that answers their
// commands and notifications, the default dialog handling of the keyboard (Enter, Esc, Tab, arrows,
// mnemonics), modal and modeless running, and message boxes.
//
// A dialog is a standard frame (frame.h) without a client, made with the template's frame flags
// (FCF_DLGBORDER | FCF_TITLEBAR | FCF_SYSMENU), whose controls (controls.h) are its children. Its
// procedure is the program's dialog procedure, which hands every message it does not handle to
// DefDlgProc, which hands what it leaves to FrameWndProc. Control positions in a template are dialog units relative to the
// dialog window's lower-left corner: an x unit is a quarter of the dialog font's average character
// width, a y unit an eighth of its height.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantry/controls.h"
#include "vantry/vantry.h"

namespace vantry {

// Messages of dialogs (0x0100 to 0x010F).
// The dialog and its controls exist and nothing is shown yet. mp1: the control that would get
// the focus; mp2: the creation data. Answer 1 when the procedure placed the focus itself, 0 to
// let the dialog give it to mp1.
inline constexpr Msg VM_INITDLG = 0x0100;
// Asks a window for the text of insert n of a message ("%0" is insert 0). mp1: n. Answer a
// const char* to a terminated text that stays valid until the substitution ends, or 0 for none.
inline constexpr Msg VM_SUBSTITUTESTRING = 0x0101;
// Asks a control what it wants of the dialog's keyboard handling: answers DLGC_* bits.
inline constexpr Msg VM_QUERYDLGCODE = 0x0102;

// Answers of VM_QUERYDLGCODE.
inline constexpr uint32_t DLGC_ENTRYFIELD = 0x0001;   // takes typed characters (mnemonics need Alt there)
inline constexpr uint32_t DLGC_BUTTON = 0x0002;
inline constexpr uint32_t DLGC_RADIOBUTTON = 0x0004;
inline constexpr uint32_t DLGC_STATIC = 0x0008;       // never takes the focus; a mnemonic in it focuses the next control
inline constexpr uint32_t DLGC_DEFAULT = 0x0010;      // the default push button
inline constexpr uint32_t DLGC_PUSHBUTTON = 0x0020;
inline constexpr uint32_t DLGC_CHECKBOX = 0x0040;
inline constexpr uint32_t DLGC_LISTBOX = 0x0080;      // uses the arrow keys itself

// Window styles that the dialog keyboard reads (in the bits every window has).
inline constexpr uint32_t WS_GROUP = 0x00010000u;    // the first control of a group: arrows move between here and the next group
inline constexpr uint32_t WS_TABSTOP = 0x00020000u;  // Tab stops here

// Dialog results of the standard buttons; message boxes answer the MBID_* values.
inline constexpr uint16_t DID_OK = 1;
inline constexpr uint16_t DID_CANCEL = 2;
inline constexpr uint16_t DID_ERROR = 0xFFFF;

// One control of a template. Positions and sizes are dialog units; text "~" marks the mnemonic;
// a static icon's text "#n" names pointer resource n.
struct DialogItem {
  uint16_t id = 0;
  std::string className;  // kButtonClass, kStaticClass, kEntryFieldClass, kListBoxClass, kComboBoxClass, ...
  std::string text;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t style = WS_VISIBLE;  // WS_* | the class's own style bits
};

struct DialogTemplate {
  std::string title;
  // Dialog units. x and y count from the lower-left corner of the owner's top-level window (its
  // frame), or of the parent when there is no owner or the owner is the desktop; while the owner's
  // window is minimized or hidden the dialog is centred over the parent instead. The dialog is then
  // moved as far as it takes to lie wholly on the screen.
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t flags = 0;                    // FCF_* of the dialog window (FCF_DLGBORDER | FCF_TITLEBAR | FCF_SYSMENU)
  uint32_t style = WS_VISIBLE;           // WS_* of the dialog window
  std::vector<DialogItem> items;
};

// The dialog templates of a program, by resource identifier; like every resource, they belong to
// the running engine and go with it.
void RegisterDialog(uint16_t id, DialogTemplate dialog);
const DialogTemplate* FindDialog(uint16_t id);

// Dialog units of the dialog font in pels: x per 4 units, y per 8 units.
struct DialogUnits {
  int32_t charWidth = 0;   // average character width of the dialog font
  int32_t charHeight = 0;  // its height
};
DialogUnits QueryDialogUnits();
// A rectangle in dialog units to pels (x, y, cx, cy in and out).
Rect DialogToPels(int32_t x, int32_t y, int32_t cx, int32_t cy);

// The default handling of dialog messages, for dialog procedures to call with what they leave.
MResult DefDlgProc(Hwnd dlg, Msg msg, MParam mp1, MParam mp2);

// Creates the dialog of a template (hidden until VM_INITDLG has been answered, then shown when the
// template says WS_VISIBLE), sends VM_INITDLG with createData and answers the dialog; 0 when the
// template is unknown or a window could not be made. It does not disable the owner. The dialog
// is placed as the template's x and y say (against the owner's frame, then kept on the screen)
// before VM_INITDLG, so a procedure that places the dialog itself there has the last word.
Hwnd LoadDlg(Hwnd parent, Hwnd owner, WindowProc dlgProc, const DialogTemplate& dialog, uint16_t dialogId,
             MParam createData = 0);
Hwnd LoadDlg(Hwnd parent, Hwnd owner, WindowProc dlgProc, uint16_t dialogId, MParam createData = 0);
// Runs the dialog modally: the owner is disabled, messages are read and dispatched until the dialog
// is dismissed, then the owner is enabled again and activated. Answers the result given to
// DismissDlg. The dialog window is destroyed afterwards.
uint32_t ProcessDlg(Hwnd dlg);
// LoadDlg and ProcessDlg in one call; DID_ERROR when the dialog could not be made.
uint32_t DlgBox(Hwnd parent, Hwnd owner, WindowProc dlgProc, uint16_t dialogId, MParam createData = 0);
// Ends the dialog with a result: it is hidden at once, and its modal loop returns the result. A
// dialog that runs modeless is hidden and stays until it is destroyed.
bool DismissDlg(Hwnd dlg, uint32_t result);
// The creation data given to LoadDlg (also in mp2 of VM_INITDLG).
MParam QueryDlgCreateData(Hwnd dlg);
bool IsDialog(Hwnd hwnd);
// Dialogs and message boxes that exist, oldest first.
std::vector<Hwnd> QueryOpenDialogs();

// The controls of a dialog in the template's order (the order Tab follows). Later controls lie
// above earlier ones, so a group box listed before its buttons stays beneath them.
std::vector<Hwnd> QueryDialogItems(Hwnd dlg);

// Items of a dialog, by identifier.
Hwnd DialogItemWindow(Hwnd dlg, uint16_t id);  // WindowFromID
bool SetDlgItemText(Hwnd dlg, uint16_t id, std::string_view text);
std::string QueryDlgItemText(Hwnd dlg, uint16_t id);
bool SetDlgItemShort(Hwnd dlg, uint16_t id, int32_t value);
// The item's text as a number; nullopt when it is not one (blanks around it are allowed).
std::optional<int32_t> QueryDlgItemShort(Hwnd dlg, uint16_t id);
// Check states: 0 unchecked, 1 checked.
bool CheckButton(Hwnd dlg, uint16_t id, uint16_t state);
uint16_t QueryButtonCheckstate(Hwnd dlg, uint16_t id);
// Sends a message to a dialog item.
MResult SendDlgItemMsg(Hwnd dlg, uint16_t id, Msg msg, MParam mp1 = 0, MParam mp2 = 0);

// Help: a help-style push button, a message box's Help button and F1 in a dialog ask the help
// facility through this hook with the window (dialog or message box) and its identifier. The
// help facility installs it; without one, help requests do nothing.
using HelpHook = bool (*)(Hwnd window, uint16_t windowId);
void SetHelpHook(HelpHook hook);
bool RequestHelp(Hwnd window);

// ---------------------------------------------------------------------------------------------------
// Message boxes.

enum class MbButtons { Ok, OkCancel, RetryCancel, AbortRetryIgnore, YesNo, YesNoCancel, Cancel, Enter, EnterCancel };
enum class MbIcon { None, Question, Warning, Information, Critical };
enum class MbModality { Owner, System };

struct MessageBoxStyle {
  MbButtons buttons = MbButtons::Ok;
  MbIcon icon = MbIcon::None;
  int defaultButton = 1;  // 1, 2 or 3: which of the buttons Enter presses
  bool help = false;      // a Help button after the others
  MbModality modality = MbModality::Owner;
  bool moveable = true;
};

// Results of message boxes.
inline constexpr uint16_t MBID_OK = 1;
inline constexpr uint16_t MBID_CANCEL = 2;
inline constexpr uint16_t MBID_ABORT = 3;
inline constexpr uint16_t MBID_RETRY = 4;
inline constexpr uint16_t MBID_IGNORE = 5;
inline constexpr uint16_t MBID_YES = 6;
inline constexpr uint16_t MBID_NO = 7;
inline constexpr uint16_t MBID_HELP = 8;
inline constexpr uint16_t MBID_ENTER = 9;
inline constexpr uint16_t MBID_ERROR = 0xFFFF;

// The identifier of the text control within a message box.
inline constexpr uint16_t kMessageBoxTextId = 0x7F00;

// Shows a message box and waits for the user's choice. The text is word-wrapped (line feeds start
// new lines) and the box is sized to it, centred over the owner's top-level window (over the parent
// when there is no owner or it does not show) and kept wholly on the screen; windowId becomes the box's
// window identifier, through which the help facility finds its panel. Answers the MBID_* of the
// button chosen; MBID_ERROR when the box could not be shown.
uint16_t MessageBox(Hwnd parent, Hwnd owner, std::string_view text, std::string_view caption, uint16_t windowId,
                    const MessageBoxStyle& style);
// The buttons a style shows, left to right (the Help button included).
std::vector<uint16_t> MessageBoxButtons(const MessageBoxStyle& style);

// Replaces "%0" to "%9" with the texts that `answerer` gives for VM_SUBSTITUTESTRING (an insert it
// does not answer stays as it was). The result holds at most maxBytes - 1 bytes (room for the
// terminator the caller's buffer keeps) and is never cut inside a character; `cut` tells that it
// was.
struct Substituted {
  std::string text;
  bool cut = false;
};
Substituted SubstituteString(Hwnd answerer, std::string_view text, size_t maxBytes);

// ---------------------------------------------------------------------------------------------------
// Introspection for automation.
struct DialogControlInfo {
  Hwnd hwnd = 0;
  uint16_t id = 0;
  std::string className;
  std::string kind;   // "pushbutton", "checkbox", "radiobutton", "text", "groupbox", "icon", "entryfield", ...
  std::string text;
  Rect rect;          // screen coordinates
  bool enabled = true;
  bool visible = true;
  bool focused = false;
  int32_t checked = -1;     // check boxes and radio buttons: 0 or 1
  bool isDefault = false;   // push buttons
  int32_t selection = -1;   // list and combination boxes: the selected item, -1 for none
  std::vector<std::string> items;  // list and combination boxes
};
struct DialogInfo {
  Hwnd hwnd = 0;
  uint16_t id = 0;
  bool messageBox = false;
  std::string title;
  std::string text;  // message boxes: the message
  Rect rect;
  bool visible = false;
  std::vector<DialogControlInfo> controls;
};
bool QueryDialogInfo(Hwnd dlg, DialogInfo& out);

}  // namespace vantry
