// XSETTINGS: the desktop's published settings, of which the icon theme is read.
#pragma once

#include <xcb/xcb.h>

namespace host::x11 {

// Reads Net/IconThemeName from the XSETTINGS manager of the screen, when one runs, and hands it to
// the icon-theme lookup (xdg::SetXSettingsTheme).
void ReadXSettingsTheme(xcb_connection_t* c, const xcb_screen_t* screen);

}  // namespace host::x11
