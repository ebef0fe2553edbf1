// The inside of menu windows, shared by the item list, the layout and painting, and menu mode.
//
// Each menu window has one MenuData, made at VM_CREATE and gone at VM_DESTROY. It is only touched
// on the window's own thread (by its procedure, or by the procedure of its root menu, which runs on
// the same thread), so handing out a pointer is safe between calls that send messages; after a
// message went out (VM_INITMENU, VM_MENUSELECT), look the data up again.
#pragma once

#include <string>
#include <vector>

#include "vantry/menu.h"

namespace vantry::detail {

struct MenuEntry {
  uint16_t id = 0;
  uint16_t style = MIS_TEXT;
  uint16_t attributes = 0;
  std::string text;
  Hwnd submenu = 0;
};

// Menu mode, kept by the root menu.
struct MenuMode {
  bool on = false;
  bool ending = false;
  std::vector<Hwnd> chain;  // the root, then each pulled-down submenu in turn
  Hwnd focusBefore = 0;
  bool buttonDown = false;  // button 1 went down in menu mode and is not up yet
};

struct MenuData {
  uint32_t style = 0;
  std::vector<MenuEntry> items;
  int selected = -1;
  MenuMode mode;
};

MenuData& CreateMenuData(Hwnd menu);
void DestroyMenuData(Hwnd menu);
MenuData* FindMenuData(Hwnd menu);
bool IsMenuWindow(Hwnd hwnd);
// Creates the windows of a template's submenus under the object window, owned by menu.
bool BuildMenuItems(Hwnd menu, MenuData& data, const std::vector<MenuItemTemplate>& items);

// Where an item is: the menu that holds it and its index there.
struct ItemRef {
  Hwnd menu = 0;
  int index = -1;
  explicit operator bool() const { return menu != 0 && index >= 0; }
};
ItemRef FindItem(Hwnd menu, uint16_t id, bool searchSubmenus);

// Layout, in the menu window's coordinates.
Rect MenuItemRect(Hwnd menu, const MenuData& data, int index);
int MenuItemAt(Hwnd menu, const MenuData& data, Point p);  // -1 when on no item
Size PullDownSize(const MenuData& data);
void InvalidateMenuItem(Hwnd menu, int index);
void PaintMenu(Hwnd menu);

inline bool IsSelectable(const MenuEntry& e) {
  return !(e.style & MIS_SEPARATOR) && !(e.attributes & MIA_DISABLED);
}

// Menu mode (the root menu's procedure calls these).
Hwnd RootMenuOf(Hwnd menu);
bool InMenuMode(Hwnd root);
void StartMenuMode(Hwnd root);
void EndMenuMode(Hwnd root);
// Selects index (-1: none) in menu; pulldown: open its submenu as well.
bool SelectMenuItem(Hwnd menu, int index, bool pulldown);
MResult MenuModeMouse(Hwnd root, Msg msg, Point p);
MResult MenuModeKey(Hwnd root, MParam mp1, MParam mp2);
MResult MenuTranslateKey(Hwnd menu, MParam mp1, MParam mp2);
void MenuLostFocus(Hwnd root);
MResult MenuButtonDown(Hwnd menu, Point p);
// A pulled-down menu whose items changed takes its new size, keeping its top edge.
void RefitPullDown(Hwnd menu);
// The menu is the root in menu mode or one of its pulled-down submenus.
bool MenuIsOpen(Hwnd menu);

// True when the last key that went down was Alt, with no other key or mouse button since (a lone
// Alt press).
bool AltPressedAlone();
// A mouse button went down: Alt held with it was a modifier, not a lone press.
void ForgetAltAlone();

}  // namespace vantry::detail
