// The work area: the part of the screen that no panel of the user's desktop covers. The host names
// it per monitor; without a word from it the whole screen is free.
#include <algorithm>

#include "engine.h"

namespace vantry {
namespace detail {

Rect WorkAreaLocked(const Point* near) {
  const Window* desk = W(kDesktop);
  const Rect whole{0, 0, desk->cx, desk->cy};
  Rect first;
  for (const Rect& r : E().workAreas) {
    const Rect cut = gpi::Intersect(r, whole);
    if (cut.Empty()) continue;
    if (!near || r.Contains(*near)) return cut;
    if (first.Empty()) first = cut;
  }
  return first.Empty() ? whole : first;
}

}  // namespace detail

using namespace detail;

void SetWorkAreas(std::span<const Rect> areas) {
  if (!Running()) return;
  std::lock_guard lk(E().mu);
  E().workAreas.assign(areas.begin(), areas.end());
}

Rect QueryWorkArea() {
  if (!Running()) return {};
  std::lock_guard lk(E().mu);
  return WorkAreaLocked(nullptr);
}

Rect QueryWorkAreaAt(Point p) {
  if (!Running()) return {};
  std::lock_guard lk(E().mu);
  return WorkAreaLocked(&p);
}

}  // namespace vantry
