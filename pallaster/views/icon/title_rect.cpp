// Title rectangles measured when first read. A layout of a large group would otherwise measure
// every title in the label font, though only the few items on screen are ever drawn. A rectangle
// left for later keeps where it goes (an anchor, a span and its top, see TitleBox); its size is the
// title's, which depends on nothing but the title and the label font, so measuring it later gives
// the rectangle measuring it at the layout would have given. Whoever only needs to know that a
// rectangle is not somewhere asks for the box every size of title fits in, which costs nothing.
#include <vector>

#include "gpi/text.h"
#include "common/context.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

struct TitleBoxAccess {
  static gpi::Rect& Rect(const ItemEntry& e) { return e.titleBox.rect_; }
  static bool& Later(const ItemEntry& e) { return e.titleBox.later_; }
};

namespace {

using Access = TitleBoxAccess;

// The rectangle of a title w by h at a place (anchor in xLeft, span in xRight, top in yTop).
gpi::Rect Placed(const gpi::Rect& place, int32_t w, int32_t h) {
  const int32_t left = place.xLeft + (place.xRight - w) / 2;
  return {left, place.yTop - h, left + w, place.yTop};
}

void Resolve(const ItemEntry& e, const gpi::Ps& ps) {
  const gpi::Size s = icon::TitleSize(ps, e.title);
  Access::Rect(e) = Placed(Access::Rect(e), s.cx, s.cy);
  Access::Later(e) = false;
}

// Only where every title rectangle is wider and higher than nothing (an empty one is measured
// again at the next layout) and the measuring font is the label font, which never changes.
bool MayDefer() {
  const IconMetrics& m = Metrics();
  return Starter().deferTitleMeasuring && m.labelFontAvailable && m.titleLeast.cx > 0 && m.titleLeast.cy > 0;
}

}  // namespace

const gpi::Rect& TitleRect(const ItemEntry& e) {
  if (Access::Later(e)) Resolve(e, LabelMeasureSpace());
  return Access::Rect(e);
}

void SetTitleRect(ItemEntry& e, const gpi::Rect& r) {
  Access::Rect(e) = r;
  Access::Later(e) = false;
}

bool TitleLeftForLater(const ItemEntry& e) { return Access::Later(e); }

void EmptyTitleWhereItWas(const ItemEntry& old, ItemEntry& now) {
  gpi::Rect r = TitleRect(old);  // measured with the old title if it was left for later
  r.xRight = r.xLeft;
  SetTitleRect(now, r);
}


