// Where the items of a menu lie and how they are drawn: a bar lays its items out from the left, a
// pull-down from the top, with a column for check marks on the left and the accelerator texts
// right-aligned; the title button is one glyph.
#include <algorithm>

#include "gpi/font.h"
#include "gpi/text.h"
#include "menu_internal.h"

namespace vantry::detail {

namespace {

constexpr int32_t kBarPad = 7;        // left and right of a bar item's label
constexpr int32_t kBarStart = 2;
constexpr int32_t kBorder = 1;        // pull-down frame
constexpr int32_t kCheckColumn = 18;  // left of a pull-down label
constexpr int32_t kRightMargin = 10;
constexpr int32_t kAccelGap = 24;     // between the widest label and the accelerator column
constexpr int32_t kArrowColumn = 12;  // cascade arrow
constexpr int32_t kSeparatorHeight = 8;
constexpr int32_t kMinPullDownWidth = 60;

// Measures with a default presentation space that is made on the first call and then kept, so
// sizes can be worked out when no painting is going on. Layout matches the drawn text as long as
// the space from BeginPaint uses the same font.
const gpi::Font& MenuFont() {
  static const gpi::Ps plain{};
  return gpi::CurrentFont(plain);
}

int32_t Width(std::string_view text) {
  static const gpi::Ps plain{};
  return gpi::TextWidth(plain, text);
}

// Leaves four pels beyond the font's line height, but no less than 16: a line height of 16 gives
// 20, one of 10 gives 16.
int32_t TextItemHeight() { return std::max<int32_t>(MenuFont().Metrics().maxBaselineExt + 4, 16); }

int32_t ItemHeight(const MenuEntry& e) { return (e.style & MIS_SEPARATOR) ? kSeparatorHeight : TextItemHeight(); }

// A separator has no special case here, so in a bar it still takes its label's width plus 14 pels,
// which PaintItem leaves blank.
int32_t BarItemWidth(const MenuEntry& e) { return Width(SplitMenuText(e.text).label) + 2 * kBarPad; }

bool Vertical(const MenuData& d) { return !(d.style & (MS_ACTIONBAR | MS_TITLEBUTTON)); }

bool AnySubmenu(const MenuData& d) {
  return std::any_of(d.items.begin(), d.items.end(), [](const MenuEntry& e) { return e.submenu != 0; });
}

// Answers 0 when no item has an accelerator text; PullDownSize then drops the column together with
// its gap.
int32_t AccelColumnWidth(const MenuData& d) {
  int32_t w = 0;
  for (const MenuEntry& e : d.items) w = std::max(w, Width(SplitMenuText(e.text).accelerator));
  return w;
}

gpi::ColorValue Sys(SysColor c) { return SysColorValue(c); }

// The tick covers x to x + 10 and y + 1 to y + 8. Since y grows upwards, the first stroke falls
// while its y shrinks.
void DrawCheckMark(gpi::Ps& ps, int32_t x, int32_t y, gpi::ColorValue c) {
  // A tick: a short stroke down to the right, then a long one up to the right, two pels thick.
  for (int32_t i = 0; i < 3; ++i) gpi::FillRect(ps, Rect{x + i, y + 3 - i, x + i + 2, y + 5 - i}, c);
  for (int32_t i = 0; i < 6; ++i) gpi::FillRect(ps, Rect{x + 3 + i, y + 1 + i, x + 5 + i, y + 3 + i}, c);
}

// Four columns, each two pels shorter than the one before: 7, 5, 3 and 1 pels high, all centred on
// yMid, so the arrow points right.
void DrawArrow(gpi::Ps& ps, int32_t x, int32_t yMid, gpi::ColorValue c) {
  for (int32_t i = 0; i < 4; ++i) gpi::FillRect(ps, Rect{x + i, yMid - 3 + i, x + i + 1, yMid + 4 - i}, c);
}

// The label with its mnemonic underlined, starting at x on the baseline.
void DrawLabel(gpi::Ps& ps, const MenuText& t, int32_t x, int32_t baseline, gpi::ColorValue c) {
  gpi::DrawTextAt(ps, Point{x, baseline}, t.label, c);
  // An offset at or past the end of the label means there is no mnemonic, so nothing is
  // underlined.
  if (t.mnemonic >= t.label.size()) return;
  std::string_view rest = std::string_view(t.label).substr(t.mnemonic);
  int32_t from = x + Width(std::string_view(t.label).substr(0, t.mnemonic));
  // The mnemonic is a byte offset and its character may take several bytes, so the decoded length
  // sets how much text is measured for the underline.
  int32_t to = from + Width(rest.substr(0, gpi::DecodeChar(rest).length));
  int32_t y = baseline - std::max<int32_t>(1, MenuFont().Metrics().maxDescender / 2);
  gpi::FillRect(ps, Rect{from, y, to, y + 1}, c);
}

// Centres the whole line, then goes up by the descender. With a height of 20, a line of 16 and a
// descender of 4 the baseline lies 2 + 4 = 6 above the bottom.
int32_t Baseline(const Rect& r) {
  const gpi::FontMetrics& m = MenuFont().Metrics();
  return r.yBottom + (r.Height() - m.maxBaselineExt) / 2 + m.maxDescender;
}

void PaintTitleButton(gpi::Ps& ps, const MenuData& d, const Rect& all) {
  bool open = d.selected == 0;
  gpi::FillRect(ps, all, Sys(open ? SysColor::MenuHighlight : SysColor::ButtonMiddle));
  gpi::ColorValue fg = Sys(open ? SysColor::MenuHighlightText : SysColor::MenuText);
  int32_t w = std::max<int32_t>(all.Width() / 2, 4);
  int32_t x = all.xLeft + (all.Width() - w) / 2;
  int32_t y = all.yBottom + all.Height() / 2 - 1;
  // The light edge goes first, one pel right and down, because the glyph drawn next must cover all
  // but its rim.
  if (!open) gpi::FillRect(ps, Rect{x + 1, y - 1, x + w + 1, y + 2}, Sys(SysColor::ButtonLight));
  gpi::FillRect(ps, Rect{x, y, x + w, y + 3}, fg);
}

void PaintItem(gpi::Ps& ps, const MenuData& d, int index, const Rect& r, int32_t accelRight) {
  const MenuEntry& e = d.items[static_cast<size_t>(index)];
  bool vertical = Vertical(d);
  if (e.style & MIS_SEPARATOR) {
    if (vertical) {
      int32_t y = r.yBottom + r.Height() / 2;
      gpi::FillRect(ps, Rect{r.xLeft + 2, y, r.xRight - 2, y + 1}, Sys(SysColor::DisabledText));
    }
    return;
  }
  bool selected = index == d.selected;
  bool disabled = e.attributes & MIA_DISABLED;
  if (selected) gpi::FillRect(ps, r, Sys(SysColor::MenuHighlight));
  // Disabled wins over selected: such an item still gets the highlight behind it, but keeps the
  // disabled text colour.
  gpi::ColorValue fg = Sys(disabled ? SysColor::DisabledText : selected ? SysColor::MenuHighlightText : SysColor::MenuText);
  MenuText t = SplitMenuText(e.text);
  int32_t baseline = Baseline(r);
  if (!vertical) {
    DrawLabel(ps, t, r.xLeft + kBarPad, baseline, fg);
    return;
  }
  if (e.attributes & MIA_CHECKED) DrawCheckMark(ps, r.xLeft + 4, r.yBottom + (r.Height() - 9) / 2, fg);
  DrawLabel(ps, t, r.xLeft + kCheckColumn, baseline, fg);
  if (!t.accelerator.empty()) gpi::DrawTextAt(ps, Point{accelRight - Width(t.accelerator), baseline}, t.accelerator, fg);
  if (e.submenu) DrawArrow(ps, r.xRight - kArrowColumn + 3, r.yBottom + r.Height() / 2, fg);
}

}  // namespace

// Must agree with the offsets in PaintItem and PaintMenu. With a label of 50, an accelerator of 40
// and no submenu, the width is 18 + 50 + 24 + 40 + 10 = 142, and 144 with the frame. The minimum
// of 60 applies before the frame is added.
Size PullDownSize(const MenuData& d) {
  int32_t label = 0, height = 0;
  for (const MenuEntry& e : d.items) {
    label = std::max(label, Width(SplitMenuText(e.text).label));
    height += ItemHeight(e);
  }
  int32_t accel = AccelColumnWidth(d);
  int32_t width = kCheckColumn + label + (accel ? kAccelGap + accel : 0) + (AnySubmenu(d) ? kArrowColumn : 0) + kRightMargin;
  return {std::max(width, kMinPullDownWidth) + 2 * kBorder, height + 2 * kBorder};
}

// The one source of item positions for both painting and hit testing. Bar labels 30 and 40 wide
// give 2 to 46 and 46 to 100. In a pull-down 42 high, two items of 20 lie at 21 to 41 and 1 to 21,
// the first on top. A bad index gives an empty rectangle.
Rect MenuItemRect(Hwnd menu, const MenuData& d, int index) {
  Rect all;
  QueryWindowRect(menu, all);
  if (index < 0 || static_cast<size_t>(index) >= d.items.size()) return {};
  if (d.style & MS_TITLEBUTTON) return index == 0 ? all : Rect{};
  if (d.style & MS_ACTIONBAR) {
    int32_t x = kBarStart;
    for (int i = 0; i < index; ++i) x += BarItemWidth(d.items[static_cast<size_t>(i)]);
    return {x, 0, x + BarItemWidth(d.items[static_cast<size_t>(index)]), all.yTop};
  }
  int32_t top = all.yTop - kBorder;
  for (int i = 0; i < index; ++i) top -= ItemHeight(d.items[static_cast<size_t>(i)]);
  return {kBorder, top - ItemHeight(d.items[static_cast<size_t>(index)]), all.xRight - kBorder, top};
}

// Separators and disabled items are found too, so callers have to check whether the item can be
// selected. The frame belongs to no item and gives -1.
int MenuItemAt(Hwnd menu, const MenuData& d, Point p) {
  for (size_t i = 0; i < d.items.size(); ++i)
    if (MenuItemRect(menu, d, static_cast<int>(i)).Contains(p)) return static_cast<int>(i);
  return -1;
}

void InvalidateMenuItem(Hwnd menu, int index) {
  MenuData* d = FindMenuData(menu);
  if (!d) return;
  Rect r = MenuItemRect(menu, *d, index);
  // An index of -1 ends up here as an empty rectangle and is skipped, so callers may pass "no
  // selection".
  if (!r.Empty()) InvalidateRect(menu, &r, false);
}

void PaintMenu(Hwnd menu) {
  // BeginPaint comes before the lookup, and each way out calls EndPaint, even when the menu has no
  // data.
  gpi::Ps ps = BeginPaint(menu, nullptr);
  MenuData* d = FindMenuData(menu);
  Rect all;
  QueryWindowRect(menu, all);
  if (!d) {
    EndPaint(ps);
    return;
  }
  if (d->style & MS_TITLEBUTTON) {
    PaintTitleButton(ps, *d, all);
    EndPaint(ps);
    return;
  }
  gpi::FillRect(ps, all, Sys(SysColor::Menu));
  if (Vertical(*d)) gpi::DrawBorder(ps, all, kBorder, kBorder, Sys(SysColor::WindowFrame));
  // One right edge shared by all items, so the accelerators line up; a single item with a submenu
  // moves them all left by the arrow column.
  int32_t accelRight = all.xRight - kBorder - kRightMargin - (AnySubmenu(*d) ? kArrowColumn : 0);
  for (size_t i = 0; i < d->items.size(); ++i) {
    Rect r = MenuItemRect(menu, *d, static_cast<int>(i));
    if (!r.Empty()) PaintItem(ps, *d, static_cast<int>(i), r, accelRight);
  }
  EndPaint(ps);
}

}  // namespace vantry::detail
