// The menu commands of an item window, its menu initialisation and the change of view.
#pragma once

#include <cstdint>
#include <span>

#include "common/command_table.h"
#include "model/itemtable.h"
#include "vantry/vantry.h"

namespace pallaster {

// The item windows' command table (commands.cpp, beside the handlers).
std::span<const CommandInfo> CommandTable();
std::span<const PullDownInfo> PullDownTable();
// The row of a command of the table; nullptr for a number that is none.
const CommandInfo* FindCommand(uint16_t id);

// Whether a command still acts while the window's frame is minimized (the command table says so:
// Cascade and Tile only).
bool CommandAllowedWhenMinimized(uint16_t command);

// Carries out a menu or accelerator command of the client window.
void DispatchCommand(vantry::Hwnd window, uint16_t command);

// Shows the window's items in another view (kViewName, kViewIcon, kViewText) and stores the choice.
void SwitchView(uint16_t view, vantry::Hwnd window, vantry::Hwnd frame, ItemTable& table);

// Copies the selected item's handle and title of a window's table into the current program slots;
// false when there is no table or it has no items.
bool PrepareCurrentItem(const ItemTable* table);

// Asks, then removes the current program through the program list; the refresh follows its notice.
void DeleteCurrentProgram(vantry::Hwnd frame);

// Sets the disabled states and check marks of the Program (kMenuProgram) and Group (kMenuGroup) menus.
void InitItemMenu(vantry::Hwnd window, uint16_t submenuId, vantry::Hwnd submenu);

}  // namespace pallaster
