#include "x11_icon.h"

#include <algorithm>

namespace host::x11 {

std::vector<uint32_t> NetWmIcon(const gpi::Icon& icon) {
  const int32_t w = icon.Width(), h = icon.Height();
  if (w <= 0 || h <= 0) return {};
  std::vector<uint32_t> out;
  out.reserve(2 + static_cast<size_t>(w) * static_cast<size_t>(h));
  out.push_back(static_cast<uint32_t>(w));
  out.push_back(static_cast<uint32_t>(h));
  // Whole rows, not a bounds-checked look-up per pel: the frame's icon goes out before its window
  // is first shown. A colour bitmap smaller than the mask gives black where it has no pels.
  const gpi::Bitmap& color = icon.color;
  for (int32_t y = h - 1; y >= 0; --y) {  // icon rows count up from the bottom
    const uint32_t* andRow = icon.mask.Row(y + h);
    const uint32_t* xorRow = icon.mask.Row(y);
    const uint32_t* colorRow = icon.HasColor() && y < color.Height() ? color.Row(y) : nullptr;
    const int32_t colorWidth = colorRow ? std::min(color.Width(), w) : 0;
    for (int32_t x = 0; x < w; ++x) {
      const bool andBit = andRow[x] != 0;
      const bool xorBit = xorRow[x] != 0;
      uint32_t pel = 0;  // transparent
      if (!andBit) {
        const uint32_t rgb = icon.HasColor() ? (x < colorWidth ? colorRow[x] : 0u) : (xorBit ? 0xFFFFFFu : 0u);
        pel = 0xFF000000u | (rgb & 0xFFFFFFu);
      } else if (xorBit) {
        pel = 0xFF000000u;
      }
      out.push_back(pel);
    }
  }
  return out;
}

}  // namespace host::x11
