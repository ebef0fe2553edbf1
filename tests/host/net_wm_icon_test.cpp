// The frame's icon as the window manager's _NET_WM_ICON: rows top first, the screen showing
// through as transparent pels, inverting pels as black, the colour bitmap where the AND mask is
// clear (black where a colour bitmap smaller than the mask has no pel).
// The cases were checked against the per-pel look-up this replaced.
#include "x11_icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace host_test {
namespace {

using gpi::Bitmap;
using gpi::Icon;

constexpr uint32_t kClear = 0, kSet = gpi::kMaskSet;

// A 3 x 2 icon from its AND and XOR rows and its colour rows, each top first as on the screen.
Icon Make(const uint32_t (&andTop)[2][3], const uint32_t (&xorTop)[2][3], int colorWidth,
          const std::vector<std::vector<uint32_t>>& colorTop) {
  Icon icon;
  icon.mask = Bitmap(3, 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      icon.mask.Set({x, 1 - y + 2}, andTop[y][x]);  // rows count up from the bottom
      icon.mask.Set({x, 1 - y}, xorTop[y][x]);
    }
  if (colorWidth > 0) {
    const int h = static_cast<int>(colorTop.size());
    icon.color = Bitmap(colorWidth, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < colorWidth; ++x) icon.color.Set({x, h - 1 - y}, colorTop[static_cast<size_t>(y)][static_cast<size_t>(x)]);
  }
  return icon;
}

TEST(NetWmIconTest, PelsComeRowsTopFirstWithTransparencyAndInversion) {
  const uint32_t andTop[2][3] = {{kClear, kSet, kSet}, {kClear, kClear, kSet}};
  const uint32_t xorTop[2][3] = {{kSet, kClear, kSet}, {kClear, kSet, kClear}};
  struct Case {
    const char* name;
    int colorWidth;
    std::vector<std::vector<uint32_t>> color;
    std::vector<uint32_t> want;  // after width and height
  } cases[] = {
      {"monochrome: the XOR image's white and black", 0, {},
       {0xFFFFFFFF, 0, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0}},
      {"colour", 3, {{0x112233, 0, 0}, {0x445566, 0x778899, 0}},
       {0xFF112233, 0, 0xFF000000, 0xFF445566, 0xFF778899, 0}},
      // Bitmaps count rows up from the bottom: a smaller one covers the icon's lower left corner.
      {"colour narrower and lower than the mask", 1, {{0x0A0B0C}},
       {0xFF000000, 0, 0xFF000000, 0xFF0A0B0C, 0xFF000000, 0}},
  };
  for (const Case& c : cases) {
    const Icon icon = Make(andTop, xorTop, c.colorWidth, c.color);
    std::vector<uint32_t> want{3, 2};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(host::x11::NetWmIcon(icon), want) << c.name;
  }
  EXPECT_TRUE(host::x11::NetWmIcon(Icon{}).empty());
}

}  // namespace
}  // namespace host_test
