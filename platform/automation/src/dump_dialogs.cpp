// The "dialogs" section of the state dump: every open dialog and message box with its identifier,
// title, message text and controls, so that a script can see which message is shown and press its
// buttons at the rectangles given.
#include "automation/automation.h"
#include "vantry/dialog.h"

namespace automation {

namespace {

nlohmann::json Rect(const vantry::Rect& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }

nlohmann::json DumpDialogs() {
  nlohmann::json out = nlohmann::json::array();
  for (vantry::Hwnd dlg : vantry::QueryOpenDialogs()) {
    vantry::DialogInfo info;
    if (!vantry::QueryDialogInfo(dlg, info)) continue;
    nlohmann::json d;
    d["handle"] = info.hwnd;
    d["id"] = info.id;
    d["kind"] = info.messageBox ? "messagebox" : "dialog";
    d["title"] = info.title;
    d["text"] = info.text;
    d["rect"] = Rect(info.rect);
    d["visible"] = info.visible;
    d["controls"] = nlohmann::json::array();
    for (const vantry::DialogControlInfo& c : info.controls) {
      nlohmann::json j;
      j["handle"] = c.hwnd;
      j["id"] = c.id;
      j["class"] = c.className;
      j["kind"] = c.kind;
      j["text"] = c.text;
      j["rect"] = Rect(c.rect);
      j["enabled"] = c.enabled;
      j["visible"] = c.visible;
      j["focused"] = c.focused;
      if (c.checked >= 0) j["checked"] = c.checked == 1;
      if (c.kind == "pushbutton") j["default"] = c.isDefault;
      if (c.kind == "listbox" || c.kind == "combobox") {
        j["selection"] = c.selection;
        j["items"] = c.items;
      }
      d["controls"].push_back(std::move(j));
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

void AddDialogDumpSection() { AddDumpSection("dialogs", DumpDialogs); }

}  // namespace automation
