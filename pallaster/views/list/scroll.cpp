// Sizing and scrolling of the list views. Scrolling by less than a window of rows moves the pixels
// that stay and draws only the rows that came into view.
#include <cstdlib>

#include "vantry/scrollbar.h"
#include "views/bar_scale.h"
#include "views/list/list_internal.h"
#include "views/list/list_view.h"

namespace pallaster {

using list::ClientRect;
using list::RowHeightOf;
using list::SelectedOf;
using list::ShownRows;

int BarLastRow(const ItemTable& t) {
  const int excess = t.count - t.rowsVisible;
  return excess > 0 ? excess : t.topRow;
}

void UpdateScrollBar(vantry::Hwnd window, const ItemTable& t) {
  if (!t.verticalScrollBar) return;
  const vantry::Hwnd bar = t.verticalScrollBar;
  const bool clientEnabled = !(vantry::QueryWindowStyle(window) & vantry::WS_DISABLED);
  const int excess = t.count - t.rowsVisible;
  bool enable = false;
  // Scrolled beyond the end (the window grew), the bar can still bring the list back.
  if (excess > 0 || t.topRow > 0) {
    SetScaledBar(bar, t.topRow, BarLastRow(t));
    enable = clientEnabled;
  }
  SetScaledThumb(bar, t.rowsVisible, t.count);
  vantry::EnableWindow(bar, enable);
}

bool ScrollToRow(vantry::Hwnd window, ItemTable& t, int n, bool updateScrollBar) {
  const int S = ShownRows(t);
  const int maxTop = t.count - t.rowsVisible;
  // A top row already beyond the end may stay; going further down brings it back.
  if (n > std::max<int>(t.topRow, maxTop)) n = maxTop;
  if (n < 0) n = 0;
  const int selected = SelectedOf(t);
  if ((t.flags & kTableFocusFrame) && (selected < n || selected > n + S - 1)) {
    vantry::ShowCursor(window, false);
    t.flags &= static_cast<uint16_t>(~kTableFocusFrame);
  }
  if (n == t.topRow) return false;
  // The frame is an inversion of the pels under it: it goes while rows move and are drawn, and
  // comes back over the selected title wherever that is now.
  if (vantry::QueryCursor() == window) vantry::DestroyCursor(window);
  t.flags &= static_cast<uint16_t>(~kTableFocusFrame);

  const int d = n - t.topRow;
  t.topRow = n;
  const int32_t rowh = RowHeightOf(t);
  const gpi::Rect client = ClientRect(window);
  bool drawn = true;
  if (std::abs(d) < S - 1) {
    const gpi::Region uncovered = vantry::ScrollWindow(window, 0, d * rowh, &client, &client, false);
    const gpi::Rect strip = d > 0 ? gpi::Rect{client.xLeft, client.yBottom, client.xRight, client.yBottom + d * rowh}
                                  : gpi::Rect{client.xLeft, client.yTop + d * rowh, client.xRight, client.yTop};
    gpi::Region expected(gpi::Intersect(strip, client));
    if (!(uncovered == expected)) {
      // Part of the window was hidden or invalid: painting does the rest.
      drawn = false;
      vantry::InvalidateRegion(window, uncovered, false);
    } else {
      list::WindowSpace ps(window);
      const int m = std::min(std::abs(d), S);
      if (d > 0)
        DrawRows(window, t, *ps, std::max(n, n + S - m - 1), m + 1);  // the new rows and the one that was partial
      else
        DrawRows(window, t, *ps, n, m);
    }
  } else {
    list::WindowSpace ps(window);
    DrawRows(window, t, *ps, n, S);
  }
  if (drawn) DrawHighlight(window, t, SelectedOf(t), true);

  if (updateScrollBar) UpdateScrollBar(window, t);
  ShowFocusFrame(window, t);
  return true;
}

void ResizeList(vantry::Hwnd window, ItemTable& t, int32_t height) {
  const int32_t rowh = RowHeightOf(t);
  t.rowsVisible = std::max<int32_t>(0, height) / rowh;
  t.partialRow = t.rowsVisible * rowh < height ? 1 : 0;
  if (t.count - t.topRow < t.rowsVisible) ScrollToRow(window, t, t.count - t.rowsVisible - t.partialRow, false);
  UpdateScrollBar(window, t);
}

bool SetRowHeight(vantry::Hwnd window, ItemTable& t, int32_t height) {
  if (height == t.rowHeight) return true;
  if (height <= 0) return false;
  t.rowHeight = static_cast<uint16_t>(height);
  vantry::Swp pos;
  vantry::QueryWindowPos(window, pos);
  // The same size again sends no size message, so the rows are counted here.
  vantry::SetWindowPos(window, 0, 0, 0, pos.cx, pos.cy, vantry::SWP_SIZE);
  ResizeList(window, t, pos.cy);
  vantry::InvalidateRect(window, nullptr, false);
  return true;
}

void EnsureVisible(vantry::Hwnd window, ItemTable& t, int i) {
  if (!list::ValidIndex(t, i)) return;
  if (i >= t.topRow && i < t.topRow + t.rowsVisible) return;
  const int w = t.rowsVisible;
  if (w > 0) ScrollToRow(window, t, i - w / 2 + (w % 2 == 0 ? 1 : 0), true);  // the middle, or the upper middle
}

}  // namespace pallaster
