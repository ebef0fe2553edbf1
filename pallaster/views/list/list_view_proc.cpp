// ListViewProc: the window procedure of the Name and Text views, one case per message.
#include "vantry/scrollbar.h"
#include "views/bar_scale.h"
#include "views/list/list_internal.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

bool IsMouseMessage(vantry::Msg msg) { return msg >= vantry::VM_MOUSEMOVE && msg <= vantry::VM_BUTTON3DBLCLK; }

vantry::MResult Enable(vantry::Hwnd window, bool enable) {
  const ItemTable* t = TableOfClient(window);
  if (t && t->verticalScrollBar) {
    // The bar comes back only when the list does not fit.
    if (!enable)
      vantry::EnableWindow(t->verticalScrollBar, false);
    else if (list::ShownRows(*t) < t->count)
      vantry::EnableWindow(t->verticalScrollBar, true);
  }
  vantry::InvalidateRect(window, nullptr, false);
  return 0;
}

vantry::MResult VerticalScroll(vantry::Hwnd window, vantry::MParam mp2) {
  const ItemTable* t = TableOfClient(window);
  if (!t) return 0;
  const int top = t->topRow;
  const int rows = t->rowsVisible;
  const int16_t barPos = static_cast<int16_t>(vantry::ParamLo(mp2));
  const int slider = FromBar(barPos, ScaledLast(t->verticalScrollBar, BarLastRow(*t)));
  switch (vantry::ParamHi(mp2)) {
    case vantry::SB_LINEUP: ScrollToRow(window, top - 1, true); break;
    case vantry::SB_LINEDOWN: ScrollToRow(window, top + 1, true); break;
    case vantry::SB_PAGEUP: ScrollToRow(window, rows < 2 ? top - 1 : top - rows + 1, true); break;
    case vantry::SB_PAGEDOWN: ScrollToRow(window, rows < 2 ? top + 1 : top + rows - 1, true); break;
    case vantry::SB_SLIDERTRACK: ScrollToRow(window, slider, false); break;
    case vantry::SB_SLIDERPOSITION:
      vantry::SetScrollPos(t->verticalScrollBar, barPos);
      ScrollToRow(window, slider, true);
      break;
    default: break;
  }
  return 0;
}

vantry::MResult Character(vantry::Hwnd window, vantry::MParam mp1, vantry::MParam mp2) {
  const uint16_t flags = vantry::ParamLo(mp1);
  const uint16_t ch = vantry::ParamLo(mp2);
  const uint16_t vk = vantry::ParamHi(mp2);
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  if ((flags & vantry::KC_KEYUP) || (vantry::QueryWindowStyle(frame) & vantry::WS_MINIMIZED))
    return vantry::DefWindowProc(window, vantry::VM_CHAR, mp1, mp2);
  const bool isChar = flags & vantry::KC_CHAR;
  bool handled = false;
  if ((flags & vantry::KC_VIRTUALKEY) &&
      (!isChar || vk == vantry::VK_SPACE || vk == vantry::VK_ENTER || vk == vantry::VK_NEWLINE))
    handled = HandleListKey(window, vk, flags);
  // Only a plain character searches: Alt and Ctrl with a letter are the menus' mnemonics and the
  // frame's accelerators, which the default procedure passes on.
  if (!handled && isChar && !(flags & (vantry::KC_ALT | vantry::KC_CTRL))) handled = FindByFirstLetter(window, ch);
  return handled ? 1 : vantry::DefWindowProc(window, vantry::VM_CHAR, mp1, mp2);
}

}  // namespace

vantry::MResult ListViewProc(ItemTable* table, vantry::Hwnd window, vantry::Msg msg, vantry::MParam mp1,
                             vantry::MParam mp2) {
  if (!table) return vantry::DefWindowProc(window, msg, mp1, mp2);
  if (IsMouseMessage(msg)) {
    HandleListMouse(window, msg, vantry::ParamPoint(mp1));
    if (msg == vantry::VM_MOUSEMOVE) return 0;
    if (msg == vantry::VM_BUTTON3DOWN) {
      vantry::SetActiveWindow(window);
      return 0;
    }
    return vantry::DefWindowProc(window, msg, mp1, mp2);
  }
  switch (msg) {
    case vantry::VM_ENABLE:
      return Enable(window, mp1 != 0);
    case vantry::VM_SIZE:
      ResizeList(window, static_cast<int16_t>(vantry::ParamHi(mp2)));
      return 0;
    case vantry::VM_SETFOCUS:
      if (mp2)
        ShowFocusFrame(window);
      else
        ListFocusLost(window);
      return vantry::DefWindowProc(window, msg, mp1, mp2);
    case vantry::VM_PAINT:
      PaintList(window);
      return 1;
    case vantry::VM_TIMER:
      return ScrollTimerTick(window, static_cast<uint32_t>(mp1));
    case vantry::VM_VSCROLL:
      return VerticalScroll(window, mp2);
    case vantry::VM_CHAR:
      return Character(window, mp1, mp2);
    case kMsgListDragOver:
      return DropTarget(window, vantry::ParamPoint(mp1), vantry::ParamHi(mp2), vantry::ParamLo(mp2), false, nullptr,
                        nullptr)
                 ? 1
                 : 0;
    case kMsgListDrop:
      return static_cast<vantry::MResult>(DropItem(window, mp2));
    default:
      return vantry::DefWindowProc(window, msg, mp1, mp2);
  }
}

}  // namespace pallaster
