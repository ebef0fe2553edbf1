// The keyboard in the list views: the navigation keys, Enter, and the search by first letter.
#include <string>

#include "kernel/codepage.h"
#include "launch/open_item.h"
#include "common/context.h"
#include "views/list/list_internal.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

// A navigation key's target row e and new top row b, from the row d it starts at.
struct KeyMove {
  bool known = false;
  int e = 0;
  int b = 0;
};

KeyMove MoveFor(const ItemTable& t, uint16_t vk, bool ctrl, int d) {
  const int rows = t.rowsVisible;
  const int last = t.count - 1;
  switch (vk) {
    case vantry::VK_UP:
      return ctrl ? KeyMove{true, 0, 0} : KeyMove{true, d - 1, t.topRow};
    case vantry::VK_HOME:
      return {true, 0, 0};
    case vantry::VK_DOWN:
      return ctrl ? KeyMove{true, last, last} : KeyMove{true, d + 1, t.topRow};
    case vantry::VK_END:
      return {true, last, last};
    case vantry::VK_PAGEUP:
    case vantry::VK_F7: {
      const int e = rows < 2 ? d - 1 : d - rows + 1;
      return {true, e, e};
    }
    case vantry::VK_PAGEDOWN:
    case vantry::VK_F8: {
      const int e = rows < 2 ? d + 1 : d + rows - 1;
      return {true, e, e - rows + 1};
    }
    default:
      return {};
  }
}

// The character upper-cased in the active code page, as the bytes of one character.
std::string UpperChar(std::string_view ch) { return kernel::UpperCased(ch, Starter().dbcs.codePage); }

}  // namespace

bool HandleListKey(vantry::Hwnd window, ItemTable& t, uint16_t vk, uint16_t flags) {
  if (vk == vantry::VK_ENTER || vk == vantry::VK_NEWLINE) {
    // The open runs loops (prompts, boxes) in which the window may go: the table is not used after.
    OpenItem(window, &t, -1, {});
    return false;  // the key goes on to the default procedure as well
  }
  if (vk == vantry::VK_SPACE) return true;
  const int selected = list::SelectedOf(t);
  const int d = selected >= 0 ? selected : t.topRow;
  KeyMove k = MoveFor(t, vk, flags & vantry::KC_CTRL, d);
  if (!k.known) return false;
  if (t.count == 0) return true;  // nothing to move to
  k.e = std::clamp(k.e, 0, t.count - 1);
  if (k.e < k.b) --k.b;
  if (k.e >= k.b + t.rowsVisible) ++k.b;
  if (k.e == d) return true;
  SelectRow(window, t, d, false);
  ScrollToRow(window, t, k.b, true);
  SelectRow(window, t, k.e, true);
  return true;
}

bool FindByFirstLetter(vantry::Hwnd window, ItemTable& t, uint16_t ch) {
  if (ch >= 256 || t.count == 0) return false;
  const char byte = static_cast<char>(ch);
  const std::string wanted = UpperChar(std::string_view(&byte, 1));
  const int selected = list::SelectedOf(t);
  const uint16_t codePage = Starter().dbcs.codePage;
  // From the item after the selected one round to the selected one itself, which comes last.
  int i = selected + 1;
  for (int n = 0; n <= t.count; ++n, ++i) {
    if (i >= t.count) i = 0;
    const char* title = t.Entry(i).title ? t.Entry(i).title : "";
    if (!*title) continue;
    const std::string_view rest(title);
    // A double-byte first character keeps both bytes and so never equals a single-byte one.
    const size_t len = std::max<size_t>(1, kernel::CharLength(rest, codePage));
    if (UpperChar(rest.substr(0, len)) == wanted) {
      EnsureVisible(window, t, i);
      SelectRow(window, t, i, true);
      ShowFocusFrame(window, t);
      return true;
    }
  }
  return false;
}

}  // namespace pallaster
