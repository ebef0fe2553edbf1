// List boxes: items with texts and handles, one selection, sorted insertion, keyboard and mouse
// choice, scrolling that keeps the cursor item in view.
#include <algorithm>
#include <cctype>

#include "builtin.h"
#include "control_util.h"
#include "gpi/font.h"
#include "gpi/text.h"
#include "vantry/scrollbar.h"

namespace vantry {
namespace {

using namespace detail;

constexpr int32_t kBorder = 2;

// What one list box remembers. selected is -1 or an index into items, and top is the item in the
// first visible row; code that adds or removes items has to adjust both.
struct ListState {
  std::vector<ListItem> items;
  int32_t selected = -1;
  int32_t top = 0;
  Hwnd bar = 0;  // the vertical scroll bar along the right edge, enabled when there is more to see
};

constexpr uint16_t kBarId = 1;

WindowStates<ListState>& States() { return Part<WindowStates<ListState>>(); }

// Measured from the dialog font at each call, with 2 units of space added to the tallest
// character, so nothing has to be refreshed when the font changes.
int32_t RowHeight() {
  gpi::Ps ps;
  ps.font = DialogFont();
  const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
  return fm.maxBaselineExt + 2;
}

int32_t BarWidth() { return std::max(8, QuerySysValue(SysValue::VScrollWidth)); }

// The strip for the scroll bar is taken off even while the bar is disabled, so the rows keep their
// width when it becomes active.
Rect ItemArea(Hwnd hwnd) {
  Rect r;
  QueryWindowRect(hwnd, r);
  return {r.xLeft + kBorder, r.yBottom + kBorder, r.xRight - kBorder - BarWidth(), r.yTop - kBorder};
}

// Counts whole rows only: a height of 100 with rows of 18 gives 5. The minimum of 1 keeps paging
// and scrolling moving in a tiny window.
int32_t VisibleRows(Hwnd hwnd) { return std::max(1, ItemArea(hwnd).Height() / RowHeight()); }

// The y axis points up, so later rows lie lower. With yTop 200, rows of 18 and top 3, item 5 spans
// from 146 to 164. Items above top get a rectangle above the area.
Rect RowRect(Hwnd hwnd, const ListState& s, int32_t index) {
  const Rect a = ItemArea(hwnd);
  const int32_t top = a.yTop - (index - s.top) * RowHeight();
  return {a.xLeft, top - RowHeight(), a.xRight, top};
}

bool LessNoCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The cast matters because tolower is undefined for negative char values, which bytes above
    // 0x7F can be.
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// An empty prefix matches any text.
bool StartsNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// The largest top that still fills the box: 20 items with 5 visible rows give 15, and a list that
// fits gives 0.
int32_t MaxTop(Hwnd hwnd, const ListState& s) {
  return std::max<int32_t>(0, static_cast<int32_t>(s.items.size()) - VisibleRows(hwnd));
}

// The bar shows where the visible rows are among all items.
void UpdateBar(Hwnd hwnd, const ListState& s) {
  if (!s.bar) return;
  const int32_t maxTop = MaxTop(hwnd, s);
  // The scroll bar works in 16 bits, so its range stops at 0x7FFF and the sizes below at 0xFFFF
  // for very long lists.
  SetScrollBar(s.bar, static_cast<int16_t>(s.top), 0, static_cast<int16_t>(std::min(maxTop, 0x7FFF)));
  SetScrollThumbSize(s.bar, static_cast<uint16_t>(std::min(VisibleRows(hwnd), 0xFFFF)),
                     static_cast<uint16_t>(std::min<size_t>(s.items.size(), 0xFFFF)));
  // Comparing first avoids an enable call when the state already fits, since this runs at each
  // scroll and insertion.
  if ((maxTop > 0) != IsWindowEnabled(s.bar)) EnableWindow(s.bar, maxTop > 0);
}

void Scroll(Hwnd hwnd, ListState& s, int32_t top) {
  top = std::clamp(top, 0, MaxTop(hwnd, s));
  if (top != s.top) {
    s.top = top;
    InvalidateRect(hwnd, nullptr, false);
  }
  // Needed even when top stays the same, because the item count or the box height may have
  // changed.
  UpdateBar(hwnd, s);
}

void PlaceBar(Hwnd hwnd, const ListState& s) {
  if (!s.bar) return;
  Rect r;
  QueryWindowRect(hwnd, r);
  SetWindowPos(s.bar, 0, r.xRight - kBorder - BarWidth(), r.yBottom + kBorder, BarWidth(),
               std::max(0, r.Height() - 2 * kBorder), SWP_MOVE | SWP_SIZE);
}

// Scrolls by the least amount that shows the item: with top 0 and 5 rows, index 7 moves top to 3
// and lands in the last row. -1 is ignored.
void EnsureVisible(Hwnd hwnd, ListState& s, int32_t index) {
  if (index < 0) return;
  if (index < s.top) Scroll(hwnd, s, index);
  if (index >= s.top + VisibleRows(hwnd)) Scroll(hwnd, s, index - VisibleRows(hwnd) + 1);
}

// Selects an item (-1: none); notifies the owner when the selection changed.
void Select(Hwnd hwnd, ListState& s, int32_t index, bool notify) {
  if (index >= static_cast<int32_t>(s.items.size())) return;
  if (index == s.selected) return;
  s.selected = index;
  // State and scrolling are settled before the owner is told, so a query made from its LN_SELECT
  // handler sees the new selection.
  EnsureVisible(hwnd, s, index);
  InvalidateRect(hwnd, nullptr, false);
  if (notify) NotifyOwner(hwnd, LN_SELECT);
}

int32_t Insert(ListState& s, uint16_t where, bool sorted, std::string_view text) {
  int32_t at;
  if (sorted || where == LIT_SORTASCENDING) {
    // upper_bound puts a new text after its equals: inserting "b" into "a", "B", "c" gives index
    // 2.
    auto it = std::upper_bound(s.items.begin(), s.items.end(), text,
                               [](std::string_view t, const ListItem& item) { return LessNoCase(t, item.text); });
    at = static_cast<int32_t>(it - s.items.begin());
  } else if (where == LIT_END || where >= s.items.size()) {
    at = static_cast<int32_t>(s.items.size());
  } else {
    at = where;
  }
  s.items.insert(s.items.begin() + at, ListItem{std::string(text), 0});
  // Keeps the selection on the same item: with item 2 selected, an insertion at 1 makes it 3. No
  // selection stays -1, as at is never negative.
  if (s.selected >= at) ++s.selected;
  return at;
}

// Tries each item once, starting at from and wrapping round: with 5 items and from 3 the order is
// 3, 4, 0, 1, 2. A from equal to the count starts again at 0. An empty list skips the loop, so the
// remainder by n is never taken with n = 0.
int32_t Search(const ListState& s, int32_t from, std::string_view prefix) {
  const int32_t n = static_cast<int32_t>(s.items.size());
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = ((from < 0 ? 0 : from) + k) % n;
    if (StartsNoCase(s.items[i].text, prefix)) return i;
  }
  return -1;
}

void Paint(Hwnd hwnd, const ListState& s) {
  Rect r;
  gpi::Ps ps = BeginControlPaint(hwnd, r);
  const bool enabled = IsWindowEnabled(hwnd);
  const bool focused = QueryFocus() == hwnd;
  gpi::FillRect(ps, r, Sys(SysColor::Window));
  DrawEdge(ps, r, true);
  DrawEdge(ps, {r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, true);
  // Rows draw through a clipped copy, which keeps them off the frame and the scroll bar while ps
  // stays unclipped.
  gpi::Ps clip = ps;
  gpi::IntersectClip(clip, ItemArea(hwnd));
  // One row more than the whole ones, so an item partly in view at the bottom is drawn too.
  const int32_t rows = VisibleRows(hwnd) + 1;
  for (int32_t i = s.top; i < static_cast<int32_t>(s.items.size()) && i < s.top + rows; ++i) {
    const Rect row = RowRect(hwnd, s, i);
    const bool sel = i == s.selected;
    if (sel) gpi::FillRect(clip, row, Sys(SysColor::HighlightBackground));
    const gpi::ColorValue fg =
        Sys(!enabled ? SysColor::DisabledText : sel ? SysColor::HighlightForeground : SysColor::WindowText);
    gpi::DrawText(clip, s.items[i].text, {row.xLeft + 2, row.yBottom, row.xRight, row.yTop}, fg,
                  Sys(sel ? SysColor::HighlightBackground : SysColor::Window), gpi::kTextVCenter);
    if (sel && focused) DrawFocusFrame(clip, row);
  }
  // With nothing selected the focus frame goes on the first visible row, so the user still sees
  // where the keyboard is, even in an empty list.
  if (focused && s.selected < 0) DrawFocusFrame(clip, RowRect(hwnd, s, s.top));
  EndPaint(ps);
}

bool Key(Hwnd hwnd, ListState& s, uint16_t vk) {
  const int32_t n = static_cast<int32_t>(s.items.size());
  // An empty list still takes the arrow, Home and End keys, so they do not fall through to the
  // default handling. Page keys do.
  if (n == 0) return vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END;
  const int32_t page = VisibleRows(hwnd);
  int32_t to = s.selected;
  switch (vk) {
    case VK_UP: to = s.selected < 0 ? 0 : s.selected - 1; break;
    case VK_DOWN: to = s.selected + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PAGEUP: to = s.selected - page; break;
    case VK_PAGEDOWN: to = s.selected + page; break;
    default: return false;
  }
  // Clamping stops movement at both ends, so keys never clear the selection. From no selection,
  // Page Down with 5 rows gives -1 + 5 = 4.
  Select(hwnd, s, std::clamp(to, 0, n - 1), true);
  return true;
}

MResult ListBoxProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  // State exists from VM_CREATE to VM_DESTROY. Messages outside that span find none and get the
  // default handling.
  auto s = msg == VM_CREATE ? States().Create(hwnd) : States().Get(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, mp1, mp2);
  const bool sorted = (QueryWindowStyle(hwnd) & LS_SORTASCENDING) != 0;
  // Taken before the message is handled, so a case that changes the items must not return it as
  // the new count.
  const int32_t count = static_cast<int32_t>(s->items.size());
  auto valid = [&](MParam index) { return index < static_cast<MParam>(count); };
  switch (msg) {
    case VM_CREATE: {
      CreateStruct bar;
      bar.parent = hwnd;
      bar.owner = hwnd;
      bar.className = kScrollBarClass;
      // The bar starts disabled because a new list is empty; UpdateBar enables it once there are
      // more items than rows.
      bar.style = WS_VISIBLE | WS_DISABLED | SBS_VERT;
      bar.id = kBarId;
      s->bar = CreateWindow(bar);
      return 0;
    }
    case VM_SIZE:
      PlaceBar(hwnd, *s);
      // Scrolling to the current top clamps it again, since a taller box may leave top too far
      // down, and brings the bar up to date.
      Scroll(hwnd, *s, s->top);
      return 0;
    case VM_VSCROLL: {
      // A page is one row short of the visible count, so one old row stays in view: 5 rows move by
      // 4.
      const int32_t page = std::max(1, VisibleRows(hwnd) - 1);
      switch (ParamHi(mp2)) {
        case SB_LINEUP: Scroll(hwnd, *s, s->top - 1); break;
        case SB_LINEDOWN: Scroll(hwnd, *s, s->top + 1); break;
        case SB_PAGEUP: Scroll(hwnd, *s, s->top - page); break;
        case SB_PAGEDOWN: Scroll(hwnd, *s, s->top + page); break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: Scroll(hwnd, *s, static_cast<int16_t>(ParamLo(mp2))); break;
        default: break;
      }
      return 0;
    }
    case VM_DESTROY:
      States().Erase(hwnd);
      return 0;
    case VM_QUERYDLGCODE:
      return DLGC_LISTBOX;
    case VM_PAINT:
      Paint(hwnd, *s);
      return 0;
    case VM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, false);
      NotifyOwner(hwnd, mp2 ? LN_SETFOCUS : LN_KILLFOCUS);
      return 0;
    case VM_ENABLE:
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case VM_BUTTON1DOWN:
    case VM_BUTTON1DBLCLK: {
      if (!IsWindowEnabled(hwnd)) return 0;
      // A list that sits directly on the desktop leaves the focus where it is; the click still
      // selects below.
      if (QueryFocus() != hwnd && QueryWindow(hwnd, Relation::Parent) != kDesktop) SetFocus(hwnd);
      const Point p = ParamPoint(mp1);
      const Rect a = ItemArea(hwnd);
      if (!a.Contains(p)) return 1;
      // yTop itself lies outside the area, hence the - 1. With yTop 200 and rows of 18, y 182
      // gives 17 / 18 = 0 and y 181 gives 18 / 18 = 1, matching RowRect.
      const int32_t index = s->top + (a.yTop - 1 - p.y) / RowHeight();
      if (index < count) {
        // Selecting comes before LN_ENTER, so the owner can ask for the chosen item when it hears
        // of the double click.
        Select(hwnd, *s, index, true);
        if (msg == VM_BUTTON1DBLCLK) NotifyOwner(hwnd, LN_ENTER);
      }
      return 1;
    }
    case VM_CHAR: {
      const uint16_t flags = ParamLo(mp1);
      if (flags & (KC_KEYUP | KC_ALT | KC_CTRL)) return DefWindowProc(hwnd, msg, mp1, mp2);
      const uint16_t vk = ParamHi(mp2);
      if ((flags & KC_VIRTUALKEY) && (vk == VK_ENTER || vk == VK_NEWLINE)) {
        NotifyOwner(hwnd, LN_ENTER);
        return DefWindowProc(hwnd, msg, mp1, mp2);  // the dialog still presses its default button
      }
      // Navigation keys are tried before characters; a key that Key does not know goes on to the
      // letter search.
      if ((flags & KC_VIRTUALKEY) && Key(hwnd, *s, vk)) return 1;
      const uint16_t ch = ParamLo(mp2);
      // Blanks, control codes and anything beyond printable ASCII are left to the default
      // handling.
      if ((flags & KC_CHAR) && ch > ' ' && ch < 0x7F) {
        // A typed letter goes to the next item that starts with it.
        const int32_t found = Search(*s, s->selected + 1, std::string(1, static_cast<char>(ch)));
        if (found >= 0) Select(hwnd, *s, found, true);
        return 1;
      }
      return DefWindowProc(hwnd, msg, mp1, mp2);
    }
    case LM_INSERTITEM: {
      if (!mp2) return LIT_ERROR;
      const int32_t at = Insert(*s, ParamLo(mp1), sorted, *reinterpret_cast<const std::string_view*>(mp2));
      InvalidateRect(hwnd, nullptr, false);
      UpdateBar(hwnd, *s);
      return static_cast<MResult>(at);
    }
    case LM_DELETEITEM:
      if (!valid(mp1)) return static_cast<MResult>(count);
      s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(mp1));
      // The selection follows its item: deleting the selected one clears it, and deleting an
      // earlier one moves it down by one. The owner gets no LN_SELECT for this.
      if (s->selected == static_cast<int32_t>(mp1)) {
        s->selected = -1;
      } else if (s->selected > static_cast<int32_t>(mp1)) {
        --s->selected;
      }
      // Pulls top back when the list got too short: 20 items, 5 rows and top 15 become top 14
      // after one deletion.
      Scroll(hwnd, *s, s->top);
      InvalidateRect(hwnd, nullptr, false);
      return s->items.size();
    case LM_DELETEALL:
      s->items.clear();
      s->selected = -1;
      s->top = 0;
      InvalidateRect(hwnd, nullptr, false);
      UpdateBar(hwnd, *s);
      return 1;
    case LM_QUERYITEMCOUNT:
      return static_cast<MResult>(count);
    case LM_SELECTITEM:
      // LIT_NONE has to be tested before the range check, which would turn it away in a shorter
      // list.
      if (ParamLo(mp1) == LIT_NONE) {
        Select(hwnd, *s, -1, true);
        return 1;
      }
      if (!valid(mp1)) return 0;
      // A zero mp2 deselects, but only if this very item is selected; otherwise nothing changes
      // and the call still returns 1.
      if (mp2) {
        Select(hwnd, *s, static_cast<int32_t>(mp1), true);
      } else if (s->selected == static_cast<int32_t>(mp1)) {
        Select(hwnd, *s, -1, true);
      }
      return 1;
    case LM_QUERYSELECTION:
      return s->selected < 0 ? LIT_NONE : static_cast<MResult>(s->selected);
    case LM_QUERYITEMTEXT:
      if (!valid(mp1) || !mp2) return 0;
      *reinterpret_cast<std::string*>(mp2) = s->items[mp1].text;
      return 1;
    case LM_SETITEMTEXT:
      if (!valid(mp1) || !mp2) return 0;
      s->items[mp1].text = std::string(*reinterpret_cast<const std::string_view*>(mp2));
      InvalidateRect(hwnd, nullptr, false);
      return 1;
    case LM_SETITEMHANDLE:
      if (!valid(mp1)) return 0;
      s->items[mp1].handle = mp2;
      return 1;
    case LM_QUERYITEMHANDLE:
      return valid(mp1) ? s->items[mp1].handle : 0;
    case LM_SETTOPINDEX:
      Scroll(hwnd, *s, static_cast<int32_t>(mp1));
      return 1;
    case LM_QUERYTOPINDEX:
      return static_cast<MResult>(s->top);
    case LM_SEARCHSTRING: {
      if (!mp2) return LIT_NONE;
      // LIT_NONE as the start means from the first item. The found index may lie before the start,
      // because Search wraps.
      const int32_t from = ParamLo(mp1) == LIT_NONE ? 0 : static_cast<int32_t>(mp1);
      const int32_t found = Search(*s, from, *reinterpret_cast<const std::string_view*>(mp2));
      return found < 0 ? LIT_NONE : static_cast<MResult>(found);
    }
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

// The message carries the address of the local text view, so it has to be sent and not posted; the
// view ends with this call. The procedure copies the text into the item.
uint16_t InsertListItem(Hwnd box, std::string_view text, uint16_t index) {
  return static_cast<uint16_t>(SendMsg(box, LM_INSERTITEM, index, reinterpret_cast<MParam>(&text)));
}

// The procedure writes into the local string through its address. An index out of range leaves it
// empty, which looks the same as an item without text.
std::string QueryListItemText(Hwnd box, uint16_t index) {
  std::string out;
  SendMsg(box, LM_QUERYITEMTEXT, index, reinterpret_cast<MParam>(&out));
  return out;
}

uint16_t QueryListSelection(Hwnd box) { return static_cast<uint16_t>(SendMsg(box, LM_QUERYSELECTION)); }

bool SelectListItem(Hwnd box, uint16_t index, bool select) {
  return SendMsg(box, LM_SELECTITEM, index, select ? 1 : 0) != 0;
}

uint16_t QueryListItemCount(Hwnd box) { return static_cast<uint16_t>(SendMsg(box, LM_QUERYITEMCOUNT)); }

namespace detail {
void RegisterListBoxClass() { RegisterClass(0, kListBoxClass, ListBoxProc, CS_SIZEREDRAW, 0); }
}  // namespace detail

}  // namespace vantry
