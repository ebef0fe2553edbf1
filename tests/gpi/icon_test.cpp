/*
 * Checks how icons are drawn, encoded and decoded, and how the screen pointer hides and shows. An
 * icon is a mask of twice its height, XOR rows from y 0 and AND rows above them, plus an optional
 * colour bitmap; y counts up from the bottom. The drawing tests compare surface pels with expected
 * colours. The format tests build file bytes in memory, some of them cut or damaged, and look at
 * the icon or null that IconFromData returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "gpi/icon.h"
#include "test_images.h"

namespace {

using gpi::Color;
using gpi::Icon;
using gpi::Rect;

// Neither black nor white, and its inverse 0xEDCBA9 differs from all three, so a wrong mask
// combination shows up as a wrong colour.
constexpr Color kBack = 0x123456;

// A 4 x 1 icon with one pel for each (AND, XOR) combination: (0,0) (0,1) (1,0) (1,1).
Icon Combinations(bool withColor) {
  Icon icon;
  // An icon of height 1 needs a mask of 2 rows: y 0 holds the XOR bits, y 1 the AND bits.
  icon.mask.Resize(4, 2, 0);
  icon.mask.Set({1, 0}, gpi::kMaskSet);  // XOR row
  icon.mask.Set({3, 0}, gpi::kMaskSet);
  icon.mask.Set({2, 1}, gpi::kMaskSet);  // AND row
  icon.mask.Set({3, 1}, gpi::kMaskSet);
  if (withColor) {
    // Only the opaque pels get a colour. Pels 2 and 3 stay 0, so the background and its inverse
    // must come from the mask.
    icon.color.Resize(4, 1, 0);
    icon.color.Set({0, 0}, 0xAA0000);
    icon.color.Set({1, 0}, 0x00BB00);
  }
  return icon;
}

TEST(Icons, AndXorAndColourTransparency) {
  struct Case {
    const char* what;
    bool color;
    std::array<Color, 4> want;
  } cases[] = {
      {"monochrome", false, {0x000000, 0xFFFFFF, kBack, kBack ^ 0xFFFFFF}},
      {"colour", true, {0xAA0000, 0x00BB00, kBack, kBack ^ 0xFFFFFF}},
  };
  for (const Case& c : cases) {
    gpi::Surface s(6, 3, kBack);
    gpi::Ps ps{&s, {}, gpi::Region(s.Bounds())};
    const Icon icon = Combinations(c.color);
    EXPECT_EQ(icon.Width(), 4);
    EXPECT_EQ(icon.MaskHeight(), 2);  // the size an icon reports: image width, mask height
    gpi::DrawIcon(ps, {1, 1}, icon);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(s.At({x + 1, 1}), c.want[static_cast<size_t>(x)]) << c.what << " pel " << x;
    EXPECT_EQ(s.At({0, 1}), kBack);
    EXPECT_EQ(s.At({1, 2}), kBack);
    EXPECT_EQ(s.At({1, 0}), kBack);
  }
}

TEST(Icons, DrawingIsClippedAndMayStartOffTheSurface) {
  gpi::Surface s(4, 4, kBack);
  // The origin (1,0) shifts both calls below: the excluded rectangle becomes the surface pel
  // (1,2), and x -2 becomes -1, so the icon's first column falls off the left edge.
  gpi::Ps ps{&s, {1, 0}, gpi::Region(s.Bounds())};
  gpi::ExcludeClip(ps, {0, 2, 1, 3});
  Icon solid;
  solid.mask.Resize(3, 6, 0);  // AND clear, XOR clear: black everywhere
  gpi::DrawIcon(ps, {-2, 1}, solid);  // surface x -1..2, y 1..4
  // Picture lists the top row first. Two of the icon's three columns remain at y 1 to 3, less the
  // excluded pel at y 2.
  EXPECT_EQ(gpi_test::Picture(s, s.Bounds(), 0),
            "##..\n"
            "#...\n"
            "##..\n"
            "....\n");
}

// Builds a repeatable pattern; h is the height of the image, not of the mask. XOR bits are set
// without regard to transparency, so (0,0) inverts while (5,0) is plainly transparent.
std::shared_ptr<Icon> Sample(int32_t w, int32_t h, bool color, gpi::Point hotspot) {
  auto icon = std::make_shared<Icon>();
  icon->mask.Resize(w, 2 * h, 0);
  icon->hotspot = hotspot;
  if (color) icon->color.Resize(w, h, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const bool transparent = (x * 7 + y * 3) % 5 == 0;
      if (transparent) icon->mask.Set({x, y + h}, gpi::kMaskSet);
      if ((x + y) % 3 == 0) icon->mask.Set({x, y}, gpi::kMaskSet);
      // Colour stays 0 under transparent pels: the block transfer test ORs this bitmap over the
      // background, and a stray colour would change it.
      if (color && !transparent) icon->color.Set({x, y}, static_cast<Color>(x * 0x10203 + y * 0x30201) & 0xFFFFFF);
    }
  }
  return icon;
}

// Sizes are compared first because std::equal reads b for as many pels as a has. A failed ASSERT
// returns from this helper only, and the calling test goes on.
void ExpectSame(const Icon& a, const Icon& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.MaskHeight(), b.MaskHeight());
  EXPECT_TRUE(std::equal(a.mask.Pixels().begin(), a.mask.Pixels().end(), b.mask.Pixels().begin()));
  ASSERT_EQ(a.HasColor(), b.HasColor());
  EXPECT_TRUE(std::equal(a.color.Pixels().begin(), a.color.Pixels().end(), b.color.Pixels().begin()));
  EXPECT_EQ(a.hotspot, b.hotspot);
}

// A drag picture composes icons off screen with block transfers: the mask's upper half (source rows
// from the icon's height up) then its lower half or the colour bitmap. The result must be what
// drawing the icon gives.
TEST(Icons, BlockTransferCompositionMatchesDrawing) {
  for (bool color : {false, true}) {
    const std::shared_ptr<Icon> icon = Sample(20, 12, color, {0, 0});
    // DrawIcon inverts where both mask bits are set, but the OR transfer below can only add bits.
    // Clearing XOR under AND, as at (0,0), leaves plain transparency, where both ways agree.
    if (color) {
      for (int32_t y = 0; y < 12; ++y)  // a colour shape has no inverting pels
        for (int32_t x = 0; x < 20; ++x)
          if (icon->mask.At({x, y + 12})) icon->mask.Set({x, y}, 0);
    }
    gpi::Surface drawn(30, 20);
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 30; ++x) drawn.Set({x, y}, static_cast<Color>(x * 0x050301 + y * 0x010507));
    gpi::Surface composed = drawn;
    gpi::Ps a{&drawn, {}, gpi::Region(drawn.Bounds())};
    gpi::DrawIcon(a, {6, 4}, *icon);
    gpi::Ps b = gpi::CreateMemoryPs();
    gpi::SelectBitmap(b, &composed);
    const Rect at{6, 4, 26, 16};
    // The AND must come first: it blackens the opaque pels and keeps the background elsewhere,
    // ready for the second transfer. In the other order it would wipe out what was just drawn.
    gpi::BitBlt(b, at, icon->mask, {0, 12}, gpi::Rop::And);
    if (color) {
      gpi::BitBlt(b, at, icon->color, {0, 0}, gpi::Rop::Or);
    } else {
      gpi::BitBlt(b, at, icon->mask, {0, 0}, gpi::Rop::Xor);
    }
    EXPECT_TRUE(std::equal(drawn.Pixels().begin(), drawn.Pixels().end(), composed.Pixels().begin())) << color;
  }
}

TEST(PointerFormat, RecordsAndArraysRoundTrip) {
  const auto big = Sample(32, 32, true, {3, 30});
  const auto small = Sample(13, 9, false, {12, 0});
  const std::vector<uint8_t> one = gpi::EncodePointerRecord(*big);
  ASSERT_GE(one.size(), 2u);
  EXPECT_EQ(std::string(one.begin(), one.begin() + 2), "CI");
  ExpectSame(*gpi::IconFromData(one), *big);

  // With the 32 x 32 icon second, finding it takes a search by size; 48 x 48 matches neither
  // element.
  const std::vector<gpi::IconPtr> both = {small, big};
  const std::vector<uint8_t> array = gpi::EncodePointerArray(both);
  ASSERT_GT(array.size(), 16u);
  EXPECT_EQ(std::string(array.begin(), array.begin() + 2), "BA");
  EXPECT_EQ(std::string(array.begin() + 14, array.begin() + 16), "CI");  // what the icon search tests
  ExpectSame(*gpi::IconFromData(array, {32, 32}), *big);    // the wanted size
  ExpectSame(*gpi::IconFromData(array, {48, 48}), *small);  // else the first
}

std::vector<uint32_t> Disc(int32_t size, Color ink) {
  std::vector<uint32_t> argb(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      // Distances between centres are doubled to stay in whole numbers. For size 32, (0,0) gives
      // -31 twice and 1922 > 1024, outside; (16,16) gives 1 twice and 2, inside.
      const int32_t dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
      if (dx * dx + dy * dy <= size * size) argb[static_cast<size_t>(y * size + x)] = 0xFF000000u | ink;
    }
  return argb;
}

TEST(Png, AlphaBecomesTheMaskAndLargeImagesAreReduced) {
  const std::vector<uint8_t> png = gpi_test::EncodePng(32, 32, Disc(32, 0x3366CC));
  ASSERT_FALSE(png.empty());
  const gpi::IconPtr icon = gpi::IconFromData(png);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 32);
  EXPECT_EQ(icon->MaskHeight(), 64);
  ASSERT_TRUE(icon->HasColor());
  gpi::Surface s(32, 32, kBack);
  gpi::Ps ps{&s, {}, gpi::Region(s.Bounds())};
  gpi::DrawIcon(ps, {0, 0}, *icon);
  EXPECT_EQ(s.At({16, 16}), 0x3366CCu);
  EXPECT_EQ(s.At({0, 0}), kBack);  // the corners are transparent
  EXPECT_EQ(s.At({31, 31}), kBack);

  // The width drops from 128 to 32, a factor of 4, so the height becomes 64 / 4 = 16. Averaging a
  // single opaque colour gives it back unchanged.
  const gpi::IconPtr reduced = gpi::IconFromData(gpi_test::EncodePng(128, 64, std::vector<uint32_t>(128 * 64, 0xFF00FF00u)));
  ASSERT_NE(reduced, nullptr);
  EXPECT_EQ(reduced->Width(), 32);
  EXPECT_EQ(reduced->Height(), 16);  // proportions kept
  EXPECT_EQ(reduced->color.At({5, 5}), 0x00FF00u);
}

TEST(Ico, BitmapWithAndMaskAndPngInside) {
  std::vector<Color> pels(16 * 16);
  std::vector<bool> transparent(16 * 16);
  // Index i runs from the top row down, while icons count y from the bottom: rows 0 to 3 become y
  // 15 to 12. Each row repeats the 16 colours that 4 bits can index.
  for (size_t i = 0; i < pels.size(); ++i) {
    pels[i] = gpi::kStandardColors[i % 16];
    transparent[i] = (i / 16) < 4;  // the top four rows
  }
  const gpi::IconPtr icon = gpi::IconFromData(gpi_test::IcoDib(16, 4, pels, transparent));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->Width(), 16);
  EXPECT_EQ(icon->Height(), 16);
  gpi::Surface s(16, 16, kBack);
  gpi::Ps ps{&s, {}, gpi::Region(s.Bounds())};
  gpi::DrawIcon(ps, {0, 0}, *icon);
  EXPECT_EQ(s.At({5, 15}), kBack);                     // top row: transparent
  EXPECT_EQ(s.At({5, 0}), gpi::kStandardColors[5]);    // bottom row, column 5: palette entry 5
  EXPECT_EQ(s.At({12, 3}), gpi::kStandardColors[12]);

  const gpi::IconPtr fromPng = gpi::IconFromData(gpi_test::IcoWithPng(gpi_test::EncodePng(32, 32, Disc(32, 0xCC0000)), 32));
  ASSERT_NE(fromPng, nullptr);
  EXPECT_EQ(fromPng->color.At({16, 16}), 0xCC0000u);
}

TEST(Ico, EveryBitmapDepth) {
  constexpr int32_t n = 8;
  // No case has more colours than its depth can index, such as 2 for 1 bit. The 32-bit case runs
  // with the alpha flag off and on, and both must give the same transparency.
  struct Case {
    uint32_t bits;
    bool alpha;
    std::vector<Color> colors;
  } cases[] = {
      {1, false, {0x000000, 0xFFFFFF}},
      {4, false, {0xAA0000, 0x00AA00, 0x0000AA, 0x555555, 0x123456}},
      {8, false, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203}},
      {24, false, {0x123456, 0x654321, 0xABCDEF, 0xFEDCBA}},
      {32, false, {0x123456, 0x654321, 0xABCDEF}},
      {32, true, {0x123456, 0x654321, 0xABCDEF}},
  };
  for (const Case& c : cases) {
    std::vector<Color> pels(n * n);
    std::vector<bool> transparent(n * n);
    for (size_t i = 0; i < pels.size(); ++i) {
      // The i / n term shifts the pattern from row to row. Two colours make a checkerboard, so an
      // upside-down image or reversed bits show up.
      pels[i] = c.colors[(i * 7 + i / n) % c.colors.size()];
      transparent[i] = (i % n) == (i / n);  // the diagonal from the top-left
    }
    const gpi::IconPtr icon = gpi::IconFromData(gpi_test::IcoDib(n, c.bits, pels, transparent, c.alpha));
    ASSERT_NE(icon, nullptr) << c.bits;
    for (int32_t row = 0; row < n; ++row)
      for (int32_t x = 0; x < n; ++x) {
        const size_t i = static_cast<size_t>(row * n + x);
        // Row 0 is the top, which is y = 7 in the icon; its AND bit lies n rows higher, at y = 15.
        const gpi::Point p{x, n - 1 - row};
        EXPECT_EQ(icon->mask.At({p.x, p.y + n}) != 0, transparent[i]) << c.bits << " at " << x << "," << row;
        if (!transparent[i]) {
          EXPECT_EQ(icon->color.At(p), pels[i]) << c.bits << " at " << x << "," << row;
        }
      }
  }
}

// Every file the readers accept, for the damage tests below.
std::vector<std::pair<std::string, std::vector<uint8_t>>> GoodFiles() {
  const std::vector<Color> pels(16 * 16, 0x00AAAA);
  const std::vector<bool> transparent(16 * 16, false);
  const std::vector<gpi::IconPtr> array = {Sample(16, 16, false, {1, 1}), Sample(32, 32, true, {0, 0})};
  const std::vector<uint8_t> png = gpi_test::EncodePng(20, 20, Disc(20, 0x00AA00));
  // A file added here must need its last byte, since TruncatedFilesGiveNoIcon expects null from
  // each shorter prefix.
  return {
      {"pointer record", gpi::EncodePointerRecord(*Sample(32, 32, true, {5, 5}))},
      {"pointer array", gpi::EncodePointerArray(array)},
      {"png", png},
      {"ico bitmap", gpi_test::IcoDib(16, 4, pels, transparent)},
      {"ico png", gpi_test::IcoWithPng(png, 20)},
  };
}

TEST(IconFiles, TruncatedFilesGiveNoIcon) {
  for (const auto& [what, data] : GoodFiles()) {
    // The whole file has to decode first, or the nulls below would prove nothing.
    ASSERT_NE(gpi::IconFromData(data), nullptr) << what;
    for (size_t n = 0; n < data.size(); ++n) {
      // Each cut is copied to a buffer of its own size so that the sanitizers see any overread.
      const std::vector<uint8_t> cut(data.begin(), data.begin() + static_cast<ptrdiff_t>(n));
      EXPECT_EQ(gpi::IconFromData(cut), nullptr) << what << " cut to " << n << " bytes";
    }
  }
}

TEST(IconFiles, DamagedFilesNeverCrash) {
  std::mt19937 random(7);
  for (const auto& [what, data] : GoodFiles()) {
    for (int round = 0; round < 300; ++round) {
      std::vector<uint8_t> bad = data;
      const int flips = 1 + round % 4;
      // Damage falls in the first 64 + round bytes, or anywhere in a shorter file, which favours
      // the headers. The XOR value is 1 to 255, not 0, so each step changes its byte.
      for (int i = 0; i < flips; ++i) bad[random() % std::min<size_t>(bad.size(), 64 + round)] ^= static_cast<uint8_t>(1 + random() % 255);
      const gpi::IconPtr icon = gpi::IconFromData(bad);
      // A damaged file may still decode, for instance when only a pel changed; then its mask must
      // still split into two equal halves.
      if (icon) {
        EXPECT_GT(icon->Width(), 0) << what;
        EXPECT_LE(icon->Width(), 256) << what;
        EXPECT_EQ(icon->MaskHeight() % 2, 0) << what;
      }
    }
  }
}

// Stores the low 16 bits of v, low byte first; at + 1 must lie inside d.
void Set16(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  d[at] = static_cast<uint8_t>(v);
  d[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Set32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  Set16(d, at, v & 0xFFFF);
  Set16(d, at + 2, v >> 16);
}

TEST(IconFiles, MalformedHeadersGiveNoIcon) {
  const std::vector<uint8_t> record = gpi::EncodePointerRecord(*Sample(8, 8, false, {0, 0}));
  const std::vector<gpi::IconPtr> two = {Sample(8, 8, false, {0, 0}), Sample(8, 8, false, {0, 0})};
  const std::vector<uint8_t> array = gpi::EncodePointerArray(two);
  // With two colours, some pel has palette index 1 or more whichever colour comes first, so
  // cutting the palette to one entry leaves a pel without a colour.
  std::vector<Color> twoColors(16 * 16, 0x00AAAA);
  twoColors[0] = 0xAA0000;
  const std::vector<uint8_t> ico = gpi_test::IcoDib(16, 4, twoColors, std::vector<bool>(16 * 16, false));
  // Each case breaks one field by its byte offset. In the ico cases 22 is the 6-byte directory
  // header plus one 16-byte entry, where the bitmap header starts. Hotspot x 8 is the first
  // outside an 8-wide icon, 0xFFFFFFF0 would wrap if added to an offset in 32 bits, and 0xFFFFFFE0
  // is -32 as a signed height.
  struct Case {
    const char* what;
    const std::vector<uint8_t>& base;
    void (*damage)(std::vector<uint8_t>&);
  } cases[] = {
      {"record: zero width", record, [](std::vector<uint8_t>& d) { Set16(d, 10, 0); }},
      {"record: 300 wide", record, [](std::vector<uint8_t>& d) { Set16(d, 10, 300); }},
      {"record: hotspot outside", record, [](std::vector<uint8_t>& d) { Set16(d, 6, 8); }},
      {"record: size too small", record, [](std::vector<uint8_t>& d) { Set32(d, 2, 16); }},
      {"record: size past the end", record, [](std::vector<uint8_t>& d) { Set32(d, 2, 0xFFFFFFF0u); }},
      {"record: unknown flags", record, [](std::vector<uint8_t>& d) { d[14] = 0x80; }},
      {"array: no elements", array, [](std::vector<uint8_t>& d) { Set16(d, 6, 0); }},
      {"array: more elements than bytes", array, [](std::vector<uint8_t>& d) { Set16(d, 6, 3); }},
      {"array: size past the end", array, [](std::vector<uint8_t>& d) { Set32(d, 2, static_cast<uint32_t>(d.size() + 1)); }},
      {"array: element is not CI", array, [](std::vector<uint8_t>& d) { d[14] = 'X'; }},
      {"ico: image outside the file", ico, [](std::vector<uint8_t>& d) { Set32(d, 18, 0x7FFFFFFF); }},
      {"ico: many entries", ico, [](std::vector<uint8_t>& d) { Set16(d, 4, 0xFFFF); }},
      {"ico: three bits per pel", ico, [](std::vector<uint8_t>& d) { Set16(d, 22 + 14, 3); }},
      {"ico: negative height", ico, [](std::vector<uint8_t>& d) { Set32(d, 22 + 8, 0xFFFFFFE0u); }},
      {"ico: odd height", ico, [](std::vector<uint8_t>& d) { Set32(d, 22 + 8, 31); }},
      {"ico: enormous width", ico, [](std::vector<uint8_t>& d) { Set32(d, 22 + 4, 0x10000); }},
      {"ico: compressed", ico, [](std::vector<uint8_t>& d) { Set32(d, 22 + 16, 1); }},
      {"ico: pel past a short palette", ico, [](std::vector<uint8_t>& d) { Set32(d, 22 + 32, 1); }},
      {"ico: wrong type", ico, [](std::vector<uint8_t>& d) { Set16(d, 2, 3); }},
      {"unknown format", record, [](std::vector<uint8_t>& d) { d[0] = 'Z'; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> d = c.base;
    c.damage(d);
    EXPECT_EQ(gpi::IconFromData(d), nullptr) << c.what;
  }
  EXPECT_EQ(gpi::IconFromData({}), nullptr);
}

TEST(Pointers, SystemShapesAndTheScreenPointer) {
  for (gpi::SystemPointer p : {gpi::SystemPointer::Arrow, gpi::SystemPointer::Wait, gpi::SystemPointer::NoDrop,
                               gpi::SystemPointer::Move}) {
    const gpi::IconPtr icon = gpi::SystemPointerIcon(p);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), gpi::kIconSize.cx);
    EXPECT_EQ(icon->Height(), gpi::kIconSize.cy);
    EXPECT_TRUE(Rect({0, 0, icon->Width(), icon->Height()}).Contains(icon->hotspot));
    EXPECT_EQ(gpi::SystemPointerIcon(p), icon);  // made once
  }
  gpi::Surface screen(64, 64, kBack);
  gpi::ScreenPointer pointer;
  pointer.SetShape(gpi::SystemPointerIcon(gpi::SystemPointer::Arrow));
  pointer.SetPosition({20, 40});
  // Hides are counted: two hides and one show leave one outstanding, so DrawOver must leave the
  // screen alone.
  pointer.Show(false);
  pointer.Show(false);
  pointer.Show(true);
  EXPECT_FALSE(pointer.Visible());
  pointer.DrawOver(screen);
  EXPECT_EQ(screen.At({20, 40}), kBack);
  pointer.Show(true);
  pointer.Show(true);  // more shows than hides do not bank visibility
  EXPECT_EQ(pointer.HideLevel(), 0);
  ASSERT_TRUE(pointer.Visible());
  pointer.DrawOver(screen);
  EXPECT_EQ(screen.At({20, 40}), 0u);  // the arrow's tip, black, at the hotspot
  // Position less hotspot gives the lower left corner, (20,40) - (0,31) = (20,9); adding 32 gives
  // the exclusive right and top, 52 and 41.
  EXPECT_EQ(pointer.Bounds(), (Rect{20, 9, 52, 41}));
  pointer.Show(false);
  EXPECT_TRUE(pointer.Bounds().Empty());
}

}  // namespace
