// The "menus" section of the state dump: every menu window with its items, so that scripts can see
// what a menu offers and which items are checked, disabled or highlighted.
#include <string>

#include "automation/automation.h"
#include "vantry/menu.h"

namespace automation {

namespace {

const char* MenuKind(uint32_t style) {
  if (style & vantry::MS_TITLEBUTTON) return "titlebutton";
  if (style & vantry::MS_ACTIONBAR) return "bar";
  return "pulldown";
}

void CollectMenus(vantry::Hwnd hwnd, nlohmann::json& out) {
  for (vantry::Hwnd c : vantry::QueryChildren(hwnd)) {
    if (vantry::QueryClassName(c) == vantry::kMenuClass) {
      vantry::WindowInfo info;
      vantry::QueryWindowInfo(c, info);
      nlohmann::json m;
      m["handle"] = c;
      m["id"] = info.id;
      m["kind"] = MenuKind(info.style);
      m["owner"] = info.owner;
      m["visible"] = info.visible;
      auto selected = static_cast<uint16_t>(vantry::SendMsg(c, vantry::MM_QUERYSELITEMID));
      m["selected"] = selected == vantry::MID_NONE ? nlohmann::json(nullptr) : nlohmann::json(selected);
      m["items"] = nlohmann::json::array();
      for (const vantry::MenuItemInfo& i : vantry::QueryMenuItems(c)) {
        nlohmann::json item;
        item["id"] = i.id;
        // Texts are bytes in the active code page; whoever writes the JSON out replaces what is not UTF-8.
        item["text"] = i.text;
        item["style"] = i.style;
        item["attributes"] = i.attributes;
        item["separator"] = (i.style & vantry::MIS_SEPARATOR) != 0;
        item["checked"] = (i.attributes & vantry::MIA_CHECKED) != 0;
        item["disabled"] = (i.attributes & vantry::MIA_DISABLED) != 0;
        item["submenu"] = i.submenu;
        m["items"].push_back(std::move(item));
      }
      out.push_back(std::move(m));
    }
    CollectMenus(c, out);
  }
}

}  // namespace

void AddMenuDumpSection() {
  AddDumpSection("menus", [] {
    nlohmann::json out = nlohmann::json::array();
    CollectMenus(vantry::kDesktop, out);
    CollectMenus(vantry::kObject, out);
    return out;
  });
}

}  // namespace automation