namespace icon {

gpi::Size TitleSize(const gpi::Ps& ps, const char* title) {
  const StarterContext& sc = Starter();
  const int32_t lineWidth = Metrics().titleLine;
  std::string_view rest = title ? std::string_view(title) : std::string_view();
  int lines = 0;
  int32_t widest = 0;
  while (lines < 2 && !rest.empty()) {
    const gpi::LineFit fit = gpi::FitLine(ps, rest, lineWidth);
    if (fit.length == 0) break;
    widest = std::max(widest, fit.width);
    rest.remove_prefix(std::min(fit.length, rest.size()));
    ++lines;
  }
  widest = std::min(widest, lineWidth);
  return {widest + 2 * sc.borderWidth, lines * Metrics().lineHeight + 2 * sc.borderHeight};
}

gpi::Rect TitleBounds(const ItemEntry& e) {
  if (!Access::Later(e)) return Access::Rect(e);
  const gpi::Size most = Metrics().titleMost;
  return Placed(Access::Rect(e), most.cx, most.cy);
}

gpi::Rect TitleLeast(const ItemEntry& e) {
  if (!Access::Later(e)) return Access::Rect(e);
  const gpi::Size least = Metrics().titleLeast;
  return Placed(Access::Rect(e), least.cx, least.cy);
}

bool TitleEmpty(const ItemEntry& e) {
  return !Access::Later(e) && Access::Rect(e).xLeft == Access::Rect(e).xRight;
}

int32_t TitleTop(const ItemEntry& e) { return Access::Rect(e).yTop; }

void GridRows::Add(const ItemEntry& e, gpi::Size most) {
  // Here beside the title's fields: an arrangement asks it of every item.
  const int32_t bottom = e.iconRect.yBottom;
  const gpi::Rect& r = Access::Rect(e);
  const int32_t titleBottom = r.yTop - (Access::Later(e) ? most.cy : r.Height());  // TitleBounds' bottom
  above_ = std::max({above_, e.iconRect.yTop - bottom, r.yTop - bottom});
  below_ = std::max(below_, bottom - titleBottom);
}

void PlaceTitle(ItemEntry& e, int32_t anchor, int32_t span, int32_t top) {
  gpi::Rect& r = Access::Rect(e);
  if (Access::Later(e))
    r = {anchor, r.yBottom, span, top};
  else
    r = Placed({anchor, 0, span, top}, r.Width(), r.Height());
}

void MeasureTitleAgain(ItemEntry& e, const gpi::Ps& ps, int32_t anchor, int32_t span, int32_t top) {
  Access::Rect(e) = {anchor, 0, span, top};
  Access::Later(e) = true;
  if (!MayDefer()) Resolve(e, ps);
}

void OffsetTitle(ItemEntry& e, int32_t dx, int32_t dy) {
  gpi::Rect& r = Access::Rect(e);
  if (Access::Later(e)) {
    r.xLeft += dx;  // the anchor; the span is a width
    r.yTop += dy;
  } else {
    r = r.Offset(dx, dy);
  }
}

bool MayMeet(const ItemEntry& e, const gpi::Rect& area) { return Meet(gpi::Union(e.iconRect, TitleBounds(e)), area); }

bool IconOrBoundsMeet(const ItemEntry& e, const gpi::Rect& area, gpi::Size most) {
  // Across a group most items lie above or below the area: the heights are compared first.
  auto meet = [&area](const gpi::Rect& r) {
    return r.yBottom < area.yTop && area.yBottom < r.yTop && r.xLeft < area.xRight && area.xLeft < r.xRight &&
           !r.Empty() && !area.Empty();
  };
  if (meet(e.iconRect)) return true;
  const gpi::Rect& r = Access::Rect(e);
  return meet(Access::Later(e) ? Placed(r, most.cx, most.cy) : r);
}

ExtentsScan::ExtentsScan(size_t entries) : least_(Metrics().titleLeast), most_(Metrics().titleMost) {
  later_.reserve(entries);
}

void ExtentsScan::Add(const ItemEntry& e) {
  x_.right = std::max(x_.right, e.iconRect.xRight);
  if (!Access::Later(e)) {
    const gpi::Rect& r = Access::Rect(e);
    x_.right = std::max(x_.right, r.xRight);
    x_.bottom = std::min(x_.bottom, r.yBottom);
    return;
  }
  // What the title reaches at least; whether it reaches further is asked at the end.
  const gpi::Rect least = Placed(Access::Rect(e), least_.cx, least_.cy);
  x_.right = std::max(x_.right, least.xRight);
  x_.bottom = std::min(x_.bottom, least.yBottom);
  later_.push_back(&e);
}

Extents ExtentsScan::Result() {
  // Only a title whose largest size would pass what is known so far needs measuring: on a grid
  // the right column for the right edge and the last row for the bottom.
  for (const ItemEntry* e : later_) {
    // TitleBounds, with the size looked up once.
    const gpi::Rect most = Access::Later(*e) ? Placed(Access::Rect(*e), most_.cx, most_.cy) : Access::Rect(*e);
    if (most.xRight <= x_.right && most.yBottom >= x_.bottom) continue;
    const gpi::Rect& r = TitleRect(*e);
    x_.right = std::max(x_.right, r.xRight);
    x_.bottom = std::min(x_.bottom, r.yBottom);
  }
  later_.clear();
  return x_;
}

}  // namespace icon

}  // namespace pallaster
