// The keyboard in the Icon view: opening, paging, moving the selection in reading order or along
// columns, the first-letter search and the hidden quit key.
#include <cstdint>
#include <string>

#include "kernel/codepage.h"
#include "launch/open_item.h"
#include "common/context.h"
#include "vantry/frame.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

// Counts whole cells from the workspace's top edge down to the icon's bottom, so icons of
// different heights on one grid row compare equal. With cells 80 high and iconTop 400, a bottom of
// 350 gives 50 / 80 = row 0 and a bottom of 270 gives 130 / 80 = row 1.
int32_t RowOf(const ItemTable& t, const ItemEntry& e) { return (t.iconTop - e.iconRect.yBottom) / Metrics().cellHeight; }
// The icon's centre over the cell width, with both doubled to avoid halving first: edges 134 and
// 166 with cells 100 wide give 300 / 200 = column 1. Using the centre keeps wide and narrow icons
// of one column together.
int32_t ColumnOf(const ItemEntry& e) { return (e.iconRect.xLeft + e.iconRect.xRight) / (2 * Metrics().cellWidth); }

std::string UpperChar(std::string_view ch) { return kernel::UpperCased(ch, Starter().dbcs.codePage); }

// Whether the title starts with the (upper-cased) single-byte character.
bool StartsWith(const ItemEntry& e, const std::string& wanted) {
  const char* title = e.title ? e.title : "";
  if (!*title) return false;
  const std::string_view rest(title);
  // The search holds one byte, so a title that begins with a longer character cannot match and
  // must not be compared by its first byte alone.
  if (kernel::CharLength(rest, Starter().dbcs.codePage) > 1) return false;
  return UpperChar(rest.substr(0, 1)) == wanted;
}

// The best candidate so far by (major, minor); ties keep the first found in the chain.
struct Choice {
  // While this is -1 nothing has been found, and major and minor mean nothing; the walks test it
  // before comparing.
  int index = -1;
  int32_t major = 0, minor = 0;
};

// Answers 1 when there was a candidate to select and 0 when not, which is how IconCharacter knows
// to search again from the top.
int Pick(vantry::Hwnd window, ItemTable& table, int choice) {
  if (choice < 0) return 0;
  SelectIcon(window, &table, choice, true);
  return 1;
}

bool HasSelection(const ItemTable& t) { return icon::ValidIndex(t, t.selected); }

}  // namespace

// One walk over the chain finds the nearest item further right in the selection's row and, as a
// fallback, the leftmost item of the nearest row below. The chain's own order only settles ties,
// so it need not be sorted. A nonzero ch limits both to titles starting with it.
int StepRight(vantry::Hwnd window, ItemTable& table, uint16_t ch, bool wrap) {
  // Without this test the cast to char below would keep only the low byte: 0x8141 would search for
  // 0x41, an "A".
  if (ch >= 256) return 0;
  std::string wanted;
  if (ch) {
    const char byte = static_cast<char>(ch);
    wanted = UpperChar(std::string_view(&byte, 1));
  }
  // Without a selection the walk starts before the first row.
  if (!HasSelection(table)) wrap = true;
  // With these values no item shares the reference row and all lie after it, so the walk yields
  // the top row's leftmost item.
  int32_t refRow = INT32_MIN, refLeft = INT32_MIN;
  if (!wrap) {
    const ItemEntry& s = table.Entry(table.selected);
    refRow = RowOf(table, s);
    refLeft = s.iconRect.xLeft;
  }
  Choice same, later;
  icon::ForEachInChain(table, [&](int i) {
    // The comparison below accepts an equal left edge, so the selected item would find itself.
    // When wrapping it stays in, as it may be the only match for a letter.
    if (!wrap && i == table.selected) return;
    const ItemEntry& e = table.Entry(i);
    if (ch && !StartsWith(e, wanted)) return;
    const int32_t row = RowOf(table, e), left = e.iconRect.xLeft;
    if (row == refRow && left >= refLeft) {
      if (same.index < 0 || left < same.minor) same = {i, row, left};
    } else if (row > refRow) {
      // The row decides before the left edge: among (row 2, left 10), (row 1, left 200) and (row
      // 1, left 100) the last is kept.
      if (later.index < 0 || row < later.major || (row == later.major && left < later.minor)) later = {i, row, left};
    }
  });
  return Pick(window, table, same.index >= 0 ? same.index : later.index);
}

// The mirror of StepRight without a letter: the nearest item to the left in the row, else the
// rightmost of the nearest row above. Wrapping starts past the last row and so gives the bottom
// row's rightmost item, which is what End uses.
int StepLeft(vantry::Hwnd window, ItemTable& table, bool wrap) {
  if (!HasSelection(table)) wrap = true;
  int32_t refRow = INT32_MAX, refLeft = INT32_MAX;
  if (!wrap) {
    const ItemEntry& s = table.Entry(table.selected);
    refRow = RowOf(table, s);
    refLeft = s.iconRect.xLeft;
  }
  Choice same, earlier;
  icon::ForEachInChain(table, [&](int i) {
    if (!wrap && i == table.selected) return;
    const ItemEntry& e = table.Entry(i);
    const int32_t row = RowOf(table, e), left = e.iconRect.xLeft;
    if (row == refRow && left <= refLeft) {
      if (same.index < 0 || left > same.minor) same = {i, row, left};
    } else if (row < refRow) {
      if (earlier.index < 0 || row > earlier.major || (row == earlier.major && left > earlier.minor))
        earlier = {i, row, left};
    }
  });
  return Pick(window, table, same.index >= 0 ? same.index : earlier.index);
}

