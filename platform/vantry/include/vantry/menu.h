// Menus and accelerator tables.
//
// A menu is a window of the class "#menu" (kMenuClass) made from a MenuTemplate (createData: a
// const MenuTemplate*, copied). MS_ACTIONBAR makes a horizontal menu bar, MS_TITLEBUTTON the
// one-item bar of a system menu drawn as a small glyph; a menu of neither style is a pull-down.
// Each submenu is a menu window of its own: a child of the object window while it is closed, shown
// on the desktop while it is pulled down, owned by the menu that holds its item, and reached through
// that item (MM_QUERYITEM). The menu at the top of that chain is the root: while the user works in
// the menu it holds the mouse capture and the keyboard focus, and it talks to its owner.
//
// To the root menu's owner (a frame passes these on to its client):
//   VM_INITMENU (sent)   before a pull-down opens: mp1 lo the submenu's identifier, mp2 its window;
//                        attributes changed there show in the pull-down
//   VM_MENUSELECT (sent) mp1 lo the highlighted item, hi 1 when it was chosen; mp2 the menu window
//   VM_MENUEND (sent)    menu mode ended: mp1 lo the root's identifier, mp2 the root
//   VM_COMMAND (posted)  an item was chosen: mp1 lo its identifier; mp2 lo CMDSRC_MENU, hi 1 when by
//                        the mouse. Items styled MIS_SYSCOMMAND (or inside such an item's submenu)
//                        post VM_SYSCOMMAND, items styled MIS_HELP post VM_HELP.
//
// Accelerators: TranslateAccel turns a key into the command of a table entry. The engine applies it
// to every keyboard input message before it is handed out: the table is the one the focus window's
// top-level frame answers to FM_QUERYACCELTABLE, then the system keys Alt+F4 (SC_CLOSE) and
// Ctrl+Esc (SC_TASKMANAGER) that every frame has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vantry/frame.h"
#include "vantry/resources.h"
#include "vantry/vantry.h"

