/*
 * Draws small shapes on in-memory surfaces and compares pels, to check colour lookup, clipping,
 * borders and inversion. A test makes a space over its surface, sets mode, origin or clip on it,
 * draws, then reads the surface directly or as a text picture. Rectangles given to drawing calls
 * are relative to the space's origin, while reads use surface coordinates. Right and top edges are
 * exclusive, and a picture's first row is the highest y.
 */
#include <gtest/gtest.h>

#include "gpi/gpi.h"
#include "test_images.h"

namespace {

using gpi::Color;
using gpi::Rect;

// The space keeps a pointer to the surface, so the surface must outlive it. The clip covers the
// whole surface whatever the origin is.
gpi::Ps SpaceOn(gpi::Surface& s, gpi::Point origin = {}) {
  gpi::Ps ps{&s, origin, gpi::Region(s.Bounds())};
  return ps;
}

TEST(Colors, ModesAndSystemColours) {
  gpi::Surface s(4, 4);
  gpi::Ps ps = SpaceOn(s);
  const std::array<Color, 3> system = {0x112233, 0x445566, 0x778899};
  ps.systemColors = system;
  struct Case {
    gpi::ColorMode mode;
    gpi::ColorValue value;
    Color pel;
  } cases[] = {
      {gpi::ColorMode::Index, gpi::ColorIndex(1), gpi::kStandardColors[1]},
      {gpi::ColorMode::Index, gpi::ColorIndex(15), 0xFFFFFF},
      {gpi::ColorMode::Index, gpi::ColorIndex(99), 0},  // unknown index: black, no fault
      {gpi::ColorMode::Index, gpi::SystemColor(2), 0x778899},
      {gpi::ColorMode::Rgb, gpi::RgbValue(0x123456), 0x123456},
      {gpi::ColorMode::Rgb, gpi::SystemColor(0), 0x112233},
      {gpi::ColorMode::Rgb, gpi::SystemColor(7), 0},  // not in the table
  };
  // A system colour goes through the table in either mode; other values are read as an index or as
  // a colour, depending on the mode set here.
  for (const Case& c : cases) {
    ps.colorMode = c.mode;
    gpi::FillRect(ps, {0, 0, 4, 4}, c.value);
    EXPECT_EQ(s.At({2, 2}), c.pel) << static_cast<int>(c.value);
  }
}

TEST(Colors, SystemColourChangesShowAtTheNextDrawing) {
  gpi::Surface s(2, 2);
  gpi::Ps ps = SpaceOn(s);
  std::array<Color, 1> system = {0x0000FF};
  ps.systemColors = system;
  gpi::FillRect(ps, {0, 0, 2, 2}, gpi::SystemColor(0));
  EXPECT_EQ(s.At({0, 0}), 0x0000FFu);
  // The space was given the array before this write, so it must look the colour up when drawing
  // and not keep a copy.
  system[0] = 0x00FF00;
  gpi::FillRect(ps, {0, 0, 2, 2}, gpi::SystemColor(0));
  EXPECT_EQ(s.At({0, 0}), 0x00FF00u);
}

TEST(Fill, ClipWithExcludedRectanglesAndOrigin) {
  gpi::Surface s(10, 6, 0);
  gpi::Ps ps = SpaceOn(s, {2, 1});
  gpi::ExcludeClip(ps, {1, 1, 3, 2});  // surface (3..5, 2)
  gpi::ExcludeClip(ps, {5, 0, 6, 5});  // surface column 7
  gpi::FillRect(ps, {0, 0, 7, 3}, gpi::RgbValue(0xFF0000));  // colour index mode: 0xFF0000 is no index
  ps.colorMode = gpi::ColorMode::Rgb;
  // Fills surface x 2 to 8 and y 1 to 3, less column 7 and the pels 3 and 4 of row 2.
  gpi::FillRect(ps, {0, 0, 7, 3}, gpi::RgbValue(0xFF0000));
  EXPECT_EQ(gpi_test::Picture(s, s.Bounds(), 0xFF0000),
            "..........\n"
            "..........\n"
            "..#####.#.\n"
            "..#..##.#.\n"
            "..#####.#.\n"
            "..........\n");
  // Back to the space's own clip: the excluded pels can be drawn again.
  gpi::ResetClip(ps);
  gpi::FillRect(ps, {0, 0, 7, 3}, gpi::RgbValue(0xFF0000));
  EXPECT_EQ(s.At({4, 2}), 0xFF0000u);
  EXPECT_EQ(s.At({7, 2}), 0xFF0000u);
}

TEST(Fill, SetClipNeverWidensTheSpacesOwnClip) {
  gpi::Surface s(8, 4, 0);
  gpi::Ps ps{&s, {}, gpi::Region(Rect{0, 0, 4, 4})};  // a window's visible part
  gpi::SetClip(ps, gpi::Region(Rect{2, 0, 8, 4}));
  gpi::FillRect(ps, s.Bounds(), Color{0xFFFFFF});
  EXPECT_EQ(gpi_test::Picture(s, {0, 0, 8, 1}, 0xFFFFFF), "..##....\n");
  // Cut with the earlier 2 to 8 this would be empty; cut with the space's own 0 to 4 alone it
  // leaves column 0.
  gpi::SetClip(ps, gpi::Region(Rect{0, 0, 1, 4}));  // replaces the narrowing before
  gpi::FillRect(ps, s.Bounds(), Color{0x00FF00});
  EXPECT_EQ(gpi_test::Picture(s, {0, 0, 8, 1}, 0x00FF00), "#.......\n");
}

TEST(Border, WidthAndHeightAndThickFrames) {
  gpi::Surface s(7, 6, 0);
  gpi::Ps ps = SpaceOn(s);
  ps.colorMode = gpi::ColorMode::Rgb;
  gpi::DrawBorder(ps, {1, 1, 6, 5}, 2, 1, gpi::RgbValue(0xFFFFFF));
  EXPECT_EQ(gpi_test::Picture(s, s.Bounds(), 0xFFFFFF),
            ".......\n"
            ".#####.\n"
            ".##.##.\n"
            ".##.##.\n"
            ".#####.\n"
            ".......\n");
  s.Fill(s.Bounds(), 0);
  // A border thicker than the rectangle fills it and stops at its edges.
  gpi::DrawBorder(ps, {0, 0, 3, 3}, 5, 5, gpi::RgbValue(0xFFFFFF));
  EXPECT_EQ(gpi_test::Picture(s, {0, 0, 4, 4}, 0xFFFFFF), "....\n###.\n###.\n###.\n");
}

// A pattern that no two inversions could fake.
void Stripes(gpi::Surface& s) {
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) s.Set({x, y}, static_cast<Color>((x * 37 + y * 101) & 0xFFFFFF));
}

