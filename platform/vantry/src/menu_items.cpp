// The items of menu windows: building them from templates, finding them (with or without the
// submenus), and the wrappers of the item messages.
#include <map>
#include <memory>
#include <mutex>

#include "engine.h"
#include "menu_internal.h"

namespace vantry {
namespace detail {

namespace {

// Holding each MenuData by unique_ptr keeps its address steady while other menus come and go. The
// mutex guards the map only, not the data that the pointers lead to.
struct MenuRecords {
  std::mutex mu;
  std::map<Hwnd, std::unique_ptr<MenuData>> byMenu;
};

MenuRecords& Menus() { return Part<MenuRecords>(); }

}  // namespace

MenuData& CreateMenuData(Hwnd menu) {
  MenuRecords& m = Menus();
  std::lock_guard lk(m.mu);
  auto& slot = m.byMenu[menu];
  // A second call for the same menu replaces its data, and pointers to the earlier data become
  // invalid.
  slot = std::make_unique<MenuData>();
  return *slot;
}

void DestroyMenuData(Hwnd menu) {
  MenuRecords& m = Menus();
  std::lock_guard lk(m.mu);
  m.byMenu.erase(menu);
}

// The lock ends with the return, so the pointer holds only until the menu's data is destroyed or
// replaced. Null means the window has no menu data.
MenuData* FindMenuData(Hwnd menu) {
  MenuRecords& m = Menus();
  std::lock_guard lk(m.mu);
  auto it = m.byMenu.find(menu);
  return it == m.byMenu.end() ? nullptr : it->second.get();
}

bool IsMenuWindow(Hwnd hwnd) { return hwnd && QueryClassName(hwnd) == kMenuClass; }

bool BuildMenuItems(Hwnd menu, MenuData& data, const std::vector<MenuItemTemplate>& items) {
  for (const MenuItemTemplate& t : items) {
    // A highlight in the template is dropped, because which item is selected is kept in MenuData
    // and a new menu has none.
    MenuEntry e{t.id, t.style, static_cast<uint16_t>(t.attributes & ~MIA_HILITED), t.text, 0};
    // Items listed under an item make it a submenu item even when the template forgot the style.
    if (!t.submenu.empty()) e.style |= MIS_SUBMENU;
    if (e.style & MIS_SUBMENU) {
      MenuTemplate sub{t.submenu};
      CreateStruct cs;
      cs.parent = kObject;
      // Ownership ties the submenu to its parent menu; RootMenuOf climbs these owner links to find
      // the root.
      cs.owner = menu;
      cs.className = kMenuClass;
      cs.id = t.id;
      // Points at the local template, which lives only until the end of this block, so it must be
      // used during CreateWindow and not kept.
      cs.createData = reinterpret_cast<MParam>(&sub);
      e.submenu = CreateWindow(cs);
      if (!e.submenu) return false;
    }
    data.items.push_back(std::move(e));
  }
  return true;
}

// Looks through the menu's own items before going into any submenu, so an id used on both levels
// gives the nearer item. The result names the menu that really holds the item, which may be a
// submenu.
ItemRef FindItem(Hwnd menu, uint16_t id, bool searchSubmenus) {
  MenuData* d = FindMenuData(menu);
  if (!d) return {};
  for (size_t i = 0; i < d->items.size(); ++i)
    if (d->items[i].id == id) return {menu, static_cast<int>(i)};
  if (!searchSubmenus) return {};
  for (const MenuEntry& e : d->items) {
    // Skips plain items and an item that names its own menu, which would make the search call
    // itself without end.
    if (!e.submenu || e.submenu == menu) continue;
    if (ItemRef r = FindItem(e.submenu, id, true)) return r;
  }
  return {};
}

}  // namespace detail

using namespace detail;

// Builds a bar with one item whose pull-down holds the window commands. MIS_SYSCOMMAND on them
// makes Choose post VM_SYSCOMMAND instead of VM_COMMAND. SplitMenuText later takes the tilde and
// tab out of the texts.
MenuTemplate SystemMenuTemplate() {
  auto cmd = [](uint16_t id, const char* text) { return MenuItemTemplate{id, text, MIS_TEXT | MIS_SYSCOMMAND, 0, {}}; };
  MenuItemTemplate separator{0, "", MIS_SEPARATOR | MIS_SYSCOMMAND, 0, {}};
  MenuItemTemplate sys{SC_SYSMENU, "", MIS_SUBMENU | MIS_SYSCOMMAND, 0,
                       {
                           cmd(SC_RESTORE, "~Restore"),
                           cmd(SC_MOVE, "~Move"),
                           cmd(SC_SIZE, "~Size"),
                           cmd(SC_MINIMIZE, "Mi~nimize"),
                           cmd(SC_MAXIMIZE, "Ma~ximize"),
                           separator,
                           cmd(SC_CLOSE, "~Close\tAlt+F4"),
                           separator,
                           cmd(SC_TASKMANAGER, "~Window list\tCtrl+Esc"),
                       }};
  return MenuTemplate{{sys}};
}

// Splits at the first tab and removes the tildes: "~Close\tAlt+F4" gives label "Close", mnemonic 0
// and accelerator "Alt+F4". Without a tab the whole text is the label.
MenuText SplitMenuText(std::string_view text) {
  MenuText out;
  size_t tab = text.find('\t');
  std::string_view label = text.substr(0, tab);
  if (tab != std::string_view::npos) out.accelerator = std::string(text.substr(tab + 1));
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == '~') {
      // The position counts in the label without tildes, so "Mi~nimize" gives 2, the n of
      // "Minimize". Only the first tilde with a character after it counts; a tilde at the end
      // marks nothing.
      if (out.mnemonic == std::string::npos && i + 1 < label.size()) out.mnemonic = out.label.size();
      continue;
    }
    out.label.push_back(label[i]);
  }
  return out;
}

