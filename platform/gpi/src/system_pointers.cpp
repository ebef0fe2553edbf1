// The built-in pointer shapes, drawn as pel art: '#' black, '.' white, ' ' transparent. Each is a
// 32 x 32 monochrome pointer; the art sits in its top-left corner.
#include <array>
#include <mutex>
#include <string_view>

#include "gpi/icon.h"

namespace gpi {

namespace {

// The hotspot is the tip, column 0 of row 0.
constexpr std::array<std::string_view, 21> kArrow = {
    "##",
    "#.#",
    "#..#",
    "#...#",
    "#....#",
    "#.....#",
    "#......#",
    "#.......#",
    "#........#",
    "#.........#",
    "#..........#",
    "#...........#",
    "#......######",
    "#...#..#",
    "#..# #..#",
    "#.#  #..#",
    "##    #..#",
    "#     #..#",
    "       #..#",
    "       #..#",
    "        ##",
};

// The hotspot, column 8 of row 11, lies inside the narrow waist.
constexpr std::array<std::string_view, 22> kWait = {
    "################",
    "#..............#",
    "################",
    " #............#",
    " #............#",
    " #..########..#",
    "  #..######..#",
    "   #..####..#",
    "    #..##..#",
    "     #....#",
    "      #..#",
    "      #..#",
    "     #....#",
    "    #......#",
    "   #...##...#",
    "  #...####...#",
    " #...######...#",
    " #..########..#",
    " #............#",
    "################",
    "#..............#",
    "################",
};

// The hotspot, column 10 of row 9, is where the two shafts cross.
constexpr std::array<std::string_view, 21> kMove = {
    "          #",
    "         #.#",
    "        #...#",
    "       #.....#",
    "      #########",
    "    #    #.#    #",
    "   ##    #.#    ##",
    "  #.#    #.#    #.#",
    " #..######.######..#",
    "#...................#",
    " #..######.######..#",
    "  #.#    #.#    #.#",
    "   ##    #.#    ##",
    "    #    #.#    #",
    "      #########",
    "       #.....#",
    "        #...#",
    "         #.#",
    "          #",
    "",
    "",
};

// Builds a mask-only icon from the art. Each pel has an AND bit in the upper half of the mask and
// an XOR bit in the lower: 1 and 0 keep the screen, 0 and 0 give black, 0 and 1 give white. The
// art may have at most s rows, because row s would give y = -1 and its AND bit would land in the
// XOR half.
IconPtr FromArt(std::span<const std::string_view> art, Point hotspotFromTopLeft) {
  auto icon = std::make_shared<Icon>();
  const int32_t s = kIconSize.cx;
  icon->mask.Resize(s, 2 * s, 0);
  icon->mask.Fill({0, s, s, 2 * s}, kMaskSet);  // all transparent
  for (size_t row = 0; row < art.size(); ++row) {
    // Art rows count from the top, bitmap rows from the bottom.
    const int32_t y = s - 1 - static_cast<int32_t>(row);
    for (size_t col = 0; col < art[row].size(); ++col) {
      const auto x = static_cast<int32_t>(col);
      const char c = art[row][col];
      if (c == ' ') continue;
      // Clearing the AND bit alone makes the pel black.
      icon->mask.Set({x, y + s}, 0);
      if (c == '.') icon->mask.Set({x, y}, kMaskSet);
    }
  }
  // The hotspot is flipped like the rows: with s = 32, row 11 becomes y = 20.
  icon->hotspot = {hotspotFromTopLeft.x, s - 1 - hotspotFromTopLeft.y};
  return icon;
}

// A ring with a bar across it, made by distance from the centre.
IconPtr NoDrop() {
  auto icon = std::make_shared<Icon>();
  const int32_t s = kIconSize.cx;
  icon->mask.Resize(s, 2 * s, 0);
  icon->mask.Fill({0, s, s, 2 * s}, kMaskSet);
  constexpr int32_t c = 11;  // centre, from the top-left
  // 23 rows and columns reach 11 pels either way from the centre, just enough for the outer
  // outline at d2 = 121.
  for (int32_t row = 0; row <= 2 * c; ++row) {
    for (int32_t x = 0; x <= 2 * c; ++x) {
      const int32_t dx = x - c, dy = row - c;
      const int32_t d2 = dx * dx + dy * dy;
      // Distances are compared squared, which keeps to integers: the ring runs from radius 7 to
      // 10.
      const bool ring = d2 >= 49 && d2 <= 100;
      const bool bar = d2 < 49 && (dx - dy) * (dx - dy) <= 8;  // the diagonal from top-left
      // The outline has three parts: outside the ring, inside the ring, and along both sides of
      // the bar, where dx and dy differ by 3 or 4. Pels that match none of the tests stay
      // transparent, such as dx = 5, dy = 0.
      const bool edge = (d2 > 100 && d2 <= 121) || (d2 >= 36 && d2 < 49 && !bar) ||
                        (d2 < 36 && (dx - dy) * (dx - dy) > 8 && (dx - dy) * (dx - dy) <= 18);
      const int32_t y = s - 1 - row;
      if (ring || bar) {
        icon->mask.Set({x, y + s}, 0);  // black
      } else if (edge) {
        icon->mask.Set({x, y + s}, 0);
        icon->mask.Set({x, y}, kMaskSet);  // white outline
      }
    }
  }
  icon->hotspot = {c, s - 1 - c};
  return icon;
}

}  // namespace

// The shapes are drawn on the first call, and call_once makes other threads wait until they are
// ready. Later calls hand out the same shared icons.
IconPtr SystemPointerIcon(SystemPointer which) {
  static std::once_flag once;
  static std::array<IconPtr, 4> shapes;
  std::call_once(once, [] {
    // The order must follow the values of SystemPointer, which index this array directly and must
    // stay below 4.
    shapes[0] = FromArt(kArrow, {0, 0});
    shapes[1] = FromArt(kWait, {8, 11});
    shapes[2] = NoDrop();
    shapes[3] = FromArt(kMove, {10, 9});
  });
  return shapes[static_cast<size_t>(which)];
}

}  // namespace gpi
