#include <algorithm>

#include "gpi/gpi.h"

namespace gpi {

Surface::Surface(int32_t width, int32_t height, Color fill) { Resize(width, height, fill); }

void Surface::Resize(int32_t width, int32_t height, Color fill) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill);
}

Color Surface::At(Point p) const { return Bounds().Contains(p) ? Row(p.y)[p.x] : 0; }

void Surface::Set(Point p, Color c) {
  if (Bounds().Contains(p)) Row(p.y)[p.x] = c;
}

void Surface::Fill(const Rect& r, Color c) {
  Rect f = Intersect(r, Bounds());
  for (int32_t y = f.yBottom; y < f.yTop; ++y) std::fill(Row(y) + f.xLeft, Row(y) + f.xRight, c);
}

}  // namespace gpi
