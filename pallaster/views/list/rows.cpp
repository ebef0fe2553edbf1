// Row geometry of the list views: where each item's row and title lie, and which item or place
// between items a point names.
#include <cstdlib>

#include "common/context.h"
#include "views/list/list_internal.h"
#include "views/list/list_view.h"

namespace pallaster {

using list::ClientRect;
using list::RowHeightOf;
using list::ShownRows;

int32_t TitleOffset() {
  const StarterContext& sc = Starter();
  return sc.charWidth / 2 + sc.iconWidth + sc.charWidth + sc.borderWidth;
}

RowBox RowRect(vantry::Hwnd window, const ItemTable& t, int i, bool textOnly) {
  if (t.count == 0 || i < 0 || i > t.count) return {};
  const int k = i - t.topRow;
  if (k < 0 || k >= ShownRows(t)) return {};
  const gpi::Rect client = ClientRect(window);
  const int32_t rowh = RowHeightOf(t);
  gpi::Rect r{0, client.yTop - (k + 1) * rowh, client.xRight, 0};
  r.yTop = r.yBottom + rowh;
  if (textOnly && t.viewMode == kViewName) {
    const int32_t line = Starter().lineHeight;
    r.xLeft = TitleOffset();
    r.yBottom += (rowh - line) / 2;
    r.yTop = r.yBottom + line;
  }
  return {true, r};
}

int HitTestRow(vantry::Hwnd window, const ItemTable& t, gpi::Point p, bool precise) {
  const int32_t rowh = RowHeightOf(t);
  int32_t r = ClientRect(window).yTop - p.y - 1;
  if (r < 0) r -= rowh;  // the division then rounds towards minus infinity
  int index = r / rowh + t.topRow;
  if (index < 0) index = 0;
  if (index >= t.count) index = -1;
  if (!precise || index == -1) return index;

  const RowBox text = RowRect(window, t, index, true);
  if (!text.visible) return -1;
  const gpi::Rect& tr = text.rect;
  if (p.x > tr.xLeft) return tr.Contains(p) ? index : -1;
  if (p.x < tr.xLeft) {
    // The icon column counts only around the middle of the title strip.
    const int32_t middle = (tr.yBottom + tr.yTop) / 2;
    return std::abs(p.y - middle) <= Starter().iconHeight / 3 ? index : -1;
  }
  return index;
}

int InsertionIndex(vantry::Hwnd window, const ItemTable& t, gpi::Point p) {
  const gpi::Rect client = ClientRect(window);
  if (p.x < client.xLeft || p.x > client.xRight) return -1;
  const int32_t rowh = RowHeightOf(t);
  const int32_t r = (client.yTop - p.y - 1) / rowh;
  const int32_t bottom = client.yTop - (r + 1) * rowh;
  int index = r + t.topRow;
  if (p.y - bottom < rowh / 2) ++index;  // the lower half of a row: insert after it
  return std::min<int>(index, t.count);
}

}  // namespace pallaster