namespace {
// Packs the id in the low word and the search flag in the high word, the form the item messages
// below share.
MParam SearchParam(uint16_t id, bool search) { return MakeParam(id, search ? 1 : 0); }
// Reads the low word as signed, so 0xFFFF comes back as -1 and not as position 65535.
int Position(MResult r) { return static_cast<int16_t>(ParamLo(r)); }
}  // namespace

int InsertMenuItem(Hwnd menu, const MenuItem& item, std::string_view text) {
  return Position(SendMsg(menu, MM_INSERTITEM, reinterpret_cast<MParam>(&item), reinterpret_cast<MParam>(&text)));
}

int DeleteMenuItem(Hwnd menu, uint16_t id, bool searchSubmenus) {
  // Checked first because another kind of window could answer the message with 0, which would read
  // as a valid position.
  if (!IsMenuWindow(menu)) return -1;
  return Position(SendMsg(menu, MM_DELETEITEM, SearchParam(id, searchSubmenus)));
}

int RemoveMenuItemAt(Hwnd menu, int position) {
  // Positions travel as signed 16-bit numbers, so anything above 0x7FFF is refused before it is
  // sent.
  if (!IsMenuWindow(menu) || position < 0 || position > 0x7FFF) return -1;
  return Position(SendMsg(menu, MM_REMOVEITEM, static_cast<MParam>(position)));
}

// The mask says which attribute bits to change and the value gives their new state, so callers can
// set one bit without reading the others.
bool SetMenuItemAttr(Hwnd menu, uint16_t id, bool searchSubmenus, uint16_t mask, uint16_t value) {
  return SendMsg(menu, MM_SETITEMATTR, SearchParam(id, searchSubmenus), MakeParam(mask, value)) != 0;
}

uint16_t QueryMenuItemAttr(Hwnd menu, uint16_t id, bool searchSubmenus, uint16_t mask) {
  return static_cast<uint16_t>(SendMsg(menu, MM_QUERYITEMATTR, SearchParam(id, searchSubmenus), mask));
}

