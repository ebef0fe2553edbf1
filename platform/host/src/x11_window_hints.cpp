/*
 * Each function queues one ChangeProperty request in replace mode, so a repeated call overwrites
 * the earlier value. Nothing here flushes or waits for a reply: the requests leave with the
 * connection's next flush.
 */
#include "x11_window_hints.h"

#include <xcb/xcb_icccm.h>  // the size hints' layout and flags

namespace host::x11 {

void SetWmClass(xcb_connection_t* c, xcb_window_t w) {
  // Both names with their closing zero bytes.
  constexpr char kClass[] = "pallaster\0Pallaster";
  // sizeof counts the array's implicit last zero too: 9 + 1 + 9 + 1 = 20 bytes.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
}

void SetWmName(xcb_connection_t* c, xcb_window_t w, std::string_view name) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(name.size()), name.data());
}

void SetWmDeleteProtocol(xcb_connection_t* c, xcb_window_t w, xcb_atom_t protocols, xcb_atom_t deleteWindow) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
}

void SetWmTransientFor(xcb_connection_t* c, xcb_window_t w, xcb_window_t owner) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
}

void SetWmNormalHints(xcb_connection_t* c, xcb_window_t w, const NormalHints& h) {
  xcb_size_hints_t hints{};
  hints.flags = XCB_ICCCM_SIZE_HINT_US_POSITION;
  hints.x = h.x;
  hints.y = h.y;
  if (h.sized) {
    hints.flags |= XCB_ICCCM_SIZE_HINT_US_SIZE;
    hints.width = h.width;
    hints.height = h.height;
  }
  if (h.minimum) {
    hints.flags |= XCB_ICCCM_SIZE_HINT_P_MIN_SIZE;
    hints.min_width = h.minWidth;
    hints.min_height = h.minHeight;
  }
  // The flag is enough, as the zeroed struct already holds a base of 0 by 0. Without it, ICCCM has
  // increments counted from the minimum size.
  if (h.zeroBase) hints.flags |= XCB_ICCCM_SIZE_HINT_BASE_SIZE;
  if (h.increments) {
    hints.flags |= XCB_ICCCM_SIZE_HINT_P_RESIZE_INC;
    hints.width_inc = h.widthInc;
    hints.height_inc = h.heightInc;
  }
  // The length is given in 32-bit items, not bytes: 72 / 4 = 18.
  static_assert(sizeof hints == 18 * 4, "WM_SIZE_HINTS is 18 longs");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                      sizeof hints / 4, &hints);
}

}  // namespace host::x11
