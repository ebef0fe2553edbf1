#include <gtest/gtest.h>

#include <memory>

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

// A host's memory that the screen paints into: the surface draws there, keeps it while it uses
// it, and lets go at a resize; a copy of the surface is memory of its own.
TEST(Surface, PaintsIntoLentMemoryAndHoldsItWhileItUsesIt) {
  auto lent = std::make_shared<uint32_t[]>(6 * 3);
  std::weak_ptr<uint32_t[]> watch = lent;
  uint32_t* const pels = lent.get();
  gpi::Surface s;
  s.Resize(6, 3, std::move(lent));
  ASSERT_EQ(s.Pixels().data(), pels);
  s.Fill({1, 0, 3, 1}, 0x00ff00);  // the bottom row, last in memory
  EXPECT_EQ(pels[2 * 6 + 1], 0x00ff00u);
  EXPECT_FALSE(watch.expired());

  gpi::Surface copy = s;
  EXPECT_NE(copy.Pixels().data(), pels);
  EXPECT_EQ(copy.At({2, 0}), 0x00ff00u);
  gpi::Surface moved = std::move(s);
  EXPECT_EQ(moved.Pixels().data(), pels);
  EXPECT_FALSE(watch.expired());

  moved.Resize(4, 4);  // memory of its own again, zero-filled
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(moved.At({2, 0}), 0u);
  moved.Resize(5, 2, nullptr);  // no memory given: its own
  EXPECT_EQ(moved.Width(), 5);
  EXPECT_EQ(moved.At({4, 1}), 0u);
}

}  // namespace