bool CheckMenuItem(Hwnd menu, uint16_t id, bool searchSubmenus, bool checked) {
  return SetMenuItemAttr(menu, id, searchSubmenus, MIA_CHECKED, checked ? MIA_CHECKED : 0);
}

// The stored bit means disabled, so the flag is turned round: enabling clears MIA_DISABLED.
bool EnableMenuItem(Hwnd menu, uint16_t id, bool searchSubmenus, bool enabled) {
  return SetMenuItemAttr(menu, id, searchSubmenus, MIA_DISABLED, enabled ? 0 : MIA_DISABLED);
}

bool IsMenuItemChecked(Hwnd menu, uint16_t id, bool searchSubmenus) {
  return QueryMenuItemAttr(menu, id, searchSubmenus, MIA_CHECKED) != 0;
}

bool IsMenuItemEnabled(Hwnd menu, uint16_t id, bool searchSubmenus) {
  MenuItem item;
  // Asks for the whole item so that a failed query counts as not enabled; a bare attribute value
  // of 0 could not tell a missing item from an enabled one.
  return QueryMenuItem(menu, id, searchSubmenus, item) && !(item.attributes & MIA_DISABLED);
}

int QueryMenuItemCount(Hwnd menu) {
  if (!IsMenuWindow(menu)) return -1;
  return static_cast<int>(SendMsg(menu, MM_QUERYITEMCOUNT));
}

uint16_t MenuItemIdAt(Hwnd menu, int position) {
  if (!IsMenuWindow(menu) || position < 0 || position > 0x7FFF) return MID_NONE;
  return static_cast<uint16_t>(SendMsg(menu, MM_ITEMIDFROMPOSITION, static_cast<MParam>(position)));
}

int MenuItemPosition(Hwnd menu, uint16_t id, bool searchSubmenus) {
  if (!IsMenuWindow(menu)) return -1;
  return Position(SendMsg(menu, MM_ITEMPOSITIONFROMID, SearchParam(id, searchSubmenus)));
}

bool QueryMenuItem(Hwnd menu, uint16_t id, bool searchSubmenus, MenuItem& out) {
  return SendMsg(menu, MM_QUERYITEM, SearchParam(id, searchSubmenus), reinterpret_cast<MParam>(&out)) != 0;
}

bool SetMenuItemText(Hwnd menu, uint16_t id, bool searchSubmenus, std::string_view text) {
  return SendMsg(menu, MM_SETITEMTEXT, SearchParam(id, searchSubmenus), reinterpret_cast<MParam>(&text)) != 0;
}

std::string QueryMenuItemText(Hwnd menu, uint16_t id, bool searchSubmenus) {
  std::string s;
  SendMsg(menu, MM_QUERYITEMTEXT, SearchParam(id, searchSubmenus), reinterpret_cast<MParam>(&s));
  return s;
}

std::vector<MenuItemInfo> QueryMenuItems(Hwnd menu) {
  std::vector<MenuItemInfo> out;
  SendMsg(menu, MM_QUERYITEMS, reinterpret_cast<MParam>(&out));
  return out;
}

Rect QueryMenuItemRect(Hwnd menu, uint16_t id, bool searchSubmenus) {
  Rect r;
  // The answer is the menu window that holds the item, possibly a submenu, and r is in that
  // window's coordinates. It is mapped from there to the desktop; with no holder the result is an
  // empty rectangle.
  auto holder = static_cast<Hwnd>(SendMsg(menu, MM_QUERYITEMRECT, SearchParam(id, searchSubmenus), reinterpret_cast<MParam>(&r)));
  return holder ? MapRect(holder, kDesktop, r) : Rect{};
}

Hwnd SubmenuOf(Hwnd menu, uint16_t id, bool searchSubmenus) {
  MenuItem item;
  // Gives 0 both when the item is not found and when it has no submenu.
  return QueryMenuItem(menu, id, searchSubmenus, item) ? item.submenu : 0;
}

}  // namespace vantry
