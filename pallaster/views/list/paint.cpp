// Painting of the list views: the rows, the selected item's highlight and the focus frame, a
// halftone frame (the window's text cursor) over the selected title.
#include "gpi/text.h"
#include "common/context.h"
#include "views/list/list_internal.h"
#include "views/list/list_view.h"

namespace pallaster {

using list::ClientRect;
using list::SelectedOf;
using list::ShownRows;
using list::ValidIndex;

namespace list {

void FillBackground(gpi::Ps& ps, const gpi::Rect& r) {
  gpi::FillRect(ps, r, vantry::SysColorValue(vantry::SysColor::Window));
}

}  // namespace list

namespace {

constexpr uint32_t kTitleFlags = gpi::kTextLeft | gpi::kTextVCenter;

// An entry may have no title; it is then drawn as an empty string, in plain rows and highlights
// alike.
const char* TitleOf(const ItemEntry& e) { return e.title ? e.title : ""; }

}  // namespace

// Draws the row in plain colors, even for the selected item, so callers put the highlight on
// afterwards. The row is passed by value, so moving its left edge past the icon column leaves the
// caller's rectangle alone.
void DrawRow(const ItemTable& t, gpi::Ps& ps, gpi::Rect row, const ItemEntry& entry) {
  const StarterContext& sc = Starter();
  list::FillBackground(ps, row);
  if (t.viewMode == kViewName) {
    if (gpi::IconPtr icon = EntryIcon(entry)) gpi::DrawIcon(ps, {row.xLeft + sc.charWidth, row.yBottom}, *icon);
    row.xLeft += TitleOffset();
  }
  gpi::DrawText(ps, TitleOf(entry), row, vantry::SysColorValue(vantry::SysColor::WindowText),
                vantry::SysColorValue(vantry::SysColor::Window), kTitleFlags);
}

void DrawRows(vantry::Hwnd window, const ItemTable& t, gpi::Ps& ps, int first, int n) {
  if (n <= 0) return;
  // The range is cut to the items that exist: first 8 and n 5 in a table of 10 draw rows 8 and 9.
  // Drawing ends at the first row outside the window.
  const int last = std::min(first + n - 1, t.count - 1);
  int i = std::max(first, 0);
  for (; i <= last; ++i) {
    const RowBox row = RowRect(window, t, i, false);
    if (!row.visible) return;
    DrawRow(t, ps, row.rect, t.Entry(i));
  }
  // The end of the list is in view: the row after it may show old pixels.
  if (i == t.count && t.partialRow == 1)
    if (const RowBox after = RowRect(window, t, i, false); after.visible) list::FillBackground(ps, after.rect);
}

void DrawHighlight(vantry::Hwnd window, const ItemTable& t, int i, bool highlighted) {
  if (!ValidIndex(t, i)) return;
  // The frame goes before the title is repainted, since inverting changed pixels back would leave
  // marks. It goes even if the row itself is out of view.
  if (!highlighted) vantry::DestroyCursor(window);
  const RowBox text = RowRect(window, t, i, true);
  if (!text.visible) return;
  const StarterContext& sc = Starter();
  list::WindowSpace ps(window);
  const gpi::ColorValue fg = highlighted ? gpi::RgbValue(sc.highlightText)
                                         : vantry::SysColorValue(vantry::SysColor::WindowText);
  const gpi::ColorValue bg = highlighted ? gpi::RgbValue(sc.highlightBackground)
                                         : vantry::SysColorValue(vantry::SysColor::Window);
  gpi::FillRect(*ps, text.rect, bg);
  gpi::DrawText(*ps, TitleOf(t.Entry(i)), text.rect, fg, bg, kTitleFlags);
}

void ShowFocusFrame(vantry::Hwnd window, ItemTable& t) {
  if (vantry::QueryFocus() != window) return;
  const RowBox text = RowRect(window, t, SelectedOf(t), true);
  if (text.visible) {
    const gpi::Rect client = ClientRect(window);
    vantry::CreateCursor(window, text.rect, vantry::CursorShape::HalftoneFrame, &client);
    // Showing and hiding the cursor are counted, so one call may not be enough to bring it up. It
    // is shown until the level reads 0, with 64 tries as the limit should that never happen.
    int32_t level = 1;
    for (int tries = 0; tries < 64 && level != 0; ++tries) {
      vantry::ShowCursor(window, true);
      if (!vantry::QueryCursor(nullptr, &level)) break;
    }
    t.flags |= kTableFocusFrame;
  } else if (t.flags & kTableFocusFrame) {
    vantry::ShowCursor(window, false);
    t.flags &= static_cast<uint16_t>(~kTableFocusFrame);
  }
}

// Selecting -1 clears the selection, and so does deselecting with -1, which stands for whichever
// item is selected. An index outside the table returns false and changes nothing. Selecting the
// selected item again returns early without drawing, which keeps tracking from repainting on each
// mouse move.
bool SelectRow(vantry::Hwnd window, ItemTable& t, int i, bool select) {
  if (i != -1 && !ValidIndex(t, i)) return false;
  if (select && SelectedOf(t) != -1) {
    if (t.selected == i) return true;
    DrawHighlight(window, t, t.selected, false);
    t.selected = -1;
  }
  if (!select && i == -1) i = SelectedOf(t);
  if (i != -1) {
    DrawHighlight(window, t, i, select);
    t.selected = select ? i : -1;
    ShowFocusFrame(window, t);
  }
  t.current = t.selected;
  return true;
}

void PaintList(vantry::Hwnd window, ItemTable& t) {
  vantry::DestroyCursor(window);
  gpi::Rect update;
  gpi::Ps ps = vantry::BeginPaint(window, &update);
  ps.colorMode = gpi::ColorMode::Rgb;
  list::FillBackground(ps, ClientRect(window));
  DrawRows(window, t, ps, t.topRow, ShownRows(t));
  vantry::EndPaint(ps);
  // The highlight comes after EndPaint because DrawHighlight gets a presentation space of its own
  // and draws over the plain row. The frame comes last, as it inverts what is already there.
  DrawHighlight(window, t, SelectedOf(t), true);
  ShowFocusFrame(window, t);
}

}  // namespace pallaster
