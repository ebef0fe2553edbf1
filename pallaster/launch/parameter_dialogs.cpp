/*
 * Defines the two dialogs that ask for a program's parameters, and their procedures. The prompt
 * dialog works on a PromptRequest: it shows the text between the first brackets of the parameters
 * and, on OK, has ComposePrompted build the result from the answer. The other dialog shows a title
 * and puts the typed text in the shared buffer Starter().paramsResult, which ParamsResult hands
 * out. Both dismiss with 1 when a text was taken and 0 when not, so the result is to be read only
 * after a 1.
 */
#include "launch/parameter_dialogs.h"

#include <cstring>
#include <string>

#include "common/dialog_menu.h"
#include "launch/parameters.h"
#include "common/context.h"
#include "common/messages.h"
#include "text/dbcs.h"
#include "vantry/controls.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"

namespace pallaster {

namespace {

using vantry::DialogItem;
using vantry::DialogTemplate;

constexpr uint16_t kPromptExecutable = 121;
constexpr uint16_t kPromptText = 120;
constexpr uint16_t kPromptAnswer = 119;
constexpr uint16_t kParamsTitle = 103;
constexpr uint16_t kParamsEntry = 105;

constexpr uint32_t kText = vantry::WS_VISIBLE | vantry::SS_TEXT | vantry::DT_LEFT;
constexpr uint32_t kEntry = vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::ES_MARGIN;
constexpr uint32_t kDefaultButton = vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::WS_GROUP | vantry::BS_DEFAULT;
constexpr uint32_t kButton = vantry::WS_VISIBLE | vantry::WS_TABSTOP;
constexpr uint32_t kHelpButton = vantry::WS_VISIBLE | vantry::WS_TABSTOP | vantry::BS_HELP;
constexpr uint32_t kDialogFrame = vantry::FCF_DLGBORDER | vantry::FCF_TITLEBAR | vantry::FCF_SYSMENU;

// The executable and prompt texts here are placeholders that InitPrompt replaces before the user
// answers.
DialogTemplate PromptTemplate() {
  const std::string button(vantry::kButtonClass), text(vantry::kStaticClass), entry(vantry::kEntryFieldClass);
  return DialogTemplate{
      "Specify Parameters", 44, 50, 240, 110, kDialogFrame, vantry::WS_VISIBLE,
      {
          DialogItem{kPromptExecutable, text, "", 8, 74, 224, 10, kText},
          DialogItem{kPromptText, text, "This is the user's prompt text:", 8, 56, 224, 10, kText},
          DialogItem{kPromptAnswer, entry, "", 10, 36, 220, 10, kEntry | vantry::WS_GROUP},
          DialogItem{vantry::DID_OK, button, "~Open", 8, 8, 50, 14, kDefaultButton},
          DialogItem{vantry::DID_CANCEL, button, "Cancel", 64, 8, 50, 14, kButton},
          DialogItem{3, button, "Help", 120, 8, 50, 14, kHelpButton},
      }};
}

DialogTemplate ParamsTemplate() {
  const std::string button(vantry::kButtonClass), text(vantry::kStaticClass), entry(vantry::kEntryFieldClass);
  return DialogTemplate{
      "Specify Parameters", 44, 56, 240, 98, kDialogFrame, vantry::WS_VISIBLE,
      {
          DialogItem{kParamsTitle, text, "", 8, 64, 224, 10, kText},
          DialogItem{0, text, "Parameters", 8, 46, 224, 10, kText},
          DialogItem{kParamsEntry, entry, "", 10, 32, 220, 10, kEntry | vantry::WS_GROUP},
          DialogItem{vantry::DID_OK, button, "~Start", 8, 8, 50, 14, kDefaultButton},
          DialogItem{vantry::DID_CANCEL, button, "Cancel", 64, 8, 50, 14, kButton},
          DialogItem{3, button, "Help", 120, 8, 50, 14, kHelpButton},
      }};
}

// Opening the prompt dialog: the executable, and the text between the first brackets as the
// prompt. False when the dialog cannot go on.
bool InitPrompt(vantry::Hwnd dlg, PromptRequest& req) {
  // One byte less than the buffer that DID_OK copies the answer into, leaving room for the
  // terminating zero.
  if (!vantry::SendDlgItemMsg(dlg, kPromptAnswer, vantry::EM_SETTEXTLIMIT, kParametersBytes - 1)) {
    ShowMessage(dlg, 217, MessageBoxStyle::Stop, nullptr);
    return false;
  }
  const DbcsInfo& info = Starter().dbcs;
  convertDbcsSpaces(info, req.parameters);
  vantry::SetDlgItemText(dlg, kPromptExecutable, req.executable ? req.executable : "");
  // The search for the closing bracket starts behind the opening one, so a stray ']' earlier in
  // the text does not matter. For "/p [File name] /x" the prompt is "File name"; "[]" gives an
  // empty prompt.
  char* open = findChar(info, req.parameters, '[');
  char* close = open ? findChar(info, open + 1, ']') : nullptr;
  if (!close) return false;  // an unfinished marker gives up the start without a word
  vantry::SetDlgItemText(dlg, kPromptText, std::string(open + 1, close));
  return true;
}

}  // namespace

// Points into the shared starter context, not to a copy: the next OK in the parameters dialog
// overwrites the text, while Cancel leaves it as it was.
char* ParamsResult() { return Starter().paramsResult; }

void RegisterParameterDialogs() {
  vantry::RegisterDialog(kPromptDialog, PromptTemplate());
  vantry::RegisterDialog(kParamsDialog, ParamsTemplate());
}

// mp2 carries the PromptRequest when the dialog opens, and DID_OK fetches the same pointer again
// from the dialog's creation data. The request and its buffers must therefore outlive the dialog.
vantry::MResult PROMPTDLGPROC(vantry::Hwnd dlg, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG: {
      auto* req = reinterpret_cast<PromptRequest*>(mp2);
      // A request without parameters or a result buffer is turned away here, before InitPrompt
      // uses it, so the OK branch can rely on both pointers.
      if (!req || !req->parameters || !req->result || !InitPrompt(dlg, *req)) vantry::DismissDlg(dlg, 0);
      return 0;
    }
    case vantry::VM_COMMAND:
      switch (vantry::ParamLo(mp1)) {
        case vantry::DID_OK: {
          auto* req = reinterpret_cast<PromptRequest*>(vantry::QueryDlgCreateData(dlg));
          char typed[kParametersBytes];
          // The copy is bounded by the size of typed whatever the entry field returns, and is
          // given the DBCS information along with it.
          copyBounded(Starter().dbcs, typed, sizeof typed, vantry::QueryDlgItemText(dlg, kPromptAnswer));
          ComposePrompted(req->parameters, typed, req->result);
          vantry::DismissDlg(dlg, 1);
          return 0;
        }
        case vantry::DID_CANCEL:
          vantry::DismissDlg(dlg, 0);
          return 0;
        // Other commands end here with 0 and do not reach DefDlgProc, so they leave the dialog
        // open.
        default:
          return 0;
      }
    default:
      return vantry::DefDlgProc(dlg, msg, mp1, mp2);
  }
}

