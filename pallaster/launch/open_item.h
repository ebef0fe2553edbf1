// Opening an item: the one operation behind a double click, the Enter key, the Open commands,
// files dropped on a program and the groups opened at start-up.
#pragma once

#include <string_view>

#include "model/itemtable.h"
#include "vantry/vantry.h"

namespace pallaster {

// Opens item `index` of the client window's table (-1: the selected item). A group gets its
// window made or activated; a program is started, with `extra` (the names of dropped files, or
// empty) handed to the parameter completion. Every failure is reported to the user.
void OpenItem(vantry::Hwnd window, ItemTable* table, int index, std::string_view extra);

}  // namespace pallaster
