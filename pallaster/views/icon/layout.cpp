// Where the icons and titles are: measuring items, the grid arrangement, the placement of new items
// in free cells, and the changes of view and size.
#include <vector>

#include "gpi/text.h"
#include "common/context.h"
#include "vantry/frame.h"
#include "vantry/scrollbar.h"
#include "views/bar_scale.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace icon {

bool IsUnplaced(const ItemEntry& e) { return e.iconRect.xLeft == e.iconRect.xRight; }

Extents MeasureExtents(const ItemTable& t) {
  ExtentsScan scan(static_cast<size_t>(t.count));
  for (const ItemEntry& e : t.Entries()) scan.Add(e);
  return scan.Result();
}

int Unlink(ItemTable& t, int i) {
  ForgetGridRows(t);
  int pred = -1;
  int32_t* link = &t.orderHead;
  for (int steps = 0; ValidIndex(t, *link) && steps < t.count; ++steps) {
    if (*link == i) {
      *link = t.Entry(i).next;
      t.Entry(i).next = -1;
      return pred;
    }
    pred = *link;
    link = &t.Entry(*link).next;
  }
  return -1;
}

void LinkAfter(ItemTable& t, int i, int pred) {
  ForgetGridRows(t);
  int32_t& link = pred < 0 ? t.orderHead : t.Entry(pred).next;
  t.Entry(i).next = link;
  link = i;
}

}  // namespace icon

namespace {

// Places the title under the icon, centred in its cell, its top one border below the icon's bottom.
void PutTitleUnderIcon(ItemEntry& e, int32_t cellLeft, int32_t cellWidth) {
  icon::PlaceTitle(e, cellLeft, cellWidth, e.iconRect.yBottom - Starter().borderHeight);
}

// Which grid cells an item's rectangles meet, for the free-cell search: cells are column c in
// [0, columns) and row r >= 0 below the workspace's top edge. Marking is what makes the search
// linear: a cell is free when nothing before the item in the chain met it.
class Occupancy {
 public:
  Occupancy(int32_t columns, int32_t top, int32_t cw, int32_t ch)
      : columns_(columns), top_(top), cw_(cw), ch_(ch), maxRows_(65536 / ch + 2) {}

  // The cells a rectangle meets: columns c0 to c1 of rows r0 to r1; none when c0 > c1 or r0 > r1.
  struct Cells {
    int32_t c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    bool None() const { return c0 > c1 || r0 > r1; }
    bool operator==(const Cells& o) const {
      return None() ? o.None() : c0 == o.c0 && c1 == o.c1 && r0 == o.r0 && r1 == o.r1;
    }
  };
  Cells CellsOf(const gpi::Rect& r) const {
    if (r.Empty()) return {};
    return {std::max<int32_t>(0, icon::FloorDiv(r.xLeft, cw_)),
            std::min<int32_t>(columns_ - 1, icon::CeilDiv(r.xRight, cw_) - 1),
            std::max<int32_t>(0, icon::FloorDiv(top_ - r.yTop, ch_)),
            std::min<int32_t>(maxRows_ - 1, icon::CeilDiv(top_ - r.yBottom, ch_) - 1)};
  }
  void Mark(const gpi::Rect& r) { Mark(CellsOf(r)); }
  void Mark(const Cells& k) {
    if (k.None()) return;
    Grow(k.r1 + 1);
    for (int32_t row = k.r0; row <= k.r1; ++row)
      for (int32_t c = k.c0; c <= k.c1; ++c) cells_[static_cast<size_t>(row) * columns_ + c] = 1;
  }
  // The first cell at or after `from` (row-major) that nothing has met.
  int64_t FirstFree(int64_t from) {
    for (int64_t i = from;; ++i) {
      if (i >= static_cast<int64_t>(cells_.size())) return i;
      if (!cells_[static_cast<size_t>(i)]) return i;
    }
  }

 private:
  void Grow(int32_t rows) {
    const size_t want = static_cast<size_t>(rows) * columns_;
    if (cells_.size() < want) cells_.resize(want, 0);
  }

  int32_t columns_, top_, cw_, ch_, maxRows_;
  std::vector<uint8_t> cells_;
};

void MarkItem(Occupancy& grid, const ItemEntry& e) {
  grid.Mark(e.iconRect);
  if (TitleLeftForLater(e)) {
    // A title that meets the same cells at its least and at its largest size meets them at any.
    const Occupancy::Cells k = grid.CellsOf(icon::TitleLeast(e));
    if (k == grid.CellsOf(icon::TitleBounds(e))) {
      grid.Mark(k);
      return;
    }
  }
  grid.Mark(TitleRect(e));
}

}  // namespace

