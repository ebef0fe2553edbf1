// Scrolling the Icon view: the workspace moves under the window, the pixels move with it, and only
// the strip that comes into view is painted.
#include "vantry/scrollbar.h"
#include "views/bar_scale.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

// The new offset for a scroll command, or none for commands that do not scroll.
std::optional<int32_t> Step(uint16_t command, int32_t now, int32_t page, int32_t position) {
  // A line is one cell height in both directions; the results here are not limited, which is left
  // to the callers.
  const int32_t line = Metrics().cellHeight;
  switch (command) {
    case vantry::SB_LINEUP: return now - line;
    case vantry::SB_LINEDOWN: return now + line;
    case vantry::SB_PAGEUP: return now - page;
    case vantry::SB_PAGEDOWN: return now + page;
    case vantry::SB_SLIDERTRACK:
    case vantry::SB_SLIDERPOSITION: return position;
    default: return std::nullopt;
  }
}

}  // namespace

void ScrollVertically(vantry::Hwnd window, ItemTable& table, uint16_t command, int16_t position) {
  // The bar may run on a smaller scale than the workspace, so last and the slider position are
  // converted to pels before use.
  const int32_t last = ScaledLast(table.verticalScrollBar, table.iconBarLastY);
  const std::optional<int32_t> next =
      Step(command, table.iconScrollY, icon::ClientRect(window).Height(), FromBar(position, last));
  if (!next) return;
  // The slider is set in the bar's own units, and only once it is released, not while it is being
  // tracked.
  if (command == vantry::SB_SLIDERPOSITION) vantry::SetScrollPos(table.verticalScrollBar, position);
  // From offset 30, a line up of 72 gives -42, which becomes 0.
  const int32_t y = std::min(std::max(*next, 0), last);
  if (y != table.iconScrollY) ScrollIconView(window, table, table.iconScrollX, y);
}

void ScrollHorizontally(vantry::Hwnd window, ItemTable& table, uint16_t command, int16_t position) {
  const int32_t last = ScaledLast(table.horizontalScrollBar, table.iconBarLastX);
  const std::optional<int32_t> next =
      Step(command, table.iconScrollX, icon::ClientRect(window).Width(), FromBar(position, last));
  if (!next) return;
  if (command == vantry::SB_SLIDERPOSITION) vantry::SetScrollPos(table.horizontalScrollBar, position);
  int32_t x = std::max(*next, 0);
  if (x > table.iconRight) x = std::min(x, last);
  if (x != table.iconScrollX) ScrollIconView(window, table, x, table.iconScrollY);
}

void ScrollIconView(vantry::Hwnd window, ItemTable& table, int32_t newX, int32_t newY) {
  // The signs differ because y grows upwards: scrolling right from 0 to 40 moves items by -40,
  // scrolling down from 0 to 72 moves them by +72.
  const int32_t dx = table.iconScrollX - newX;
  const int32_t dy = newY - table.iconScrollY;
  for (int i = 0; i < table.count; ++i) {
    ItemEntry& e = table.Entry(i);
    e.iconRect = e.iconRect.Offset(dx, dy);
    icon::OffsetTitle(e, dx, dy);
  }
  icon::ShiftGridRows(table, dy);
  table.iconScrollX = newX;
  table.iconScrollY = newY;
  // Top and bottom are window coordinates and move together, so their difference, the workspace
  // height, stays the same. iconRight is in workspace pels and is left alone.
  table.iconTop += dy;
  table.iconBottom += dy;
  {
    icon::IconSpace space(window);
    // The rectangles must have moved by now, since PaintIcons picks and draws items by them. The
    // clip keeps it to the uncovered region, although it is given the whole bounding rectangle.
    gpi::Region uncovered = vantry::ScrollWindow(window, dx, dy, nullptr, nullptr, false);
    if (!uncovered.Empty()) {
      gpi::SetClip(*space, uncovered);
      PaintIcons(table, *space, uncovered.Bounds());
    }
  }
  UpdateIconScrollBars(window, table);
}

}  // namespace pallaster
