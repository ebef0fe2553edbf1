/*
 * Wraps a pixman region, a set of pels held as rectangles, in a value type with set operations on
 * regions and on single rectangles. Each constructor initialises region_ before anything else uses
 * it and the destructor releases it. The operations change the region in place, with region_ as
 * both source and destination. Empty rectangles are handled before pixman sees them.
 */
#include "gpi/gpi.h"

namespace gpi {

namespace {
// Rectangles have y growing upwards, so the smaller yBottom goes into y1. Both types leave out the
// right and upper edge, so no coordinate needs adjusting.
pixman_box32_t Box(const Rect& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }
}  // namespace

Region::Region() { pixman_region32_init(&region_); }

Region::Region(const Rect& r) {
  // The sides are cast to unsigned below, where a negative one would turn into a huge extent.
  if (r.Empty()) {
    pixman_region32_init(&region_);
  } else {
    pixman_region32_init_rect(&region_, r.xLeft, r.yBottom, static_cast<unsigned>(r.Width()),
                              static_cast<unsigned>(r.Height()));
  }
}

// pixman's copy releases what the destination held, so the destination must be initialised first.
Region::Region(const Region& other) {
  pixman_region32_init(&region_);
  pixman_region32_copy(&region_, &other.region_);
}

// Moving copies as well, which leaves the source with its contents and still owning its own
// storage.
Region::Region(Region&& other) noexcept : Region() { pixman_region32_copy(&region_, &other.region_); }

Region& Region::operator=(const Region& other) {
  if (this != &other) pixman_region32_copy(&region_, &other.region_);
  return *this;
}

Region& Region::operator=(Region&& other) noexcept {
  if (this != &other) pixman_region32_copy(&region_, &other.region_);
  return *this;
}

Region::~Region() { pixman_region32_fini(&region_); }

bool Region::Empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region_)); }

// The smallest rectangle around the whole region; it may cover pels that Contains denies.
Rect Region::Bounds() const {
  if (Empty()) return {};
  const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&region_));
  return {b->x1, b->y1, b->x2, b->y2};
}

bool Region::Contains(Point p) const {
  return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&region_), p.x, p.y, nullptr);
}

// The rectangles do not overlap, so a caller that draws through each of them touches no pel twice.
// They are copied out because pixman's array belongs to the region and may go when it changes.
std::vector<Rect> Region::Rects() const {
  int n = 0;
  const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&region_), &n);
  std::vector<Rect> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.push_back({b[i].x1, b[i].y1, b[i].x2, b[i].y2});
  return out;
}

void Region::Clear() { pixman_region32_clear(&region_); }

void Region::Union(const Region& other) { pixman_region32_union(&region_, &region_, &other.region_); }

void Region::Union(const Rect& r) {
  if (r.Empty()) return;
  pixman_region32_union_rect(&region_, &region_, r.xLeft, r.yBottom, static_cast<unsigned>(r.Width()),
                             static_cast<unsigned>(r.Height()));
}

void Region::Intersect(const Region& other) { pixman_region32_intersect(&region_, &region_, &other.region_); }

// Nothing overlaps an empty rectangle, so the result is empty, whereas Union and Subtract leave
// the region as it was.
void Region::Intersect(const Rect& r) {
  if (r.Empty()) {
    Clear();
    return;
  }
  pixman_region32_intersect_rect(&region_, &region_, r.xLeft, r.yBottom, static_cast<unsigned>(r.Width()),
                                 static_cast<unsigned>(r.Height()));
}

void Region::Subtract(const Region& other) { pixman_region32_subtract(&region_, &region_, &other.region_); }

void Region::Subtract(const Rect& r) {
  if (r.Empty()) return;
  pixman_box32_t box = Box(r);
  // The rectangle is wrapped in a temporary region for the subtraction, which has to be released
  // again.
  pixman_region32_t tmp;
  pixman_region32_init_rects(&tmp, &box, 1);
  pixman_region32_subtract(&region_, &region_, &tmp);
  pixman_region32_fini(&tmp);
}

void Region::Translate(int32_t dx, int32_t dy) { pixman_region32_translate(&region_, dx, dy); }

bool Region::operator==(const Region& other) const {
  return pixman_region32_equal(const_cast<pixman_region32_t*>(&region_),
                               const_cast<pixman_region32_t*>(&other.region_));
}

}  // namespace gpi
