// The graphics layer of the Vantry window system: geometry, clip regions, the pixel surfaces that
// windows paint into, and presentation spaces that draw on them.
//
// This header holds the space and its fills, frames, inversion, clipping and scrolling. The rest
// sits beside it: gpi/bitmap.h (bitmaps, memory spaces, block transfers), gpi/font.h (fonts and
// their metrics), gpi/text.h (measuring, word breaking, drawing text), gpi/icon.h (pointers and
// icons, their files, the system pointers, the screen's pointer) and gpi/cursor.h (the text cursor).
//
// Coordinates are Vantry's: the origin is the lower-left corner and y grows upward. Rectangles are
// half-open: a rectangle includes xLeft and yBottom and excludes xRight and yTop.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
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
  Surface(const Surface& other);
  Surface& operator=(const Surface& other);
  Surface(Surface&& other) noexcept { *this = std::move(other); }
  Surface& operator=(Surface&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    return *this;
  }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  void Resize(int32_t width, int32_t height, Color fill = 0);
  // The pels in memory someone else provides (width x height, zero-filled, rows from the top), such
  // as a host's shared segment that it sends from directly: held for as long as the surface uses
  // them. Without memory (nullptr), the surface's own, as Resize gives.
  void Resize(int32_t width, int32_t height, std::shared_ptr<uint32_t[]> pels);

  Color At(Point p) const;  // 0 outside
  void Set(Point p, Color c);
  // The row that holds Vantry line y (top row first in memory).
  uint32_t* Row(int32_t y) { return pixels_.get() + static_cast<size_t>(height_ - 1 - y) * width_; }
  const uint32_t* Row(int32_t y) const { return pixels_.get() + static_cast<size_t>(height_ - 1 - y) * width_; }
  std::span<const uint32_t> Pixels() const { return {pixels_.get(), Count()}; }
  std::span<uint32_t> Pixels() { return {pixels_.get(), Count()}; }

  // Fills r, clipped to the surface.
  void Fill(const Rect& r, Color c);

 private:
  struct Free {
    std::shared_ptr<uint32_t[]> lent;  // memory someone else provides; empty: ours, from calloc
    void operator()(uint32_t* p);
  };
  size_t Count() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

  int32_t width_ = 0;
  int32_t height_ = 0;
  // Zeroed memory from calloc: a large surface comes as untouched zero pages, so only the parts
  // that are painted cost a page fault (a screen is painted before it is shown anyway).
  std::unique_ptr<uint32_t[], Free> pixels_;
};

// How a presentation space reads the colour values it is given.
enum class ColorMode : uint8_t {
  Index,  // non-negative values index the standard colours
  Rgb,    // non-negative values are 0x00RRGGBB
};

// A colour as a program names it. Negative values are system colours in both modes: -1 - n is
// entry n of the space's system-colour table. Distinct from Color so that a raw pixel and a
// mode-dependent value cannot be confused.
enum class ColorValue : int32_t {};
constexpr ColorValue SystemColor(int32_t n) { return ColorValue(-1 - n); }
constexpr ColorValue ColorIndex(int32_t i) { return ColorValue(i); }
constexpr ColorValue RgbValue(Color c) { return ColorValue(static_cast<int32_t>(c & 0xFFFFFFu)); }

// The standard colours of index mode, in index order: black, blue, green, cyan, red, magenta,
// brown, pale grey, dark grey, light blue, light green, light cyan, light red, light magenta,
// yellow, white.
extern const std::array<Color, 16> kStandardColors;

class Font;  // gpi/font.h

// A font the space knows by a local identifier (gpi/font.h creates them).
struct LogicalFont {
  int32_t id = 0;
  std::shared_ptr<const Font> font;
};

// A presentation space: where drawing goes (a surface), where its origin lies on that surface, and
// the clip region (in surface coordinates) outside which nothing is drawn; plus the drawing state
// that text and colour operations read.
struct Ps {
  Surface* surface = nullptr;
  Point origin;   // surface position of the space's (0, 0)
  Region clip;    // surface coordinates
  ColorMode colorMode = ColorMode::Index;
  // Looked up at drawing time, so a change of the system colours shows at the next paint. The
  // owner of the table keeps it alive for as long as the space is used.
  std::span<const Color> systemColors{};
  std::shared_ptr<const Font> font{};  // current font; none means the system font
  std::vector<LogicalFont> logicalFonts{};
  // The colours of text drawing calls that name none (gpi/text.h).
  ColorValue textColor = ColorIndex(0);
  ColorValue backColor = ColorIndex(15);
  // The clip the space was made with (a window's visible region), kept here once the clip is
  // narrowed by SetClip or ExcludeClip so that ResetClip can restore it and SetClip never widens it.
  std::optional<Region> baseClip{};
};

// The pixel a colour value stands for in this space. Unknown indices and system colours the table
// does not hold come out black.
Color Resolve(const Ps& ps, ColorValue v);

// Fills r (space coordinates) within the clip with a raw pixel value.
void FillRect(Ps& ps, const Rect& r, Color c);
// Fills r with a colour value read in the space's colour mode.
void FillRect(Ps& ps, const Rect& r, ColorValue v);
// The frame of r, `width` pels thick at the left and right and `height` pels at the bottom and
// top, filled with v. A frame thicker than half the rectangle fills all of it.
void DrawBorder(Ps& ps, const Rect& r, int32_t width, int32_t height, ColorValue v);
// Inverts every pel of r (XOR with white); a second call restores them.
void InvertRect(Ps& ps, const Rect& r);
// Inverts the frame of r (each pel once, corners included), for rubber-band rectangles that a
// second call erases.
void InvertBorder(Ps& ps, const Rect& r, int32_t width, int32_t height);

// Moves the pels of `area` (space coordinates) by (dx, dy) within the clip. A pel is moved only
// when both its old and new place lie in area and in the clip; everything in area and the clip that
// received no moved pel is uncovered and is answered (space coordinates, not repainted here). Its
// bounding rectangle is answered.Bounds().
Region ScrollRect(Ps& ps, const Rect& area, int32_t dx, int32_t dy);

// Clip changes, in space coordinates. SetClip makes the clip the space's own clip intersected
// with the region (replacing earlier narrowing); ResetClip goes back to the space's own clip.
void SetClip(Ps& ps, const Region& spaceRegion);
void ResetClip(Ps& ps);
void ExcludeClip(Ps& ps, const Rect& spaceRect);
void IntersectClip(Ps& ps, const Rect& spaceRect);

}  // namespace gpi