int StepDown(vantry::Hwnd window, ItemTable& table) {
  if (!HasSelection(table)) return StepRight(window, table, 0, true);
  const ItemEntry& s = table.Entry(table.selected);
  const int32_t refCol = ColumnOf(s), refBottom = s.iconRect.yBottom;
  Choice same, next;
  icon::ForEachInChain(table, [&](int i) {
    if (i == table.selected) return;
    const ItemEntry& e = table.Entry(i);
    const int32_t col = ColumnOf(e), bottom = e.iconRect.yBottom;
    // As y grows upward, lower items have smaller bottoms, and the nearest one below has the
    // largest of them.
    if (col == refCol && bottom <= refBottom) {
      if (same.index < 0 || bottom > same.minor) same = {i, col, bottom};
    } else if (col > refCol) {
      // With nothing below, the selection goes on to the top item of the nearest occupied column
      // to the right.
      if (next.index < 0 || col < next.major || (col == next.major && bottom > next.minor)) next = {i, col, bottom};
    }
  });
  return Pick(window, table, same.index >= 0 ? same.index : next.index);
}

int StepUp(vantry::Hwnd window, ItemTable& table) {
  if (!HasSelection(table)) return StepRight(window, table, 0, true);
  const ItemEntry& s = table.Entry(table.selected);
  const int32_t refCol = ColumnOf(s), refBottom = s.iconRect.yBottom;
  Choice same, next;
  icon::ForEachInChain(table, [&](int i) {
    if (i == table.selected) return;
    const ItemEntry& e = table.Entry(i);
    const int32_t col = ColumnOf(e), bottom = e.iconRect.yBottom;
    if (col == refCol && bottom >= refBottom) {
      if (same.index < 0 || bottom < same.minor) same = {i, col, bottom};
    } else if (col < refCol) {
      // The nearest occupied column to the left, entered at its lowest item: of bottoms 300 and
      // 100 it takes 100.
      if (next.index < 0 || col > next.major || (col == next.major && bottom < next.minor)) next = {i, col, bottom};
    }
  });
  return Pick(window, table, same.index >= 0 ? same.index : next.index);
}

// Answers 1 for a key the view takes even if nothing moved, so that an arrow at the edge does not
// travel on to the frame. An empty table takes no keys.
int IconKeys(vantry::Hwnd window, ItemTable& table, uint16_t vk, uint16_t flags) {
  if (table.count == 0) return 0;
  const bool ctrl = flags & vantry::KC_CTRL;
  switch (vk) {
    case vantry::VK_NEWLINE:
    case vantry::VK_ENTER:
      OpenItem(window, &table, -1, {});
      break;
    case vantry::VK_PAGEUP:
      if (ctrl)
        ScrollHorizontally(window, table, vantry::SB_PAGELEFT, 0);
      else
        ScrollVertically(window, table, vantry::SB_PAGEUP, 0);
      break;
    case vantry::VK_PAGEDOWN:
      if (ctrl)
        ScrollHorizontally(window, table, vantry::SB_PAGERIGHT, 0);
      else
        ScrollVertically(window, table, vantry::SB_PAGEDOWN, 0);
      break;
    case vantry::VK_HOME: StepRight(window, table, 0, true); break;
    case vantry::VK_END: StepLeft(window, table, true); break;
    case vantry::VK_LEFT: StepLeft(window, table, false); break;
    case vantry::VK_RIGHT: StepRight(window, table, 0, false); break;
    case vantry::VK_UP: StepUp(window, table); break;
    case vantry::VK_DOWN: StepDown(window, table); break;
    case vantry::VK_F4:
      // The hidden way out: Shift, Ctrl and Alt with F4 end the program.
      if ((flags & vantry::KC_SHIFT) && ctrl && (flags & vantry::KC_ALT)) {
        Starter().quitAllowed = 1;
        vantry::PostMsg(0, vantry::VM_QUIT);
      }
      break;
    // Taken without effect, which keeps a space from reaching the first-letter search.
    case vantry::VK_SPACE:
      break;
    default:
      // Menu keys (F10, Alt and its mnemonics) must reach the frame.
      return 0;
  }
  return 1;
}

vantry::MResult IconCharacter(vantry::Hwnd window, ItemTable& table, vantry::MParam mp1, vantry::MParam mp2) {
  const uint16_t flags = vantry::ParamLo(mp1);
  const uint16_t ch = vantry::ParamLo(mp2);
  const uint16_t vk = vantry::ParamHi(mp2);
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  // Keys the view does not take go on to the frame (menu keys, the system's keys).
  auto notProcessed = [&] { return vantry::DefWindowProc(window, vantry::VM_CHAR, mp1, mp2); };
  // Key releases are passed on first, or one keystroke would act twice.
  if ((flags & vantry::KC_KEYUP) || (vantry::QueryWindowStyle(frame) & vantry::WS_MINIMIZED)) return notProcessed();
  if (flags & vantry::KC_VIRTUALKEY) {
    const bool isChar = flags & vantry::KC_CHAR;
    // A key that also yields a character is left to the search below, except Enter and Space,
    // which act as keys.
    if (!isChar || vk == vantry::VK_NEWLINE || vk == vantry::VK_ENTER || vk == vantry::VK_SPACE)
      if (IconKeys(window, table, vk, flags) == 1) return 1;
  }
  // Alt and Ctrl with a letter are the menu's mnemonics and the frame's keys, not a search.
  if ((flags & vantry::KC_CHAR) && !(flags & (vantry::KC_ALT | vantry::KC_CTRL))) {
    // The first pass looks only past the selection, the second from the top. With Alpha, Beta and
    // Apex in a row and Apex selected, "a" finds nothing further on and then selects Alpha. The
    // character counts as taken even when neither pass matches.
    if (!StepRight(window, table, ch, false)) StepRight(window, table, ch, true);
    return 1;
  }
  return notProcessed();
}

}  // namespace pallaster
