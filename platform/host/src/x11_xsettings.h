// XSETTINGS: the desktop's published settings, of which the icon theme is read.
#pragma once

#include <xcb/xcb.h>

#include <string>
#include <string_view>

#include "xcb_util.h"

namespace host::x11 {

// Reads Net/IconThemeName from the XSETTINGS manager of the screen, when one runs, and hands it to
// the icon-theme lookup (xdg::SetXSettingsTheme).
// The manager's selection, named after the screen's number, and the settings' property.
std::string XSettingsSelection(xcb_connection_t* c, const xcb_screen_t* screen);
inline constexpr std::string_view kXSettingsProperty = "_XSETTINGS_SETTINGS";
void ReadXSettingsTheme(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen);

}  // namespace host::x11
