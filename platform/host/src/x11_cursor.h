// The Vantry pointer as an X cursor.
#pragma once

#include <xcb/xcb.h>

#include "gpi/icon.h"

namespace host::x11 {

// A cursor showing the icon scaled by a whole number, with the icon's hotspot (converted to X's top
// left origin). X cursors have two colours: shown pels darker than mid-grey are black, the rest
// white; pels the icon leaves transparent are transparent. A null icon gives an invisible cursor.
xcb_cursor_t MakeCursor(xcb_connection_t* c, xcb_window_t root, const gpi::Icon* icon, int scale);

}  // namespace host::x11
