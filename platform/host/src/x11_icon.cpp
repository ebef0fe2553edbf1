#include "x11_icon.h"

namespace host::x11 {

std::vector<uint32_t> NetWmIcon(const gpi::Icon& icon) {
  const int32_t w = icon.Width(), h = icon.Height();
  if (w <= 0 || h <= 0) return {};
  std::vector<uint32_t> out;
  out.reserve(2 + static_cast<size_t>(w) * static_cast<size_t>(h));
  out.push_back(static_cast<uint32_t>(w));
  out.push_back(static_cast<uint32_t>(h));
  for (int32_t y = h - 1; y >= 0; --y) {  // icon rows count up from the bottom
    for (int32_t x = 0; x < w; ++x) {
      const bool andBit = icon.mask.At({x, y + h}) != 0;
      const bool xorBit = icon.mask.At({x, y}) != 0;
      uint32_t pel = 0;  // transparent
      if (!andBit) pel = 0xFF000000u | ((icon.HasColor() ? icon.color.At({x, y}) : (xorBit ? 0xFFFFFFu : 0u)) & 0xFFFFFFu);
      else if (xorBit) pel = 0xFF000000u;
      out.push_back(pel);
    }
  }
  return out;
}

}  // namespace host::x11