// Here mp2 is the title text itself, used during initialization alone; null shows an empty title.
vantry::MResult PARAMSDLGPROC(vantry::Hwnd dlg, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2) {
  switch (msg) {
    case vantry::VM_INITDLG: {
      PrepareDialogMenu(dlg);
      const char* title = reinterpret_cast<const char*>(mp2);
      vantry::SetDlgItemText(dlg, kParamsTitle, title ? title : "");
      // Keeps the entry within paramsResult with its terminating zero; the bounded copy on OK uses
      // the same kParamsResultBytes, so the two belong together.
      vantry::SendDlgItemMsg(dlg, kParamsEntry, vantry::EM_SETTEXTLIMIT, kParamsResultBytes - 1);
      return 0;
    }
    case vantry::VM_COMMAND:
      switch (vantry::ParamLo(mp1)) {
        case vantry::DID_OK:
          copyBounded(Starter().dbcs, Starter().paramsResult, kParamsResultBytes, vantry::QueryDlgItemText(dlg, kParamsEntry));
          vantry::DismissDlg(dlg, 1);
          return 0;
        case vantry::DID_CANCEL:
          vantry::DismissDlg(dlg, 0);
          return 0;
        default:
          return 0;
      }
    default:
      return vantry::DefDlgProc(dlg, msg, mp1, mp2);
  }
}

}  // namespace pallaster
