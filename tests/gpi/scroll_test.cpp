#include <gtest/gtest.h>

#include "gpi/gpi.h"

namespace {

using gpi::Rect;

// Every pel tells where it started: x in the low byte, y in the next.
gpi::Surface Numbered(int32_t w, int32_t h) {
  gpi::Surface s(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.Set({x, y}, static_cast<gpi::Color>(0x10000 | (y << 8) | x));
  return s;
}

TEST(Scroll, MovesPelsAndAnswersExactlyTheUncoveredRegion) {
  struct Case {
    const char* what;
    Rect area;
    int32_t dx, dy;
  } cases[] = {
      {"up", {2, 2, 18, 14}, 0, 3},
      {"down", {2, 2, 18, 14}, 0, -5},
      {"left and up", {0, 0, 20, 16}, -4, 2},
      {"right", {1, 1, 10, 10}, 7, 0},
      {"further than the area", {4, 4, 8, 8}, 0, 9},
  };
  for (const Case& c : cases) {
    gpi::Surface s = Numbered(20, 16);
    const gpi::Surface before = s;
    gpi::Ps ps{&s, {}, gpi::Region(s.Bounds())};
    const gpi::Region uncovered = gpi::ScrollRect(ps, c.area, c.dx, c.dy);

    gpi::Region expected(c.area);
    expected.Subtract(Intersect(c.area, c.area.Offset(c.dx, c.dy)));
    EXPECT_TRUE(uncovered == expected) << c.what;
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 20; ++x) {
        const gpi::Point p{x, y};
        const gpi::Point from{x - c.dx, y - c.dy};
        if (c.area.Contains(p) && c.area.Contains(from)) {
          ASSERT_EQ(s.At(p), before.At(from)) << c.what << " at " << x << "," << y;
        } else {
          ASSERT_EQ(s.At(p), before.At(p)) << c.what << " untouched " << x << "," << y;
        }
      }
    }
  }
}

TEST(Scroll, ObscuredSourceIsUncoveredAndObscuredPelsStay) {
  // A window whose clip misses a block covered by another window: what scrolls out from under that
  // block cannot be moved and must be repainted, and the block itself is never written.
  gpi::Surface s = Numbered(20, 20);
  const gpi::Surface before = s;
  gpi::Region visible(Rect{0, 0, 20, 20});
  visible.Subtract(Rect{5, 10, 10, 15});
  gpi::Ps ps{&s, {2, 0}, visible};  // the space starts at surface x 2
  const gpi::Region uncovered = gpi::ScrollRect(ps, {0, 0, 16, 20}, 0, 4);

  gpi::Region expected(Rect{0, 0, 16, 4});  // the strip at the bottom
  expected.Union(Rect{3, 14, 8, 19});       // below the block's image: no source pels
  expected.Subtract(Rect{3, 10, 8, 15});    // the block (space coordinates) is not ours
  EXPECT_TRUE(uncovered == expected) << uncovered.Bounds().xLeft << "," << uncovered.Bounds().yBottom;
  EXPECT_EQ(uncovered.Bounds(), (Rect{0, 0, 16, 19}));
  EXPECT_EQ(s.At({7, 12}), before.At({7, 12}));  // obscured pel unchanged
  EXPECT_EQ(s.At({4, 8}), before.At({4, 4}));    // moved
  EXPECT_EQ(s.At({19, 8}), before.At({19, 8}));  // outside the area
}

TEST(Scroll, NoMoveUncoversNothing) {
  gpi::Surface s = Numbered(8, 8);
  gpi::Ps ps{&s, {}, gpi::Region(s.Bounds())};
  EXPECT_TRUE(gpi::ScrollRect(ps, {0, 0, 8, 8}, 0, 0).Empty());
}

}  // namespace
