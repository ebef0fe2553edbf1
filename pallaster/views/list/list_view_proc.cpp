// ListViewProc: the window procedure of the Name and Text views, one case per message.
#include "vantry/scrollbar.h"
#include "views/bar_scale.h"
#include "views/list/list_internal.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

bool IsMouseMessage(vantry::Msg msg) { return msg >= vantry::VM_MOUSEMOVE && msg <= vantry::VM_BUTTON3DBLCLK; }

// The partial row counts as shown: with 5 whole rows and a partial one, 6 items leave the bar as
// it is when the window is enabled again, and 7 items switch it on.
vantry::MResult Enable(vantry::Hwnd window, const ItemTable& t, bool enable) {
  if (t.verticalScrollBar) {
    // The bar comes back only when the list does not fit.
    if (!enable)
      vantry::EnableWindow(t.verticalScrollBar, false);
    else if (list::ShownRows(t) < t.count)
      vantry::EnableWindow(t.verticalScrollBar, true);
  }
  vantry::InvalidateRect(window, nullptr, false);
  return 0;
}

// The command is in the high word of mp2 and the slider position in the low word. Target rows go
// out unclamped: a line up from row 0 asks ScrollToRow for row -1.
vantry::MResult VerticalScroll(vantry::Hwnd window, ItemTable& t, vantry::MParam mp2) {
  const int top = t.topRow;
  const int rows = t.rowsVisible;
  const int16_t barPos = static_cast<int16_t>(vantry::ParamLo(mp2));
  // The bar may hold rows scaled down to 16 bits, so its position is turned back into a row before
  // use; only the two slider commands read it.
  const int slider = FromBar(barPos, ScaledLast(t.verticalScrollBar, BarLastRow(t)));
  switch (vantry::ParamHi(mp2)) {
    case vantry::SB_LINEUP: ScrollToRow(window, t, top - 1, true); break;
    case vantry::SB_LINEDOWN: ScrollToRow(window, t, top + 1, true); break;
    // A page keeps one row in common: with 10 whole rows and row 20 on top, page up goes to row 11
    // and page down to row 29. With fewer than 2 rows that sum would stand still or go the wrong
    // way, so the step is one row.
    case vantry::SB_PAGEUP: ScrollToRow(window, t, rows < 2 ? top - 1 : top - rows + 1, true); break;
    case vantry::SB_PAGEDOWN: ScrollToRow(window, t, rows < 2 ? top + 1 : top + rows - 1, true); break;
    case vantry::SB_SLIDERTRACK: ScrollToRow(window, t, slider, false); break;
    case vantry::SB_SLIDERPOSITION:
      // The bar takes its own scaled position here, not the row number.
      vantry::SetScrollPos(t.verticalScrollBar, barPos);
      ScrollToRow(window, t, slider, true);
      break;
    default: break;
  }
  return 0;
}

vantry::MResult Character(vantry::Hwnd window, ItemTable& t, vantry::MParam mp1, vantry::MParam mp2) {
  const uint16_t flags = vantry::ParamLo(mp1);
  const uint16_t ch = vantry::ParamLo(mp2);
  const uint16_t vk = vantry::ParamHi(mp2);
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  if ((flags & vantry::KC_KEYUP) || (vantry::QueryWindowStyle(frame) & vantry::WS_MINIMIZED))
    return vantry::DefWindowProc(window, vantry::VM_CHAR, mp1, mp2);
  const bool isChar = flags & vantry::KC_CHAR;
  bool handled = false;
  // Enter opens the selected item, whose prompts' and boxes' loops may close the window.
  const TableHandle held(window);
  // A key that also yields a character is left to the letter search, except Space and Enter. Space
  // comes back handled and so never searches; Enter comes back unhandled, so the table is asked
  // for again before anything else uses it.
  if ((flags & vantry::KC_VIRTUALKEY) &&
      (!isChar || vk == vantry::VK_SPACE || vk == vantry::VK_ENTER || vk == vantry::VK_NEWLINE))
    handled = HandleListKey(window, t, vk, flags);
  // Only a plain character searches: Alt and Ctrl with a letter are the menus' mnemonics and the
  // frame's accelerators, which the default procedure passes on.
  if (!handled && isChar && !(flags & (vantry::KC_ALT | vantry::KC_CTRL)))
    if (ItemTable* now = held.Table()) handled = FindByFirstLetter(window, *now, ch);
  return handled ? 1 : vantry::DefWindowProc(window, vantry::VM_CHAR, mp1, mp2);
}

}  // namespace

vantry::MResult ListViewProc(ItemTable& t, vantry::Hwnd window, vantry::Msg msg, vantry::MParam mp1,
                             vantry::MParam mp2) {
  if (IsMouseMessage(msg)) {
    // A double click can run loops in which the window goes, so the table is not touched after
    // this call.
    HandleListMouse(window, t, msg, vantry::ParamPoint(mp1));
    if (msg == vantry::VM_MOUSEMOVE) return 0;
    if (msg == vantry::VM_BUTTON3DOWN) {
      vantry::SetActiveWindow(window);
      return 0;
    }
    return vantry::DefWindowProc(window, msg, mp1, mp2);
  }
  switch (msg) {
    case vantry::VM_ENABLE:
      return Enable(window, t, mp1 != 0);
    case vantry::VM_SIZE:
      // Only the height, the high word, matters to a single column of rows.
      ResizeList(window, t, static_cast<int16_t>(vantry::ParamHi(mp2)));
      return 0;
    case vantry::VM_SETFOCUS:
      if (mp2)
        ShowFocusFrame(window, t);
      else
        ListFocusLost(window, t);
      return vantry::DefWindowProc(window, msg, mp1, mp2);
    case vantry::VM_PAINT:
      PaintList(window, t);
      return 1;
    case vantry::VM_TIMER:
      return ScrollTimerTick(window, t, static_cast<uint32_t>(mp1));
    case vantry::VM_VSCROLL:
      return VerticalScroll(window, t, mp2);
    case vantry::VM_CHAR:
      return Character(window, t, mp1, mp2);
    // In the group list DropTarget turns the precise test on by itself; it checks both result
    // pointers before writing, so null will do.
    case kMsgListDragOver:
      return DropTarget(window, t, vantry::ParamPoint(mp1), vantry::ParamHi(mp2), vantry::ParamLo(mp2), false, nullptr,
                        nullptr)
                 ? 1
                 : 0;
    // The drop goes to the index the last drag-over query stored in ListDrag, so that query has to
    // come first.
    case kMsgListDrop:
      return static_cast<vantry::MResult>(DropItem(window, t, mp2));
    default:
      return vantry::DefWindowProc(window, msg, mp1, mp2);
  }
}

}  // namespace pallaster
