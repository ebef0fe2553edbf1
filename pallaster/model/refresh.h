// ItemRefresh: rebuilds one window's ItemTable from the program list, keeping the icons, open
// group windows, rectangles and order of the items that are still there.
#pragma once

#include <cstdint>
#include <span>

#include "common/state.h"
#include "model/itemtable.h"
#include "vantry/vantry.h"

namespace pallaster {

// window: the frame, or 0 to use the window open for group `handle` (found in the group list).
// Answers the width one Name-view row needs, 0 when nothing was done.
int32_t ItemRefresh(vantry::Hwnd window, uint32_t handle, int initialFill, int retryIcons);
// The same without measuring every title for the width (a tenth of a large group's start-up):
// false when nothing was done. NameRowWidth then answers what ItemRefresh would have, for a
// caller that turns out to need it.
bool RefreshItems(vantry::Hwnd window, uint32_t handle, int initialFill, int retryIcons);
// The width one Name-view row needs for the table's widest title, measured in the desktop's font
// (each entry keeps its title's width until the title changes).
int32_t NameRowWidth(ItemTable& table);

// The title of the group the new-group dialog has just created; the refresh opens its window.
char* PendingGroupName();  // 61 bytes

// Changes the running Pallaster's icon finder (null: none).
void SetIconFinder(IconFinder finder);

}  // namespace pallaster
