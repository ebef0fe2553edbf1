/*
 * Makes bitmaps, attaches them to a Ps and copies rectangles of pels between surfaces under a
 * raster code. Both BitBlt forms give Transfer a source origin in surface coordinates. Transfer
 * cuts the target down to pels that can be both read and written, then runs Row over what is left.
 * Row has direct loops for some codes and leaves the others to Combine.
 */
#include <cstring>
#include <vector>

#include "gpi/bitmap.h"

namespace gpi {

std::shared_ptr<Bitmap> CreateBitmap(Size size, Color fill) {
  return std::make_shared<Bitmap>(size.cx, size.cy, fill);
}

Ps CreateMemoryPs() { return Ps{}; }

// The base clip is dropped along with the old origin and clip; otherwise a later SetClip would
// still be limited to the previous surface's area.
Bitmap* SelectBitmap(Ps& ps, Bitmap* bitmap) {
  Bitmap* previous = ps.surface;
  ps.surface = bitmap;
  ps.origin = {};
  ps.clip = bitmap ? Region(bitmap->Bounds()) : Region();
  ps.baseClip.reset();
  return previous;
}

namespace {

// Any raster code, bit-parallel: for each of the four (S, D) combinations, the code's bit says
// whether the result bit is set.
uint32_t Combine(uint8_t rop, uint32_t s, uint32_t d) {
  // Code 0x66 has bits 0x40 and 0x20 set, which gives (s & ~d) | (~s & d), that is s ^ d. The low
  // four bits are not looked at.
  uint32_t out = 0;
  if (rop & 0x80) out |= s & d;
  if (rop & 0x40) out |= s & ~d;
  if (rop & 0x20) out |= ~s & d;
  if (rop & 0x10) out |= ~s & ~d;
  return out & 0xFFFFFFu;
}

void Row(Rop rop, uint32_t* d, const uint32_t* s, size_t n) {
  switch (rop) {
    case Rop::Copy: std::memmove(d, s, n * 4); break;
    case Rop::And: for (size_t i = 0; i < n; ++i) d[i] &= s[i]; break;
    case Rop::Xor: for (size_t i = 0; i < n; ++i) d[i] ^= s[i]; break;
    case Rop::Or: for (size_t i = 0; i < n; ++i) d[i] |= s[i]; break;
    case Rop::DestAndNotSrc: for (size_t i = 0; i < n; ++i) d[i] &= ~s[i] & 0xFFFFFFu; break;
    case Rop::Dest: break;
    default:
      for (size_t i = 0; i < n; ++i) d[i] = Combine(static_cast<uint8_t>(rop), s[i], d[i]);
      break;
  }
}

void Transfer(Ps& dst, const Rect& dstRect, const Surface& src, Point srcSurfaceOrigin, Rop rop) {
  if (!dst.surface || dstRect.Empty()) return;
  Surface& d = *dst.surface;
  const Rect target = dstRect.Offset(dst.origin.x, dst.origin.y);
  // Source pel = target pel + shift.
  const int32_t sx = srcSurfaceOrigin.x - target.xLeft;
  const int32_t sy = srcSurfaceOrigin.y - target.yBottom;
  Region area(target);
  area.Intersect(dst.clip);
  area.Intersect(d.Bounds());
  // The source's bounds in target coordinates: with sx = -7, a source 8 pels wide limits the
  // target to columns 7 up to 15, so no row is read outside the source.
  area.Intersect(src.Bounds().Offset(-sx, -sy));
  if (area.Empty()) return;

  const Surface* from = &src;
  Surface aside;
  Point fromShift{sx, sy};
  if (&src == &d) {
    // Overlapping rows of one surface: read from a copy of the source part.
    const Rect need = area.Bounds().Offset(sx, sy);
    aside.Resize(need.Width(), need.Height());
    for (int32_t y = need.yBottom; y < need.yTop; ++y)
      std::memcpy(aside.Row(y - need.yBottom), src.Row(y) + need.xLeft, static_cast<size_t>(need.Width()) * 4);
    from = &aside;
    // The copy begins at need's lower left corner, so that corner is taken off the shift.
    fromShift = {sx - need.xLeft, sy - need.yBottom};
  }
  for (const Rect& part : area.Rects()) {
    for (int32_t y = part.yBottom; y < part.yTop; ++y)
      Row(rop, d.Row(y) + part.xLeft, from->Row(y + fromShift.y) + part.xLeft + fromShift.x,
          static_cast<size_t>(part.Width()));
  }
}

}  // namespace

void BitBlt(Ps& dst, const Rect& dstRect, const Ps& src, Point srcOrigin, Rop rop) {
  if (!src.surface) return;
  Transfer(dst, dstRect, *src.surface, {srcOrigin.x + src.origin.x, srcOrigin.y + src.origin.y}, rop);
}

void BitBlt(Ps& dst, const Rect& dstRect, const Surface& src, Point srcOrigin, Rop rop) {
  Transfer(dst, dstRect, src, srcOrigin, rop);
}

}  // namespace gpi
