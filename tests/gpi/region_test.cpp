#include <gtest/gtest.h>

#include "gpi/gpi.h"

namespace {

TEST(Region, AlgebraAndBounds) {
  gpi::Region r(gpi::Rect{0, 0, 10, 10});
  r.Subtract(gpi::Rect{2, 2, 4, 4});
  EXPECT_FALSE(r.Contains({3, 3}));
  EXPECT_TRUE(r.Contains({1, 1}));
  EXPECT_EQ(r.Bounds(), (gpi::Rect{0, 0, 10, 10}));
  r.Intersect(gpi::Rect{5, 5, 20, 20});
  EXPECT_EQ(r.Bounds(), (gpi::Rect{5, 5, 10, 10}));
  r.Translate(1, -5);
  EXPECT_EQ(r.Bounds(), (gpi::Rect{6, 0, 11, 5}));
  r.Intersect(gpi::Rect{});
  EXPECT_TRUE(r.Empty());
}

TEST(Surface, FillIsClippedAndUsesVantryCoordinates) {
  gpi::Surface s(8, 4, 0);
  gpi::Ps ps{&s, {1, 1}, gpi::Region(gpi::Rect{0, 0, 8, 4})};
  ps.clip.Subtract(gpi::Rect{2, 1, 3, 2});
  gpi::FillRect(ps, {0, 0, 3, 1}, 0xff0000);  // surface x 1..3, y 1
  EXPECT_EQ(s.At({1, 1}), 0xff0000u);
  EXPECT_EQ(s.At({2, 1}), 0u);  // excluded
  EXPECT_EQ(s.At({3, 1}), 0xff0000u);
  EXPECT_EQ(s.At({0, 0}), 0u);
  // Vantry's y = 0 is the bottom row: the last row in memory.
  s.Set({0, 0}, 0x123456);
  EXPECT_EQ(s.Pixels()[3 * 8], 0x123456u);
}

}  // namespace