TEST(Invert, RectAndRubberBandTwiceRestoreTheScreen) {
  gpi::Surface s(40, 30);
  Stripes(s);
  const gpi::Surface before = s;
  gpi::Ps ps = SpaceOn(s, {3, 2});
  gpi::ExcludeClip(ps, {10, 10, 14, 14});
  struct Case {
    const char* what;
    Rect r;
    int32_t w, h;
    bool shows;
  } cases[] = {
      {"thin band", {2, 3, 30, 20}, 1, 1, true},
      {"thick band", {0, 0, 20, 12}, 3, 2, true},
      {"band wholly off the surface", {-5, -5, 50, 50}, 2, 2, false},
      {"band wider than itself", {5, 5, 9, 8}, 4, 4, true},
  };
  // The last case is 4 by 3 with sides 4 wide: inverted one after the other, the two sides would
  // cover the same pels and cancel out. The band off the surface spans x -2 to 52 once the origin
  // is added, so its sides miss columns 0 to 39.
  for (const Case& c : cases) {
    gpi::InvertBorder(ps, c.r, c.w, c.h);
    bool changed = false;
    for (size_t i = 0; i < s.Pixels().size(); ++i) changed |= s.Pixels()[i] != before.Pixels()[i];
    EXPECT_EQ(changed, c.shows) << c.what;
    gpi::InvertBorder(ps, c.r, c.w, c.h);
    EXPECT_TRUE(std::equal(s.Pixels().begin(), s.Pixels().end(), before.Pixels().begin())) << c.what;
  }
  gpi::InvertRect(ps, {0, 0, 25, 25});
  EXPECT_EQ(s.At({5, 5}), before.At({5, 5}) ^ 0xFFFFFFu);
  EXPECT_EQ(s.At({14, 14}), before.At({14, 14}));  // excluded
  gpi::InvertRect(ps, {0, 0, 25, 25});
  EXPECT_TRUE(std::equal(s.Pixels().begin(), s.Pixels().end(), before.Pixels().begin()));
}

TEST(Invert, BorderInvertsEachPelOnce) {
  gpi::Surface s(6, 5, 0);
  gpi::Ps ps = SpaceOn(s);
  // The surface starts black, so a corner inverted once for the side and again for the top or
  // bottom would show as a hole.
  gpi::InvertBorder(ps, {0, 0, 6, 5}, 2, 2);
  EXPECT_EQ(gpi_test::Picture(s, s.Bounds(), 0xFFFFFF),
            "######\n"
            "######\n"
            "##..##\n"
            "######\n"
            "######\n");
}

}  // namespace
