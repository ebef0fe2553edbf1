// The XSETTINGS manager's settings property, read for the icon theme the desktop publishes.
#include "xdg/xdg.h"

namespace xdg {

// Walks the records of an XSETTINGS property and returns the value of the string setting
// Net/IconThemeName, or an empty string when it is absent or the data is cut short. The first byte
// chooses the byte order of the numbers, and each record is checked against the bytes left before
// the cursor moves past it.
std::string XSettingsIconTheme(std::span<const uint8_t> data) {
  if (data.size() < 12 || data[0] > 1) return "";
  const bool msbFirst = data[0] == 1;
  auto u32 = [&](size_t at) -> uint32_t {
    const uint8_t* p = data.data() + at;
    return msbFirst ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                    : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
  };
  auto u16 = [&](size_t at) -> uint32_t {
    const uint8_t* p = data.data() + at;
    return msbFirst ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
  };
  // Rounds up to a multiple of four: 5 gives 8, and 8 stays 8.
  auto padded = [](size_t n) { return (n + 3) & ~size_t{3}; };
  const uint32_t count = u32(8);
  size_t at = 12;
  for (uint32_t i = 0; i < count; ++i) {
    // The cursor never passes the end, so this unsigned subtraction cannot wrap.
    if (data.size() - at < 4) return "";
    const uint8_t type = data[at];
    const size_t nameLength = u16(at + 2);
    at += 4;
    if (data.size() - at < padded(nameLength) + 4) return "";
    const std::string_view name(reinterpret_cast<const char*>(data.data() + at), nameLength);
    at += padded(nameLength) + 4;  // the name and the serial of its last change
    switch (type) {
      case 0:  // integer
        if (data.size() - at < 4) return "";
        at += 4;
        break;
      case 1: {  // string
        if (data.size() - at < 4) return "";
        const size_t length = u32(at);
        at += 4;
        if (data.size() - at < length) return "";
        // Returned before the padding is checked, so a match needs only its own bytes to be
        // present.
        if (name == "Net/IconThemeName") return std::string(reinterpret_cast<const char*>(data.data() + at), length);
        if (data.size() - at < padded(length)) return "";
        at += padded(length);
        break;
      }
      case 2:  // colour: four 16-bit channels
        if (data.size() - at < 8) return "";
        at += 8;
        break;
      // The size of an unknown type is not known, so the next record cannot be found.
      default:
        return "";
    }
  }
  return "";
}

}  // namespace xdg
