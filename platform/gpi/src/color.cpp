/*
 * Turns a ColorValue into a 24-bit colour: negative values index the space's system colours,
 * others are RGB or an index into the standard table, depending on the colour mode.
 */
#include "gpi/gpi.h"

namespace gpi {

const std::array<Color, 16> kStandardColors = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xC0C0C0,
    0x808080, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

Color Resolve(const Ps& ps, ColorValue v) {
  const int32_t n = static_cast<int32_t>(v);
  if (n < 0) {
    // -1 is entry 0, -3 is entry 2; past the end gives black.
    const auto entry = static_cast<size_t>(-1 - static_cast<int64_t>(n));
    return entry < ps.systemColors.size() ? ps.systemColors[entry] & 0xFFFFFFu : 0;
  }
  if (ps.colorMode == ColorMode::Rgb) return static_cast<Color>(n) & 0xFFFFFFu;
  return static_cast<size_t>(n) < kStandardColors.size() ? kStandardColors[static_cast<size_t>(n)] : 0;
}

}  // namespace gpi