void MeasureItem(ItemEntry& e, gpi::Ps& ps, bool forced) {
  const StarterContext& sc = Starter();
  if (icon::IsUnplaced(e)) {
    // An icon not looked up yet is measured at the system's size; EntryIcon fits the rectangle
    // once the icon is drawn, so a layout costs no icon search.
    if (!(e.iconState & kIconLookedUp)) e.iconState |= kIconRectProvisional;
    gpi::IconPtr own = e.icon ? IconOf(e.icon) : nullptr;
    const int32_t w = own ? own->Width() : sc.iconWidth;
    const int32_t h = own ? own->MaskHeight() / 2 : sc.iconHeight;
    e.iconRect.xRight = e.iconRect.xLeft + w;
    e.iconRect.yTop = e.iconRect.yBottom + h;
  }
  if (!icon::TitleEmpty(e) && !forced) return;
  // Centred under the icon, its top where it was.
  icon::MeasureTitleAgain(e, ps, 0, e.iconRect.xLeft + e.iconRect.xRight, icon::TitleTop(e));
}

void LayoutIcons(vantry::Hwnd window, ItemTable* table, gpi::Ps* ps, bool full) {
  if (!table || table->count == 0) return;
  std::optional<icon::IconSpace> own;
  if (!ps) {
    own.emplace(window);
    ps = &**own;
  }
  bool hasNew = false;
  for (int i = 0; i < table->count && !hasNew; ++i) hasNew = icon::IsUnplaced(table->Entry(i));
  if (table->iconFlags & kIconUseSavedPositions) {
    if (!RestoreIconPositions(window, *table, *ps)) ArrangeGrid(window, *table, *ps);
  } else if (full || (table->flags & kTableAutoArrange)) {
    ArrangeGrid(window, *table, *ps);
  } else {
    PlaceNewIcons(window, *table, *ps);
    hasNew = false;  // PlaceNewIcons has used the drop point itself
  }
  // New items put on the grid leave a drop point meant for one of them unused: it must not wait
  // for the next new icon of another window.
  if (hasNew) PendingDropPoint() = kNoDropPoint;
  table->iconFlags &= static_cast<uint8_t>(~kIconLayoutNeeded);
  UpdateIconScrollBars(window, *table);
}

void ArrangeGrid(vantry::Hwnd window, ItemTable& table, gpi::Ps& ps) {
  const StarterContext& sc = Starter();
  const IconMetrics& m = Metrics();
  if (table.iconFlags & kIconResortNeeded) SortOrderChain(table);
  const gpi::Rect client = icon::ClientRect(window);
  const int32_t columns = std::max<int32_t>(1, client.Width() / m.cellWidth);
  const int32_t top = client.yTop + 2 * sc.borderHeight - m.lineHeight - sc.iconHeight;
  int32_t y = top;
  int32_t x = 0;
  int32_t inRow = 0;
  icon::ExtentsScan scan(static_cast<size_t>(table.count));
  icon::GridRows rows;
  icon::ForEachInChain(table, [&](int i) {
    ItemEntry& e = table.Entry(i);
    MeasureItem(e, ps, false);
    const int32_t iw = e.iconRect.Width(), ih = e.iconRect.Height();
    e.iconRect = {x + (m.cellWidth - iw) / 2, y, x + (m.cellWidth - iw) / 2 + iw, y + ih};
    PutTitleUnderIcon(e, x, m.cellWidth);
    e.overlaps = 0;
    scan.Add(e);
    rows.Add(e, m.titleMost);
    x += m.cellWidth;
    if (++inRow == columns) {
      inRow = 0;
      x = 0;
      y -= m.cellHeight;
    }
  });
  const icon::Extents ext = scan.Result();
  rows.Keep(table, columns, top, m.cellHeight);
  table.iconRight = ext.right;
  table.iconScrollX = 0;
  table.iconTop = client.yTop;
  table.iconBottom = ext.bottom;
  table.iconScrollY = 0;
}

void SortOrderChain(ItemTable& table) {
  icon::ForgetGridRows(table);
  const int32_t ch = Metrics().cellHeight;
  std::vector<int> old;
  old.reserve(table.count);
  icon::ForEachInChain(table, [&](int i) { old.push_back(i); });
  auto row = [&](int i) { return (table.iconTop - table.Entry(i).iconRect.yBottom) / ch; };
  // Insertion before the first sorted item that comes later in reading order; a stable sort by
  // (row, right edge) gives the same chain without the quadratic walk.
  std::stable_sort(old.begin(), old.end(), [&](int a, int b) {
    const int32_t ra = row(a), rb = row(b);
    if (ra != rb) return ra < rb;
    return table.Entry(a).iconRect.xRight < table.Entry(b).iconRect.xRight;
  });
  int32_t* link = &table.orderHead;
  for (int i : old) {
    *link = i;
    link = &table.Entry(i).next;
  }
  *link = -1;
  table.iconFlags &= static_cast<uint8_t>(~kIconResortNeeded);
}

