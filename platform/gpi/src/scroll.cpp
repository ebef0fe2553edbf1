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

  if (!moved.Empty() && (dx != 0 || dy != 0)) {
    // Source and destination overlap on one surface; take the source pels aside first so that no
    // pel is read after it has been overwritten.
    const Rect to = moved.Bounds();
    const Rect from = to.Offset(-dx, -dy);
    const auto w = static_cast<size_t>(from.Width());
    std::vector<uint32_t> saved(w * static_cast<size_t>(from.Height()));
    for (int32_t y = from.yBottom; y < from.yTop; ++y)
      std::memcpy(saved.data() + static_cast<size_t>(y - from.yBottom) * w, s.Row(y) + from.xLeft, w * 4);
    for (const Rect& part : moved.Rects()) {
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
