// Bitmaps in the screen's format, memory presentation spaces, and block transfers with raster
// operations between spaces, surfaces and bitmaps.
#pragma once

#include <cstdint>
#include <memory>

#include "gpi/gpi.h"

namespace gpi {

// Raster operations combine source S and destination D bit by bit; the value is the usual truth
// table code (S = 0xCC, D = 0xAA), so any code without a pattern term works.
enum class Rop : uint8_t {
  Zero = 0x00,
  DestAndNotSrc = 0x22,
  NotSrc = 0x33,
  Invert = 0x55,  // NOT D
  Xor = 0x66,
  And = 0x88,
  Dest = 0xAA,
  Copy = 0xCC,
  Or = 0xEE,
  One = 0xFF,
};

// A bitmap is a surface that is not a screen: same 32-bit pels, same coordinates.
using Bitmap = Surface;

// A bitmap compatible with the screen; negative sizes give an empty one.
std::shared_ptr<Bitmap> CreateBitmap(Size size, Color fill = 0);

// A presentation space of a memory device: draws nowhere until a bitmap is selected into it.
Ps CreateMemoryPs();
// Makes the bitmap (or none) the space's surface, with the origin at its lower-left corner and the
// whole bitmap as clip. Answers the bitmap that was selected before.
Bitmap* SelectBitmap(Ps& ps, Bitmap* bitmap);

// Combines the source pels starting at srcOrigin (source space coordinates) into dstRect (target
// space coordinates) with the raster operation. Only the target's clip limits the transfer; pels
// outside the source surface are not transferred. Source and target may be the same surface and
// overlap.
void BitBlt(Ps& dst, const Rect& dstRect, const Ps& src, Point srcOrigin, Rop rop);
void BitBlt(Ps& dst, const Rect& dstRect, const Surface& src, Point srcOrigin, Rop rop);

}  // namespace gpi