void PlaceNewIcons(vantry::Hwnd window, ItemTable& table, gpi::Ps& ps) {
  icon::ForgetGridRows(table);
  const StarterContext& sc = Starter();
  const IconMetrics& m = Metrics();
  const gpi::Rect client = icon::ClientRect(window);
  int32_t width = client.Width();
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  if (table.horizontalScrollBar && vantry::QueryWindow(table.horizontalScrollBar, vantry::Relation::Parent) == frame)
    width += ScaledLast(table.horizontalScrollBar, table.iconBarLastX);
  const int32_t columns = std::max<int32_t>(1, width / m.cellWidth);

  // The items before the first unplaced one that no drop point takes keep their places.
  std::vector<int> chain;
  chain.reserve(table.count);
  icon::ForEachInChain(table, [&](int i) { chain.push_back(i); });
  size_t k = 0;
  for (; k < chain.size(); ++k) {
    ItemEntry& e = table.Entry(chain[k]);
    if (!icon::IsUnplaced(e)) continue;
    gpi::Point& drop = PendingDropPoint();
    if (drop == kNoDropPoint) break;
    (void)EntryIcon(e);  // the drop point is the icon's corner: it needs its own size now
    MeasureItem(e, ps, false);
    const gpi::Point at = drop;
    drop = kNoDropPoint;
    MoveIcon(window, table, chain[k], at);
  }
  if (k < chain.size()) {
    Occupancy grid(columns, table.iconTop, m.cellWidth, m.cellHeight);
    for (size_t j = 0; j < k; ++j) MarkItem(grid, table.Entry(chain[j]));
    int64_t cell = 0;
    for (; k < chain.size(); ++k) {
      ItemEntry& e = table.Entry(chain[k]);
      if (!icon::IsUnplaced(e)) {
        MarkItem(grid, e);
        continue;
      }
      MeasureItem(e, ps, false);
      cell = grid.FirstFree(cell);
      const int32_t x = static_cast<int32_t>(cell % columns) * m.cellWidth;
      const int32_t y = table.iconTop - static_cast<int32_t>(cell / columns) * m.cellHeight;
      const int32_t iw = e.iconRect.Width(), ih = e.iconRect.Height();
      const int32_t bottom = y - (m.lineHeight - 2 * sc.borderHeight + sc.iconHeight);
      e.iconRect = {x + (m.cellWidth - iw) / 2, bottom, x + (m.cellWidth - iw) / 2 + iw, bottom + ih};
      PutTitleUnderIcon(e, x, m.cellWidth);
      e.overlaps = 0;
      MarkItem(grid, e);
      ++cell;
    }
  }
  for (int i = 0; i < table.count; ++i) MeasureItem(table.Entry(i), ps, false);
  const icon::Extents ext = icon::MeasureExtents(table);
  table.iconRight = ext.right;
  table.iconBottom = ext.bottom;
}

void EnterIconView(vantry::Hwnd window, ItemTable& table) {
  if (table.flags & kTableAutoArrange) {
    table.iconFlags |= kIconLayoutNeeded;
  } else {
    const gpi::Rect client = icon::ClientRect(window);
    const int32_t dy = client.yTop - table.iconTop;
    const int32_t dx = table.iconScrollX;
    for (int i = 0; i < table.count; ++i) {
      ItemEntry& e = table.Entry(i);
      e.iconRect = e.iconRect.Offset(dx, dy);
      icon::OffsetTitle(e, dx, dy);
    }
    icon::ShiftGridRows(table, dy);
    const icon::Extents ext = icon::MeasureExtents(table);
    table.iconRight = ext.right;
    table.iconBottom = ext.bottom;
    table.iconScrollX = 0;
    table.iconTop = client.yTop;
    table.iconScrollY = 0;
    // Items that came while a list view was shown have no place yet.
    bool unplaced = false;
    for (int i = 0; i < table.count && !unplaced; ++i) unplaced = icon::IsUnplaced(table.Entry(i));
    if (unplaced && !(table.iconFlags & kIconLayoutNeeded))
      LayoutIcons(window, &table, nullptr, false);
    else
      UpdateIconScrollBars(window, table);
  }
  vantry::InvalidateRect(window, nullptr, false, true);
}

void ShiftOnResize(vantry::Hwnd window, ItemTable* table, int32_t dh) {
  if (!table) return;
  if (table->flags & kTableAutoArrange) {
    table->iconFlags |= kIconLayoutNeeded;
    vantry::InvalidateRect(window, nullptr, false, true);
    return;
  }
  for (int i = 0; i < table->count; ++i) {
    ItemEntry& e = table->Entry(i);
    e.iconRect.yBottom += dh;
    e.iconRect.yTop += dh;
    icon::OffsetTitle(e, 0, dh);
  }
  icon::ShiftGridRows(*table, dh);
  table->iconTop += dh;
  table->iconBottom += dh;
  UpdateIconScrollBars(window, *table);
}

}  // namespace pallaster
