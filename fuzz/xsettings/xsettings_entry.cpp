// The XSETTINGS manager's settings property, as the X11 host reads it for the icon theme: any
// bytes give a theme name taken from inside them, or none.
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "xdg/xdg.h"

namespace fuzz {

bool XSettings(std::span<const uint8_t> data) {
  const std::string theme = xdg::XSettingsIconTheme(data);
  const std::string_view all(reinterpret_cast<const char*>(data.data()), data.size());
  Require(theme.empty() || all.find(theme) != std::string_view::npos, "the theme is a text of the property");
  return !theme.empty();
}

}  // namespace fuzz
