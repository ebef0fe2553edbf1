// Help instances: creating them from a help table and a help file, associating frames, and the
// requests and F1 help that find a panel for a window, a control or a menu item.
#include <algorithm>
#include <map>
#include <memory>

#include "instance.h"
#include "vantry/dialog.h"
#include "vantry/frame.h"
#include "vantry/menu.h"
#include "vantry/parts.h"

namespace help {

namespace detail {

namespace {

// The running engine's; instances live on the thread that made them, as their windows do.
struct Registry {
  std::map<Hhi, std::unique_ptr<Instance>> instances;
  Hhi nextId = 1;
};

// None when no engine runs: a stopped engine took its instances with it.
Registry* Instances() { return vantry::EngineObject<Registry>(); }

}  // namespace

Instance* Find(Hhi hi) {
  Registry* r = Instances();
  if (!r) return nullptr;
  auto it = r->instances.find(hi);
  return it == r->instances.end() ? nullptr : it->second.get();
}

namespace {

Instance* Serving(vantry::Hwnd window) {
  Registry* r = Instances();
  if (!r) return nullptr;
  for (vantry::Hwnd h = window; h && h != vantry::kDesktop && h != vantry::kObject;) {
    for (auto& [id, in] : r->instances) {
      if (h == in->frame || std::find(in->frames.begin(), in->frames.end(), h) != in->frames.end())
        return in.get();
    }
    vantry::Hwnd owner = vantry::QueryWindow(h, vantry::Relation::Owner);
    h = owner ? owner : vantry::QueryWindow(h, vantry::Relation::Parent);
  }
  // Message boxes without an owner still belong to the program: its newest instance serves them.
  return r->instances.empty() ? nullptr : r->instances.rbegin()->second.get();
}

// The window that gets the program's notices and queries: a frame's client, else the window.
vantry::Hwnd NoticeTarget(vantry::Hwnd window) {
  vantry::Hwnd client = vantry::WindowFromID(window, vantry::FID_CLIENT);
  return client ? client : window;
}

// The nearest window, from `window` through its owners and parents, that has a row in the table.
vantry::Hwnd WindowWithRow(const Instance& in, vantry::Hwnd window) {
  for (vantry::Hwnd h = window; h && h != vantry::kDesktop && h != vantry::kObject;) {
    if (in.table.FindRow(vantry::QueryWindowId(h))) return h;
    vantry::Hwnd owner = vantry::QueryWindow(h, vantry::Relation::Owner);
    h = owner ? owner : vantry::QueryWindow(h, vantry::Relation::Parent);
  }
  return 0;
}

// A sub-item without an entry: the window is told; unless it showed help itself, its extended help
// is shown.
bool SubitemNotFound(Instance& in, vantry::Hwnd window, uint16_t windowId, uint16_t item, bool menuItem) {
  uint32_t before = in.displays;
  vantry::MResult handled = vantry::SendMsg(NoticeTarget(window), HM_HELPSUBITEM_NOT_FOUND,
                                            vantry::MakeParam(windowId, menuItem ? 1 : 0), item);
  if (in.displays != before) return true;
  if (handled) return false;
  const HelpTableRow* row = in.table.FindRow(windowId);
  return row && ShowPanel(in, row->extendedPanel, true);
}

bool IsMenu(vantry::Hwnd h) { return vantry::QueryClassName(h) == vantry::kMenuClass; }

// The item highlighted deepest down the chain of pulled-down menus that starts at `menu`.
uint16_t HighlightedItem(vantry::Hwnd menu) {
  auto item = static_cast<uint16_t>(vantry::SendMsg(menu, vantry::MM_QUERYSELITEMID));
  for (int depth = 0; item != vantry::MID_NONE && depth < 16; ++depth) {
    vantry::Hwnd sub = vantry::SubmenuOf(menu, item, false);
    if (!sub || !vantry::IsWindowVisible(sub)) break;
    auto inner = static_cast<uint16_t>(vantry::SendMsg(sub, vantry::MM_QUERYSELITEMID));
    if (inner == vantry::MID_NONE) break;
    menu = sub;
    item = inner;
  }
  return item;
}

// F1 while a menu is pulled down: the item highlighted in it.
bool MenuHelp(vantry::Hwnd menu) {
  uint16_t item = HighlightedItem(menu);
  vantry::Hwnd frame = 0;
  for (vantry::Hwnd h = menu; h && h != vantry::kDesktop && h != vantry::kObject;) {
    if (!IsMenu(h)) {
      frame = h;
      break;
    }
    vantry::Hwnd owner = vantry::QueryWindow(h, vantry::Relation::Owner);
    h = owner ? owner : vantry::QueryWindow(h, vantry::Relation::Parent);
  }
  Instance* in = frame ? Serving(frame) : nullptr;
  if (!in) return false;
  vantry::SendMsg(menu, vantry::MM_ENDMENUMODE);
  uint16_t frameId = vantry::QueryWindowId(frame);
  if (auto panel = in->table.FindSubitem(frameId, item)) ShowPanel(*in, *panel, true);
  else SubitemNotFound(*in, frame, frameId, item, true);
  return true;
}

}  // namespace

}  // namespace detail

using detail::Instance;

namespace {

// The table and the file an instance is made of; none when either is missing or cannot be had.
// Any failure here, even running out of memory on a strange file, only means no help.
std::unique_ptr<Instance> LoadInstance(const HelpInit& init, const HelpTable& table) noexcept {
  try {
    auto path = LocateHelpFile(init.helpFile);
    if (!path) return nullptr;
    auto file = ReadHelpFile(*path);
    if (!file) return nullptr;
    auto in = std::make_unique<Instance>();
    in->table = table;
    in->file = std::move(*file);
    in->title = init.windowTitle;
    return in;
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

Hhi CreateHelpInstance(const HelpInit& init) {
  vantry::Hab hab = vantry::CurrentAnchor();
  const HelpTable* table = init.table ? init.table : FindHelpTable(init.tableId);
  detail::Registry* r = detail::Instances();
  if (!hab || !table || !r) return 0;
  auto in = LoadInstance(init, *table);
  if (!in) return 0;
  in->id = r->nextId++;
  in->hab = hab;
  Hhi id = in->id;
  r->instances[id] = std::move(in);
  // F1 in dialogs and message boxes, and their Help buttons, reach the instance through this hook.
  vantry::SetHelpHook(&HelpForWindow);
  return id;
}

bool DestroyHelpInstance(Hhi hi) {
  Instance* in = detail::Find(hi);
  if (!in) return false;
  detail::CloseHelpWindow(*in);
  detail::Registry& r = *detail::Instances();  // there is one: it held the instance
  r.instances.erase(hi);
  if (r.instances.empty()) vantry::SetHelpHook(nullptr);
  return true;
}

bool AssociateHelpInstance(Hhi hi, vantry::Hwnd frame) {
  detail::Registry* r = detail::Instances();
  if (!r || !vantry::IsWindow(frame)) return false;
  for (auto& [id, in] : r->instances) std::erase(in->frames, frame);
  if (hi == 0) return true;
  Instance* in = detail::Find(hi);
  if (!in) return false;
  in->frames.push_back(frame);
  return true;
}

Hhi QueryHelpInstance(vantry::Hwnd window) {
  detail::Registry* r = detail::Instances();
  if (!r) return 0;
  for (vantry::Hwnd h = window; h && h != vantry::kDesktop && h != vantry::kObject;) {
    for (auto& [id, in] : r->instances)
      if (std::find(in->frames.begin(), in->frames.end(), h) != in->frames.end()) return id;
    vantry::Hwnd owner = vantry::QueryWindow(h, vantry::Relation::Owner);
    h = owner ? owner : vantry::QueryWindow(h, vantry::Relation::Parent);
  }
  return 0;
}

bool DisplayPanel(Hhi hi, uint16_t panel) {
  Instance* in = detail::Find(hi);
  return in && detail::ShowPanel(*in, panel, true);
}

bool ShowExtendedHelp(Hhi hi) {
  Instance* in = detail::Find(hi);
  if (!in) return false;
  vantry::Hwnd active = vantry::QueryActiveWindow();
  if (active && active == in->frame) return detail::ShowPanel(*in, 0, true);
  vantry::Hwnd window = detail::WindowWithRow(*in, active);
  if (!window) return false;
  return detail::ShowPanel(*in, in->table.FindRow(vantry::QueryWindowId(window))->extendedPanel, true);
}

bool ShowKeysHelp(Hhi hi) {
  Instance* in = detail::Find(hi);
  if (!in) return false;
  vantry::Hwnd window = detail::WindowWithRow(*in, vantry::QueryActiveWindow());
  if (!window) return false;
  auto panel = static_cast<uint16_t>(vantry::SendMsg(detail::NoticeTarget(window), HM_QUERY_KEYS_HELP));
  return panel != 0 && detail::ShowPanel(*in, panel, true);
}

bool ShowHelpIndex(Hhi hi) {
  Instance* in = detail::Find(hi);
  return in && detail::ShowPanel(*in, kIndexPanel, true);
}

bool HelpForWindow(vantry::Hwnd window, uint16_t windowId) {
  Instance* in = detail::Serving(window);
  if (!in) return false;
  if (window == in->frame) return detail::ShowPanel(*in, 0, true);
  // The control asked about is the child of the window that holds the focus; the window itself
  // when the focus is elsewhere.
  uint16_t item = windowId;
  vantry::Hwnd focus = vantry::QueryFocus();
  for (vantry::Hwnd h = focus; h && h != window; h = vantry::QueryWindow(h, vantry::Relation::Parent)) {
    if (vantry::QueryWindow(h, vantry::Relation::Parent) == window) {
      item = vantry::QueryWindowId(h);
      break;
    }
  }
  if (auto panel = in->table.FindSubitem(windowId, item)) return detail::ShowPanel(*in, *panel, true);
  return detail::SubitemNotFound(*in, window, windowId, item, false);
}

bool TranslateHelpKey(const vantry::QMsg& m) {
  if (m.msg != vantry::VM_CHAR) return false;
  uint16_t flags = vantry::ParamLo(m.mp1);
  if (!(flags & vantry::KC_VIRTUALKEY) || (flags & vantry::KC_KEYUP) || vantry::ParamHi(m.mp2) != vantry::VK_F1)
    return false;
  const detail::Registry* r = detail::Instances();
  if (!r || r->instances.empty() || !m.hwnd) return false;
  if (detail::IsMenu(m.hwnd)) return detail::MenuHelp(m.hwnd);
  vantry::Hwnd top = vantry::TopLevelOf(m.hwnd);
  if (!top || !QueryHelpInstance(top)) {
    Instance* in = detail::Serving(top);
    if (!in || top != in->frame) return false;
  }
  HelpForWindow(top, vantry::QueryWindowId(top));
  return true;
}

vantry::Hwnd HelpWindow(Hhi hi) {
  Instance* in = detail::Find(hi);
  return in ? in->frame : 0;
}

bool QueryHelpView(Hhi hi, HelpView& out) {
  Instance* in = detail::Find(hi);
  if (!in || !in->frame) return false;
  detail::DescribeView(*in, out);
  return true;
}

}  // namespace help
