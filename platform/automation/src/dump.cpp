// The engine's state as JSON, for tests and for anyone scripting the desktop.
#include <map>
#include <mutex>

#include "automation/automation.h"
#include "gpi/text.h"
#include "vantry/parts.h"

namespace automation {

namespace {

// The running engine's: each engine begins with none added.
struct Sections {
  std::mutex mu;
  std::map<std::string, DumpSection> byName;
};

const char* StateName(uint32_t style) {
  if (style & vantry::WS_MINIMIZED) return "minimized";
  if (style & vantry::WS_MAXIMIZED) return "maximized";
  return "normal";
}

void AddTree(vantry::Hwnd hwnd, nlohmann::json& out) {
  vantry::WindowInfo info;
  if (!vantry::QueryWindowInfo(hwnd, info)) return;
  auto children = vantry::QueryChildren(hwnd);
  nlohmann::json w;
  w["handle"] = info.hwnd;
  w["class"] = info.className;
  w["id"] = info.id;
  // Texts are bytes in the active code page; DumpState turns them into UTF-8 at the end.
  w["text"] = vantry::QueryWindowText(hwnd);
  w["rect"] = {info.rect.xLeft, info.rect.yBottom, info.rect.xRight, info.rect.yTop};
  w["visible"] = info.visible;
  w["enabled"] = !(info.style & vantry::WS_DISABLED);
  w["state"] = StateName(info.style);
  w["style"] = info.style;
  w["parent"] = info.parent;
  w["owner"] = info.owner;
  w["children"] = children;
  out.push_back(std::move(w));
  for (vantry::Hwnd c : children) AddTree(c, out);
}

// JSON is UTF-8: every text of the dump leaves the code page here, once.
void TextsToUtf8(nlohmann::json& j) {
  if (j.is_string()) {
    j = gpi::TextToUtf8(j.get_ref<const std::string&>());
  } else if (j.is_structured()) {
    for (nlohmann::json& child : j) TextsToUtf8(child);
  }
}

}  // namespace

void AddDumpSection(std::string name, DumpSection section) {
  Sections* s = vantry::EngineObject<Sections>();
  if (!s) return;
  std::lock_guard lk(s->mu);
  s->byName[std::move(name)] = std::move(section);
}

nlohmann::json DumpState() {
  nlohmann::json j;
  gpi::Surface& s = vantry::ScreenSurface();
  j["screen"] = {{"width", s.Width()}, {"height", s.Height()}};
  j["active"] = vantry::QueryActiveWindow();
  j["focus"] = vantry::QueryFocus();
  j["capture"] = vantry::QueryCapture();
  j["windows"] = nlohmann::json::array();
  AddTree(vantry::kDesktop, j["windows"]);
  j["objectWindows"] = nlohmann::json::array();
  AddTree(vantry::kObject, j["objectWindows"]);
  std::map<std::string, DumpSection> sections;
  if (Sections* added = vantry::EngineObject<Sections>()) {
    std::lock_guard lk(added->mu);
    sections = added->byName;
  }
  for (auto& [name, section] : sections) j[name] = section();
  TextsToUtf8(j);
  return j;
}

}  // namespace automation
