/*
 * Combines an icon's masks and colours with the pels already on a surface, for drawing in a
 * presentation space and for the screen pointer. Both ways place the icon, cut its box to the
 * surface and end in the same row loop, which relies on that cut and checks no bounds itself.
 */
#include "gpi/icon.h"

namespace gpi {

namespace {

// Draws the icon with its lower-left corner at `at` (surface coordinates) into `area`.
void Draw(Surface& s, const Region& area, Point at, const Icon& icon) {
  const int32_t h = icon.Height();
  const Rect box{at.x, at.y, at.x + icon.Width(), at.y + h};
  const bool colored = icon.HasColor();
  for (const Rect& part : area.Rects()) {
    const Rect c = Intersect(part, box);
    for (int32_t y = c.yBottom; y < c.yTop; ++y) {
      const int32_t iy = y - at.y;
      // The mask is two images high, XOR in the lower h rows and AND above: with h 32, icon row 5
      // takes XOR from row 5 and AND from row 37.
      const uint32_t* andRow = icon.mask.Row(iy + h) + (c.xLeft - at.x);
      const uint32_t* xorRow = icon.mask.Row(iy) + (c.xLeft - at.x);
      uint32_t* row = s.Row(y) + c.xLeft;
      const auto n = static_cast<size_t>(c.Width());
      if (colored) {
        const uint32_t* colorRow = icon.color.Row(iy) + (c.xLeft - at.x);
        // Where the AND pel is zero the colour replaces the surface; elsewhere the surface pel
        // stays, inverted in the bits XOR sets.
        for (size_t i = 0; i < n; ++i) row[i] = andRow[i] ? (row[i] ^ xorRow[i]) : colorRow[i];
      } else {
        for (size_t i = 0; i < n; ++i) row[i] = (row[i] & andRow[i]) ^ xorRow[i];
      }
    }
  }
}

}  // namespace

void DrawIcon(Ps& ps, Point at, const Icon& icon) {
  if (!ps.surface || icon.Width() <= 0 || icon.Height() <= 0) return;
  const Point p{at.x + ps.origin.x, at.y + ps.origin.y};
  Region area(Rect{p.x, p.y, p.x + icon.Width(), p.y + icon.Height()});
  // The clip is applied after the origin is added, so it is in surface coordinates.
  area.Intersect(ps.clip);
  area.Intersect(ps.surface->Bounds());
  Draw(*ps.surface, area, p, icon);
}

void DrawPointer(Surface& s, Point at, const Icon& icon) {
  const Point p{at.x - icon.hotspot.x, at.y - icon.hotspot.y};
  Region area(Rect{p.x, p.y, p.x + icon.Width(), p.y + icon.Height()});
  area.Intersect(s.Bounds());
  Draw(s, area, p, icon);
}

// Hides nest: two hides need two shows, and a show at level 0 is ignored, so it cannot cancel a
// later hide.
void ScreenPointer::Show(bool show) {
  if (!show) {
    ++hideLevel_;
  } else if (hideLevel_ > 0) {
    --hideLevel_;
  }
}

// Not cut to the surface: position 3 with hotspot 5 gives a left edge of -2.
Rect ScreenPointer::Bounds() const {
  if (!Visible()) return {};
  const Point p{position_.x - shape_->hotspot.x, position_.y - shape_->hotspot.y};
  return {p.x, p.y, p.x + shape_->Width(), p.y + shape_->Height()};
}

void ScreenPointer::DrawOver(Surface& frame) const {
  if (Visible()) DrawPointer(frame, position_, *shape_);
}

}  // namespace gpi