namespace vantry {

// Menu window styles (the class's low 16 bits).
enum : uint32_t {
  MS_ACTIONBAR = 0x0001,    // horizontal menu bar
  MS_TITLEBUTTON = 0x0002,  // the system menu's one-item bar, drawn as a glyph
};

// Positions and identifiers answered when there is none.
inline constexpr int16_t MIT_END = -1;     // MenuItem::position: append
inline constexpr int16_t MIT_NONE = -1;    // no position (not found, or failure)
inline constexpr uint16_t MID_NONE = 0xFFFF;  // no identifier (bad position, or no selection)

// One item as MM_INSERTITEM takes it and MM_QUERYITEM answers it; the text travels apart.
struct MenuItem {
  int16_t position = MIT_END;
  uint16_t style = MIS_TEXT;
  uint16_t attributes = 0;
  uint16_t id = 0;
  Hwnd submenu = 0;  // with MIS_SUBMENU: the submenu's window
};

// Everything about one item, for automation and tests (MM_QUERYITEMS).
struct MenuItemInfo {
  uint16_t id = 0;
  uint16_t style = 0;
  uint16_t attributes = 0;
  std::string text;
  Hwnd submenu = 0;
};

// Messages of menu windows (0x0180 to 0x019F). "search" in mp1's high word: 1 looks through the
// submenus too (depth first), 0 only in this menu.
enum : Msg {
  // mp1: const MenuItem*; mp2: const std::string_view* text (0: empty). A submenu handle in the item
  // becomes this menu's (owned by it, parked under the object window). Answers the position, or
  // MIT_NONE (as 16 bits) when the item cannot be inserted.
  MM_INSERTITEM = 0x0180,
  // mp1: lo identifier, hi search. Deletes the first item with that identifier, with its submenu.
  // Answers the number of items left in the menu that held it (MIT_NONE when not found).
  MM_DELETEITEM = 0x0181,
  // mp1: lo position. Deletes the item there, with its submenu. Answers the items left, or MIT_NONE.
  MM_REMOVEITEM = 0x0182,
  // mp1: lo identifier, hi search; mp2: lo mask. Answers the attributes under the mask (0 when the
  // item is not found).
  MM_QUERYITEMATTR = 0x0183,
  // mp1: lo identifier, hi search; mp2: lo mask, hi the new values of the masked attributes.
  // Answers 1 when the item was found.
  MM_SETITEMATTR = 0x0184,
  MM_QUERYITEMCOUNT = 0x0185,
  // mp1: lo position. Answers the identifier there, or MID_NONE.
  MM_ITEMIDFROMPOSITION = 0x0186,
  // mp1: lo identifier, hi search. Answers the position within the menu that holds the item, or
  // MIT_NONE.
  MM_ITEMPOSITIONFROMID = 0x0187,
  // mp1: lo identifier, hi search; mp2: MenuItem* to fill (position within the menu that holds it).
  // Answers 1 when found.
  MM_QUERYITEM = 0x0188,
  // mp1: lo identifier, hi search; mp2: const std::string_view*. Answers 1 when found.
  MM_SETITEMTEXT = 0x0189,
  // mp1: lo identifier, hi search; mp2: std::string* to fill. Answers 1 when found.
  MM_QUERYITEMTEXT = 0x018A,
  // mp1: lo identifier (MID_NONE: no item); mp2: lo 1 to pull down its submenu as well (menu mode
  // starts when it is not on). Answers 1 when the item was found and can be selected.
  MM_SELECTITEM = 0x018B,
  // Starts menu mode in this menu. mp1: lo 1 to pull down the selected item's submenu. The first
  // item that can be chosen is selected when none is. Answers 1.
  MM_STARTMENUMODE = 0x018C,
  // Ends menu mode without a choice. Answers 1.
  MM_ENDMENUMODE = 0x018D,
  // Answers the identifier of the highlighted item, or MID_NONE.
  MM_QUERYSELITEMID = 0x018E,
  // mp1: std::vector<MenuItemInfo>* to fill with every item, in order.
  MM_QUERYITEMS = 0x018F,
  // mp1: lo identifier, hi search; mp2: Rect* to fill with the item's rectangle in the coordinates
  // of the menu window that holds it. Answers that window, 0 when not found.
  MM_QUERYITEMRECT = 0x0190,
};

// The system menu of a frame: one item SC_SYSMENU whose submenu holds Restore, Move, Size, Minimize,
// Maximize, a separator, Close, a separator and the window list.
MenuTemplate SystemMenuTemplate();

// Convenience wrappers of the messages above.
int InsertMenuItem(Hwnd menu, const MenuItem& item, std::string_view text);
// Answers the items left in the menu that held it, or -1 when it was not found.
int DeleteMenuItem(Hwnd menu, uint16_t id, bool searchSubmenus);
int RemoveMenuItemAt(Hwnd menu, int position);
bool SetMenuItemAttr(Hwnd menu, uint16_t id, bool searchSubmenus, uint16_t mask, uint16_t value);
uint16_t QueryMenuItemAttr(Hwnd menu, uint16_t id, bool searchSubmenus, uint16_t mask);
bool CheckMenuItem(Hwnd menu, uint16_t id, bool searchSubmenus, bool checked);
bool EnableMenuItem(Hwnd menu, uint16_t id, bool searchSubmenus, bool enabled);
bool IsMenuItemChecked(Hwnd menu, uint16_t id, bool searchSubmenus);
bool IsMenuItemEnabled(Hwnd menu, uint16_t id, bool searchSubmenus);
int QueryMenuItemCount(Hwnd menu);
uint16_t MenuItemIdAt(Hwnd menu, int position);                        // MID_NONE when out of range
int MenuItemPosition(Hwnd menu, uint16_t id, bool searchSubmenus);      // -1 when not found
bool QueryMenuItem(Hwnd menu, uint16_t id, bool searchSubmenus, MenuItem& out);
bool SetMenuItemText(Hwnd menu, uint16_t id, bool searchSubmenus, std::string_view text);
std::string QueryMenuItemText(Hwnd menu, uint16_t id, bool searchSubmenus);
std::vector<MenuItemInfo> QueryMenuItems(Hwnd menu);
// The item's rectangle in desktop coordinates (where a click on it goes); empty when not found.
Rect QueryMenuItemRect(Hwnd menu, uint16_t id, bool searchSubmenus);
// The submenu of the item with that identifier, or 0.
Hwnd SubmenuOf(Hwnd menu, uint16_t id, bool searchSubmenus);

// Parts of an item text: the label before "\t" with each "~" taken out, the byte offset in that
// label of the mnemonic character (npos when none), and the accelerator text after "\t".
struct MenuText {
  std::string label;
  size_t mnemonic = std::string::npos;
  std::string accelerator;
};
MenuText SplitMenuText(std::string_view text);

// If m is a key going down that matches an entry of the table (the virtual key or the character,
// with exactly the entry's Shift, Ctrl and Alt), m becomes the entry's VM_COMMAND (source
// CMDSRC_ACCELERATOR), VM_SYSCOMMAND or VM_HELP addressed to target (0: the top-level window of
// m.hwnd), and the answer is true.
bool TranslateAccel(const AccelTable& table, QMsg& m, Hwnd target = 0);
// The keys every frame has: Alt+F4 closes, Ctrl+Esc opens the window list.
const AccelTable& SystemAccelTable();

}  // namespace vantry
