#include <gtest/gtest.h>

#include "gpi/bitmap.h"

namespace {

using gpi::Rect;
using gpi::Rop;

TEST(BitBlt, RasterOperationsCombineSourceAndDestination) {
  constexpr gpi::Color s = 0xF0CC3A, d = 0xAA55C3;
  struct Case {
    Rop rop;
    gpi::Color want;
  } cases[] = {
      {Rop::Copy, s},
      {Rop::And, s & d},
      {Rop::Xor, s ^ d},
      {Rop::DestAndNotSrc, d & ~s & 0xFFFFFF},
      {Rop::Or, s | d},
      {Rop::Zero, 0},
      {Rop::One, 0xFFFFFF},
      {Rop::Invert, ~d & 0xFFFFFF},
      {Rop::NotSrc, ~s & 0xFFFFFF},
      {static_cast<Rop>(0x99), ~(s ^ d) & 0xFFFFFF},  // a code without a named value
  };
  for (const Case& c : cases) {
    gpi::Bitmap src(4, 4, s);
    gpi::Surface screen(4, 4, d);
    gpi::Ps ps{&screen, {}, gpi::Region(screen.Bounds())};
    gpi::BitBlt(ps, {0, 0, 4, 4}, src, {0, 0}, c.rop);
    EXPECT_EQ(screen.At({1, 2}), c.want) << std::hex << static_cast<int>(c.rop);
  }
}

TEST(BitBlt, SourceOffsetsClipAndMemorySpaces) {
  // A bitmap whose pels name their place; copy its upper-right quarter into a memory space.
  auto source = gpi::CreateBitmap({8, 8});
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) source->Set({x, y}, static_cast<gpi::Color>((y << 8) | x));
  gpi::Ps sourcePs = gpi::CreateMemoryPs();
  EXPECT_EQ(gpi::SelectBitmap(sourcePs, source.get()), nullptr);

  gpi::Bitmap target(6, 6, 0xFFFFFF);
  gpi::Ps mem = gpi::CreateMemoryPs();
  gpi::BitBlt(mem, {0, 0, 4, 4}, sourcePs, {4, 4}, Rop::Copy);  // nothing selected: nothing happens
  EXPECT_EQ(gpi::SelectBitmap(mem, &target), nullptr);
  gpi::ExcludeClip(mem, {1, 1, 2, 2});
  gpi::BitBlt(mem, {0, 0, 4, 4}, sourcePs, {4, 4}, Rop::Copy);
  EXPECT_EQ(target.At({0, 0}), 0x0404u);
  EXPECT_EQ(target.At({3, 2}), 0x0607u);
  EXPECT_EQ(target.At({1, 1}), 0xFFFFFFu);  // excluded
  EXPECT_EQ(target.At({4, 4}), 0xFFFFFFu);  // outside the target rectangle
  // Source pels outside the bitmap are not transferred.
  gpi::BitBlt(mem, {0, 0, 6, 6}, sourcePs, {5, 5}, Rop::Copy);
  EXPECT_EQ(target.At({2, 2}), 0x0707u);
  EXPECT_EQ(target.At({3, 3}), 0x0707u);    // from the first transfer
  EXPECT_EQ(target.At({4, 4}), 0xFFFFFFu);  // its source pel lies outside the bitmap
  EXPECT_EQ(gpi::SelectBitmap(mem, nullptr), &target);
}

TEST(BitBlt, OverlappingTransferWithinOneSurface) {
  gpi::Surface s(10, 1);
  for (int32_t x = 0; x < 10; ++x) s.Set({x, 0}, static_cast<gpi::Color>(x));
  gpi::Ps ps{&s, {}, gpi::Region(s.Bounds())};
  gpi::BitBlt(ps, {2, 0, 9, 1}, ps, {0, 0}, Rop::Xor);  // reads 0..6 before any of them changes
  for (int32_t x = 2; x < 9; ++x) EXPECT_EQ(s.At({x, 0}), static_cast<gpi::Color>(x ^ (x - 2))) << x;
  EXPECT_EQ(s.At({9, 0}), 9u);
}

}  // namespace
