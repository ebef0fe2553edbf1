// The "help" section of the state dump: each help window with the panel it shows, its links and
// how far it is scrolled, so that scripts can follow what the user reads.
#include "automation/automation.h"
#include "help/help.h"
#include "vantry/frame.h"

namespace automation {

namespace {

nlohmann::json DescribeHelpWindow(vantry::Hwnd frame, vantry::Hwnd client) {
  help::HelpView v;
  vantry::SendMsg(client, help::HM_QUERYVIEW, reinterpret_cast<vantry::MParam>(&v));
  vantry::WindowInfo info;
  vantry::QueryWindowInfo(frame, info);
  nlohmann::json w;
  w["frame"] = frame;
  w["title"] = info.text;
  w["visible"] = info.visible;
  w["panel"] = v.panel == help::kIndexPanel ? nlohmann::json("index") : nlohmann::json(v.panel);
  w["panelTitle"] = v.title;
  w["focusedLink"] = v.focusedLink;
  w["history"] = v.history;
  w["topLine"] = v.topLine;
  w["lineCount"] = v.lineCount;
  w["visibleLines"] = v.visibleLines;
  w["links"] = nlohmann::json::array();
  for (const help::LinkSpot& s : v.links) {
    vantry::Rect r = vantry::MapRect(client, vantry::kDesktop, s.rect);
    w["links"].push_back({{"link", s.link}, {"rect", {r.xLeft, r.yBottom, r.xRight, r.yTop}}});
  }
  return w;
}

}  // namespace

void AddHelpDumpSection() {
  AddDumpSection("help", [] {
    nlohmann::json out = nlohmann::json::array();
    for (vantry::Hwnd top : vantry::QueryChildren(vantry::kDesktop)) {
      vantry::Hwnd client = vantry::FrameControl(top, vantry::FID_CLIENT);
      if (client && vantry::QueryClassName(client) == help::kHelpWindowClass)
        out.push_back(DescribeHelpWindow(top, client));
    }
    return out;
  });
}

}  // namespace automation
