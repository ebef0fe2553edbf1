#include <gtest/gtest.h>

#include "gpi/cursor.h"
#include "test_images.h"

namespace {

using gpi::Rect;

TEST(TextCursor, HalftoneFrameShowsByInvertingAndHidesWithoutTrace) {
  gpi::Surface s(12, 8, 0);
  const gpi::Surface before = s;
  gpi::Ps ps{&s, {1, 1}, gpi::Region(s.Bounds())};
  {
    gpi::TextCursor cursor(ps, {0, 0, 8, 5}, gpi::CursorStyle::HalftoneFrame, {0, 0, 100, 100});
    EXPECT_EQ(cursor.HideLevel(), 1);
    EXPECT_FALSE(cursor.OnSurface());
    cursor.Show();
    // Every other pel of the frame, in the pattern fixed to the surface; the inside untouched.
    int inverted = 0;
    for (int32_t y = 1; y < 6; ++y)
      for (int32_t x = 1; x < 9; ++x) {
        const bool frame = x == 1 || x == 8 || y == 1 || y == 5;
        const bool lit = s.At({x, y}) == 0xFFFFFFu;
        EXPECT_EQ(lit, frame && (x + y) % 2 == 0) << x << "," << y << "\n" << gpi_test::Picture(s, s.Bounds(), 0xFFFFFF);
        inverted += lit;
      }
    EXPECT_EQ(inverted, 11);
    EXPECT_EQ(s.At({0, 0}), 0u);
    cursor.Hide();
    EXPECT_TRUE(std::equal(s.Pixels().begin(), s.Pixels().end(), before.Pixels().begin()));
    cursor.Show();
    EXPECT_TRUE(cursor.OnSurface());
  }
  // Destroying a shown cursor erases it.
  EXPECT_TRUE(std::equal(s.Pixels().begin(), s.Pixels().end(), before.Pixels().begin()));
}

TEST(TextCursor, HideLevelsBlinkAndClip) {
  gpi::Surface s(10, 4, 0);
  gpi::Ps ps{&s, {}, gpi::Region(s.Bounds())};
  gpi::TextCursor cursor(ps, {2, 0, 6, 4}, gpi::CursorStyle::Solid, {0, 0, 4, 4});
  cursor.Show();
  EXPECT_EQ(gpi_test::Picture(s, {0, 0, 10, 1}, 0xFFFFFF), "..##......\n");  // clipped at x 4
  cursor.Hide();
  cursor.Hide();
  EXPECT_EQ(cursor.HideLevel(), 2);
  cursor.Show();
  EXPECT_FALSE(cursor.OnSurface());  // still hidden once
  cursor.Show();
  EXPECT_TRUE(cursor.OnSurface());
  cursor.Show();  // shown already: the level stays 0
  EXPECT_EQ(cursor.HideLevel(), 0);
  cursor.Blink();
  EXPECT_EQ(s.At({2, 0}), 0u);
  cursor.Blink();
  EXPECT_EQ(s.At({2, 0}), 0xFFFFFFu);
  cursor.Hide();
  cursor.Blink();  // hidden cursors do not blink
  EXPECT_EQ(s.At({2, 0}), 0u);
}

}  // namespace
