// The graphics layer of the Vantry window system: geometry, clip regions, the pixel surfaces that
// windows paint into, and presentation spaces that draw on them.
//
// Coordinates are Vantry's: the origin is the lower-left corner and y grows upward. Rectangles are
// half-open: a rectangle includes xLeft and yBottom and excludes xRight and yTop.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <pixman.h>

namespace gpi {

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int32_t cx = 0;
  int32_t cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int32_t xLeft = 0;
  int32_t yBottom = 0;
  int32_t xRight = 0;
  int32_t yTop = 0;
  friend bool operator==(const Rect&, const Rect&) = default;

  int32_t Width() const { return xRight - xLeft; }
  int32_t Height() const { return yTop - yBottom; }
  bool Empty() const { return xRight <= xLeft || yTop <= yBottom; }
  bool Contains(Point p) const { return p.x >= xLeft && p.x < xRight && p.y >= yBottom && p.y < yTop; }
  Rect Offset(int32_t dx, int32_t dy) const { return {xLeft + dx, yBottom + dy, xRight + dx, yTop + dy}; }
};

// Intersection; empty rectangles come back as all zeros.
Rect Intersect(const Rect& a, const Rect& b);
// Smallest rectangle holding both; an empty operand is ignored.
Rect Union(const Rect& a, const Rect& b);

// 0x00RRGGBB.
using Color = uint32_t;

// A set of pixels made of rectangles (pixman's region code does the algebra).
class Region {
 public:
  Region();
  explicit Region(const Rect& r);
  Region(const Region& other);
  Region(Region&& other) noexcept;
  Region& operator=(const Region& other);
  Region& operator=(Region&& other) noexcept;
  ~Region();

  bool Empty() const;
  Rect Bounds() const;  // all zeros when empty
  bool Contains(Point p) const;
  std::vector<Rect> Rects() const;

  void Clear();
  void Union(const Region& other);
  void Union(const Rect& r);
  void Intersect(const Region& other);
  void Intersect(const Rect& r);
  void Subtract(const Region& other);
  void Subtract(const Rect& r);
  void Translate(int32_t dx, int32_t dy);
  bool operator==(const Region& other) const;

  pixman_region32_t* Native() { return &region_; }
  const pixman_region32_t* Native() const { return &region_; }

 private:
  pixman_region32_t region_;
};

// 32-bit pixels (0x00RRGGBB). Stored top row first, as image files and X servers want them; the
// accessors take Vantry coordinates.
class Surface {
 public:
  Surface() = default;
  Surface(int32_t width, int32_t height, Color fill = 0);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  void Resize(int32_t width, int32_t height, Color fill = 0);

  Color At(Point p) const;  // 0 outside
  void Set(Point p, Color c);
  // The row that holds Vantry line y (top row first in memory).
  uint32_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(height_ - 1 - y) * width_; }
  const uint32_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(height_ - 1 - y) * width_; }
  std::span<const uint32_t> Pixels() const { return pixels_; }
  std::span<uint32_t> Pixels() { return pixels_; }

  // Fills r, clipped to the surface.
  void Fill(const Rect& r, Color c);

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
};

// A presentation space: where drawing goes (a surface), where its origin lies on that surface, and
// the clip region (in surface coordinates) outside which nothing is drawn.
struct Ps {
  Surface* surface = nullptr;
  Point origin;   // surface position of the space's (0, 0)
  Region clip;    // surface coordinates
};

// Fills r (space coordinates) within the clip.
void FillRect(Ps& ps, const Rect& r, Color c);

}  // namespace gpi
