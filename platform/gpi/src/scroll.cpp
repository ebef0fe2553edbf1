#include <algorithm>
#include <cstring>

#include "gpi/gpi.h"

namespace gpi {

Region ScrollRect(Ps& ps, const Rect& area, int32_t dx, int32_t dy) {
  if (!ps.surface) return {};
  Surface& s = *ps.surface;
  Region visible(area.Offset(ps.origin.x, ps.origin.y));
  visible.Intersect(ps.clip);
  visible.Intersect(s.Bounds());

  Region moved = visible;
  moved.Translate(dx, dy);
  moved.Intersect(visible);

  const std::vector<Rect> parts = moved.Rects();
  if (parts.size() == 1 && (dx != 0 || dy != 0)) {
    // One rectangle: move the rows in place, in the order that reads each row before it is
    // overwritten (memmove takes care of the overlap within a row).
    const Rect& to = parts.front();
    const auto n = static_cast<size_t>(to.Width()) * 4;
    if (dy > 0) {
      for (int32_t y = to.yTop - 1; y >= to.yBottom; --y) std::memmove(s.Row(y) + to.xLeft, s.Row(y - dy) + to.xLeft - dx, n);
    } else {
      for (int32_t y = to.yBottom; y < to.yTop; ++y) std::memmove(s.Row(y) + to.xLeft, s.Row(y - dy) + to.xLeft - dx, n);
    }
  } else if (!parts.empty() && (dx != 0 || dy != 0)) {
    // Several rectangles: take the source pels aside first so that no pel is read after another
    // rectangle has overwritten it.
    const Rect to = moved.Bounds();
    const Rect from = to.Offset(-dx, -dy);
    const auto w = static_cast<size_t>(from.Width());
    std::vector<uint32_t> saved(w * static_cast<size_t>(from.Height()));
    for (int32_t y = from.yBottom; y < from.yTop; ++y)
      std::memcpy(saved.data() + static_cast<size_t>(y - from.yBottom) * w, s.Row(y) + from.xLeft, w * 4);
    for (const Rect& part : parts) {
      for (int32_t y = part.yBottom; y < part.yTop; ++y) {
        const uint32_t* src = saved.data() + static_cast<size_t>(y - to.yBottom) * w + (part.xLeft - to.xLeft);
        std::memcpy(s.Row(y) + part.xLeft, src, static_cast<size_t>(part.Width()) * 4);
      }
    }
  }

  Region uncovered = visible;
  uncovered.Subtract(moved);
  uncovered.Translate(-ps.origin.x, -ps.origin.y);
  return uncovered;
}

}  // namespace gpi
