// The order of programs within a group. The program list offers no operation for it, so the
// group's stored order record is rewritten directly, between the service's lock and unlock.
#pragma once

#include <cstdint>

#include "model/itemtable.h"
#include "vantry/vantry.h"

namespace pallaster {

// Moves program `handle` of the client window's group from index `from` to just before the item
// at index `to` (the table's count: to the end; -1: no valid place). keepSelection 1: the move is
// within this window, which is refreshed here and keeps its selection on the same program;
// keepSelection 0: the program has just been added at the end (from is the count) and the
// service's change notice refreshes the window later. Non-zero when the order was rewritten.
int MoveItem(vantry::Hwnd client, ItemTable* table, uint32_t handle, int from, int to, int keepSelection);

}  // namespace pallaster
