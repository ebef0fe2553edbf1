// The icon theme an XSETTINGS manager (a GNOME or Xfce session's settings daemon) publishes, handed
// to the icon-theme lookup once the X11 host has its connection.
#include "x11_xsettings.h"

#include <string>

#include "xcb_util.h"
#include "xdg/xdg.h"

namespace host::x11 {

std::string XSettingsSelection(xcb_connection_t* c, const xcb_screen_t* screen) {
  int screenNumber = 0;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem && it.data->root != screen->root; xcb_screen_next(&it))
    ++screenNumber;
  return "_XSETTINGS_S" + std::to_string(screenNumber);
}

void ReadXSettingsTheme(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen) {
  const std::string selectionName = XSettingsSelection(c, screen);
  const auto names = atoms.Get<2>({selectionName, kXSettingsProperty});
  const xcb_atom_t selection = names[0], settings = names[1];
  if (!selection || !settings) return;
  XPtr<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
  if (!owner || owner->owner == XCB_NONE) return;
  // At most 64 KB: the settings of a desktop are a few hundred bytes.
  XPtr<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, owner->owner, settings, settings, 0, 16384), nullptr));
  if (!r || r->format != 8) return;
  const auto* data = static_cast<const uint8_t*>(xcb_get_property_value(r.get()));
  const auto length = static_cast<size_t>(xcb_get_property_value_length(r.get()));
  xdg::SetXSettingsTheme(xdg::XSettingsIconTheme(std::span<const uint8_t>(data, length)));
}

}  // namespace host::x11
