/*
 * Fills and inverts rectangles and borders, and keeps a space's clip region. Callers pass space
 * coordinates; each drawing call adds the origin, then intersects with the clip and the surface's
 * bounds, so the pel loops need no checks of their own. The clip is held in surface coordinates,
 * with a base clip saved before its first change here as the limit SetClip works within and the
 * state ResetClip returns to.
 */
#include <algorithm>

#include "gpi/gpi.h"

namespace gpi {

namespace {

// The part of r (space coordinates) that drawing may touch, in surface coordinates.
Region DrawArea(const Ps& ps, const Rect& r) {
  Region area(r.Offset(ps.origin.x, ps.origin.y));
  area.Intersect(ps.clip);
  if (ps.surface) area.Intersect(ps.surface->Bounds());
  return area;
}

// r minus its inner rectangle; all of r when the frame meets itself.
Region Frame(const Rect& r, int32_t width, int32_t height) {
  // For a 10 by 10 rectangle and thickness 1 the inner one runs from 1 to 9 and a one-pel ring
  // remains. Negative thickness counts as 0, which leaves nothing.
  Region frame(r);
  width = std::max(width, 0);
  height = std::max(height, 0);
  const Rect inner{r.xLeft + width, r.yBottom + height, r.xRight - width, r.yTop - height};
  if (!inner.Empty()) frame.Subtract(inner);
  return frame;
}

void InvertArea(Surface& s, const Region& area) {
  for (const Rect& part : area.Rects()) {
    for (int32_t y = part.yBottom; y < part.yTop; ++y) {
      uint32_t* row = s.Row(y);
      // Flips the 24 colour bits only, so inverting the same area twice restores it.
      for (int32_t x = part.xLeft; x < part.xRight; ++x) row[x] ^= 0xFFFFFFu;
    }
  }
}

}  // namespace

void FillRect(Ps& ps, const Rect& r, Color c) {
  if (!ps.surface) return;
  for (const Rect& part : DrawArea(ps, r).Rects()) ps.surface->Fill(part, c);
}

void FillRect(Ps& ps, const Rect& r, ColorValue v) { FillRect(ps, r, Resolve(ps, v)); }

void DrawBorder(Ps& ps, const Rect& r, int32_t width, int32_t height, ColorValue v) {
  if (!ps.surface || r.Empty()) return;
  const Color c = Resolve(ps, v);
  // The frame is cut from the whole rectangle before clipping; clipping first would draw border
  // edges along the clip's boundary.
  Region area = Frame(r.Offset(ps.origin.x, ps.origin.y), width, height);
  area.Intersect(ps.clip);
  area.Intersect(ps.surface->Bounds());
  for (const Rect& part : area.Rects()) ps.surface->Fill(part, c);
}

void InvertRect(Ps& ps, const Rect& r) {
  if (ps.surface) InvertArea(*ps.surface, DrawArea(ps, r));
}

void InvertBorder(Ps& ps, const Rect& r, int32_t width, int32_t height) {
  if (!ps.surface || r.Empty()) return;
  Region area = Frame(r.Offset(ps.origin.x, ps.origin.y), width, height);
  area.Intersect(ps.clip);
  area.Intersect(ps.surface->Bounds());
  InvertArea(*ps.surface, area);
}

namespace {
// Saves the clip on first use, so it must run before ps.clip is changed.
Region& BaseClip(Ps& ps) {
  if (!ps.baseClip) ps.baseClip = ps.clip;
  return *ps.baseClip;
}
}  // namespace

// Replaces the clip within the base, so successive calls do not narrow each other, unlike
// ExcludeClip and IntersectClip, which cut the current clip further.
void SetClip(Ps& ps, const Region& spaceRegion) {
  Region r = spaceRegion;
  r.Translate(ps.origin.x, ps.origin.y);
  r.Intersect(BaseClip(ps));
  ps.clip = std::move(r);
}

void ResetClip(Ps& ps) {
  if (ps.baseClip) ps.clip = *ps.baseClip;
}

void ExcludeClip(Ps& ps, const Rect& spaceRect) {
  // Called only to save the base, so that ResetClip can undo the cut.
  BaseClip(ps);
  ps.clip.Subtract(spaceRect.Offset(ps.origin.x, ps.origin.y));
}

void IntersectClip(Ps& ps, const Rect& spaceRect) {
  BaseClip(ps);
  ps.clip.Intersect(spaceRect.Offset(ps.origin.x, ps.origin.y));
}

}  // namespace gpi
