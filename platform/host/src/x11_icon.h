// A window system icon as the window manager's window icon (_NET_WM_ICON).
#pragma once

#include <cstdint>
#include <vector>

#include "gpi/icon.h"

namespace host::x11 {

// The property's cardinals: width, height, then the pels as 0xAARRGGBB, rows top first. Where the
// icon shows the screen through, the pel is transparent; an inverting pel shows black.
std::vector<uint32_t> NetWmIcon(const gpi::Icon& icon);

}  // namespace host::x11
