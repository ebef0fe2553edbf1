// The rows of a grid arrangement, kept while they still tell where every item is. The arrangement
// lays the order chain out row by row, so chain position k lies in row k / columns; as long as no
// item has moved but all together (a scroll, a resize), no icon has changed its size and the chain
// is the same, an item of row r lies between that row's icon bottom less the lowest title box and
// plus the tallest icon. A paint of a few rows then walks the chain to them without asking every
// item of a large group whether it meets the update area. Anything else forgets the rows, and
// the paint asks every item, as it always may.
#include <algorithm>

#include "views/icon/icon_internal.h"

namespace pallaster::icon {

namespace {

bool RowsHold(const ItemTable& t) {
  return t.gridColumns > 0 && t.gridCellHeight > 0 && t.gridGeneration == t.generation &&
         t.gridIconFits == IconFitsChanged();
}

}  // namespace

void GridRows::Keep(ItemTable& t, int32_t columns, int32_t top, int32_t cellHeight) const {
  t.gridColumns = columns;
  t.gridTop = top;
  t.gridCellHeight = cellHeight;
  t.gridAbove = above_;
  t.gridBelow = below_;
  t.gridGeneration = t.generation;
  t.gridIconFits = IconFitsChanged();
}

void ForgetGridRows(ItemTable& t) { t.gridColumns = 0; }

void ShiftGridRows(ItemTable& t, int32_t dy) { t.gridTop += dy; }

ChainSpan ChainSpanMeeting(const ItemTable& t, const gpi::Rect& area) {
  if (!RowsHold(t)) return {0, t.count};
  const int32_t ch = t.gridCellHeight;
  // A row lies wholly above the area when its lowest title box ends at the area's top or above,
  // wholly below it when its tallest icon ends at the area's bottom or below; one row more on
  // each side costs two rows' tests and no thought about the edges.
  const int64_t firstRow = std::max<int64_t>(0, FloorDiv(t.gridTop - t.gridBelow - area.yTop, ch));
  const int64_t endRow = std::max<int64_t>(0, int64_t{CeilDiv(t.gridTop + t.gridAbove - area.yBottom, ch)} + 1);
  const int64_t first = std::min<int64_t>(firstRow * t.gridColumns, t.count);
  const int64_t end = std::min<int64_t>(endRow * t.gridColumns, t.count);
  return {static_cast<int>(first), static_cast<int>(std::max(first, end))};
}

}  // namespace pallaster::icon
