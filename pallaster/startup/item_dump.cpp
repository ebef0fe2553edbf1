#include "startup/item_dump.h"

#include "automation/automation.h"
#include "common/context.h"
#include "windows/item_window.h"
#include "vantry/frame.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

nlohmann::json RectJson(const gpi::Rect& r) { return nlohmann::json::array({r.xLeft, r.yBottom, r.xRight, r.yTop}); }

// A rectangle of the Icon view's workspace on the screen: the workspace scrolls under the client.
// Icon rectangles are window coordinates already: scrolling moves them.
gpi::Rect WorkspaceToScreen(vantry::Hwnd client, const gpi::Rect& r) {
  return vantry::MapRect(client, vantry::kDesktop, r);
}

nlohmann::json DumpWindow(vantry::Hwnd frame) {
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  const ItemTable* t = TableOfClient(client);
  nlohmann::json w;
  w["frame"] = frame;
  w["client"] = client;
  w["title"] = vantry::QueryWindowText(frame);
  w["group"] = vantry::QueryWindowULong(frame, vantry::QWL_USER);
  if (!t) return w;
  w["view"] = t->viewMode;
  w["size"] = t->size;
  w["count"] = t->count;
  w["selected"] = t->selected;
  w["current"] = t->current;
  w["topRow"] = t->topRow;
  w["flags"] = t->flags;
  w["orderHead"] = t->orderHead;
  nlohmann::json order = nlohmann::json::array();
  for (int i = t->orderHead, n = 0; i >= 0 && i < t->count && n < t->count; i = t->Entry(i).next, ++n) order.push_back(i);
  w["order"] = order;
  gpi::Rect cr;
  vantry::QueryWindowRect(client, cr);
  const int32_t row = t->rowHeight > 0 && t->viewMode != kViewIcon ? t->rowHeight : 1;
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < t->count; ++i) {
    const ItemEntry& e = t->Entry(i);
    nlohmann::json it;
    it["index"] = i;
    it["title"] = e.title ? e.title : "";
    it["type"] = e.type;
    it["flags"] = e.itemFlags;
    it["handle"] = e.handle;
    it["selected"] = i == t->selected;
    it["current"] = i == t->current;
    // What is known: an item's icon is looked up when it is first drawn, and a snapshot of a
    // large group must not search icons for thousands of items nobody has seen.
    it["iconLookedUp"] = (e.iconState & kIconLookedUp) != 0;
    it["hasIcon"] = e.icon != 0;
    it["window"] = e.window;
    it["iconRect"] = RectJson(WorkspaceToScreen(client, e.iconRect));
    it["titleRect"] = RectJson(WorkspaceToScreen(client, TitleRect(e)));
    if (t->viewMode != kViewIcon) {
      const int32_t top = cr.yTop - (i - t->topRow) * row;
      it["rowRect"] = RectJson(vantry::MapRect(client, vantry::kDesktop, {0, top - row, cr.xRight, top}));
    }
    items.push_back(std::move(it));
  }
  w["items"] = std::move(items);
  return w;
}

}  // namespace

nlohmann::json DumpItemWindows() {
  nlohmann::json out = nlohmann::json::array();
  const StarterContext& sc = Starter();
  if (!sc.groupListFrame) return out;
  out.push_back(DumpWindow(sc.groupListFrame));
  if (const ItemTable* groups = TableOfClient(sc.groupListClient))
    for (int i = 0; i < groups->count; ++i)
      if (groups->Entry(i).window && vantry::IsWindow(groups->Entry(i).window))
        out.push_back(DumpWindow(groups->Entry(i).window));
  return out;
}

void AddItemWindowDumpSection() {
  automation::AddDumpSection("itemWindows", [] { return DumpItemWindows(); });
}

}  // namespace pallaster
