/*
 * Overlap and bounding box of two rectangles, with empty results given as the zero Rect.
 */
#include "gpi/gpi.h"

#include <algorithm>

namespace gpi {

Rect Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
         std::min(a.yTop, b.yTop)};
  // Rects that lie apart give crossed edges, such as left 10 and right 5.
  return r.Empty() ? Rect{} : r;
}

Rect Union(const Rect& a, const Rect& b) {
  // An empty operand must not count, or its corners would stretch the box.
  if (a.Empty()) return b.Empty() ? Rect{} : b;
  if (b.Empty()) return a;
  return {std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom), std::max(a.xRight, b.xRight),
          std::max(a.yTop, b.yTop)};
}

}  // namespace gpi
