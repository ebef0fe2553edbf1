// Moving one icon: what lay under it is repainted, it is drawn at its new place in its order, and
// the overlap counts and extents follow.
#include "common/context.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

// Moves one icon while keeping three things in step: the order chain, the pairwise overlap counts
// and the extents of the workspace. CountOverlaps changes both partners of a pair, so MoveIcon
// calls it with -1 for the old area and +1 for the new one. The item is out of the chain while its
// old area is repainted, and goes back to the same place in the order afterwards.
void CountOverlaps(ItemTable& table, int item, const gpi::Rect& area, int32_t delta) {
  icon::ForEachInChain(table, [&](int i) {
    if (i == item) return;
    ItemEntry& e = table.Entry(i);
    if (!icon::MayMeet(e, area) || !Meet(ItemArea(e), area)) return;
    e.overlaps += delta;
    table.Entry(item).overlaps += delta;
  });
}

void MoveIcon(vantry::Hwnd window, ItemTable& table, int index, gpi::Point point) {
  if (!icon::ValidIndex(table, index)) return;
  const int pred = icon::Unlink(table, index);
  ItemEntry& e = table.Entry(index);
  const gpi::Rect old = ItemArea(e);
  CountOverlaps(table, index, old, -1);
  icon::IconSpace space(window);
  gpi::SetClip(*space, gpi::Region(old));
  PaintIcons(table, *space, old);

  const int32_t iw = e.iconRect.Width(), ih = e.iconRect.Height();
  const bool movedLeft = point.x < e.iconRect.xLeft;
  const bool movedUp = point.y > e.iconRect.yBottom;
  e.iconRect = {point.x, point.y, point.x + iw, point.y + ih};
  icon::PlaceTitle(e, 0, e.iconRect.xLeft + e.iconRect.xRight, e.iconRect.yBottom - Starter().borderHeight);
  // Only an item that reached the right or bottom extent can shrink the workspace. With scroll 40,
  // old right edge 260 and iconRight 300, a move to the left needs a new measurement.
  const bool shrink = (table.iconScrollX + old.xRight >= table.iconRight && movedLeft) ||
                      (table.iconBottom >= old.yBottom && movedUp);

  const gpi::Rect now = ItemArea(e);
  e.overlaps = 0;
  CountOverlaps(table, index, now, +1);
  // The first item in the chain lies above the others, so it can be drawn directly; any other
  // needs its area repainted in chain order.
  if (pred < 0) {
    icon::LinkAfter(table, index, -1);
    gpi::ResetClip(*space);
    DrawItem(*space, e, index == table.selected);
  } else {
    icon::LinkAfter(table, index, pred);
    gpi::SetClip(*space, gpi::Region(now));
    PaintIcons(table, *space, now);
  }
  table.iconFlags |= kIconResortNeeded;
  gpi::ResetClip(*space);

  if (table.iconScrollX + now.xRight > table.iconRight) {
    table.iconRight = table.iconScrollX + now.xRight;
    UpdateIconScrollBars(window, table);
  }
  if (now.yBottom < table.iconBottom) table.iconBottom = now.yBottom;
  if (shrink) {
    const icon::Extents ext = icon::MeasureExtents(table);
    // iconRight is in workspace pels, so the scroll offset is added; iconBottom stays in window
    // coordinates.
    table.iconRight = table.iconScrollX + ext.right;
    table.iconBottom = ext.bottom;
    UpdateIconScrollBars(window, table);
  }
}

}  // namespace pallaster
