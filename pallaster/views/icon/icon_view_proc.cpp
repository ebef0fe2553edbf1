// IconViewProc: the window procedure of the Icon view, one case per message.
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

// The mouse messages are taken as one unbroken range of numbers, both ends included.
bool IsMouseMessage(vantry::Msg msg) { return msg >= vantry::VM_MOUSEMOVE && msg <= vantry::VM_BUTTON3DBLCLK; }

void Paint(vantry::Hwnd window, ItemTable& table) {
  if (vantry::QueryCursor() == window) vantry::DestroyCursor(window);
  gpi::Rect update;
  gpi::Ps ps = vantry::BeginPaint(window, &update);
  SelectLabelFont(ps);
  // The label font is already selected here, because the layout measures titles in this same
  // space. Laying out before PaintIcons keeps the paint from using stale rectangles.
  if (table.iconFlags & kIconLayoutNeeded) LayoutIcons(window, &table, &ps, true);
  // The layout may have re-laid the frame; the table is the same block.
  ps.colorMode = gpi::ColorMode::Rgb;
  PaintIcons(table, ps, update);
  vantry::EndPaint(ps);
}

}  // namespace

vantry::MResult IconViewProc(ItemTable& table, vantry::Hwnd window, vantry::Msg msg, vantry::MParam mp1,
                             vantry::MParam mp2) {
  // IconMouse gives no answer of its own, so the default procedure still sees the message and
  // supplies the result.
  if (IsMouseMessage(msg)) {
    IconMouse(window, table, msg, vantry::ParamPoint(mp1));
    return vantry::DefWindowProc(window, msg, mp1, mp2);
  }
  switch (msg) {
    case vantry::VM_SIZE:
      // The high halves are signed 16-bit heights, the old one in mp1 and the new one in mp2: 300
      // to 340 gives 40. With y upward from the lower left, adding that difference keeps items at
      // their distance from the top edge.
      ShiftOnResize(window, &table, static_cast<int16_t>(vantry::ParamHi(mp2)) -
                                       static_cast<int16_t>(vantry::ParamHi(mp1)));
      return 0;
    case vantry::VM_PAINT:
      Paint(window, table);
      return 1;
    case vantry::VM_VSCROLL:
      ScrollVertically(window, table, vantry::ParamHi(mp2), static_cast<int16_t>(vantry::ParamLo(mp2)));
      return 0;
    case vantry::VM_HSCROLL:
      ScrollHorizontally(window, table, vantry::ParamHi(mp2), static_cast<int16_t>(vantry::ParamLo(mp2)));
      return 0;
    case vantry::VM_CHAR:
      return IconCharacter(window, table, mp1, mp2);
    case kMsgIconDragOver:
    case kMsgIconDragLeave:
      return IconDragQuery(window, msg, reinterpret_cast<void*>(mp1));
    case kMsgIconDrop:
      IconDrop(window, &table, reinterpret_cast<void*>(mp1));
      return 0;
    default:
      return vantry::DefWindowProc(window, msg, mp1, mp2);
  }
}

}  // namespace pallaster
