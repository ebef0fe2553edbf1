// Our own windows' ICCCM properties (class, name, the delete-window protocol, size hints, owner),
// written with the core ChangeProperty request in the ICCCM's layout: they go out before the first
// window shows, and xcb's ICCCM helpers are loaded only when another program's hints are read
// (wm_hints_library.h).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>

namespace host::x11 {

// WM_CLASS: instance "pallaster", class "Pallaster".
void SetWmClass(xcb_connection_t* c, xcb_window_t w);
// WM_NAME, Latin-1.
void SetWmName(xcb_connection_t* c, xcb_window_t w, std::string_view name);
// WM_PROTOCOLS with WM_DELETE_WINDOW alone.
void SetWmDeleteProtocol(xcb_connection_t* c, xcb_window_t w, xcb_atom_t protocols, xcb_atom_t deleteWindow);
void SetWmTransientFor(xcb_connection_t* c, xcb_window_t w, xcb_window_t owner);

// WM_NORMAL_HINTS as our windows give them: the place always (as the user's), the rest where set.
struct NormalHints {
  int32_t x = 0, y = 0;
  bool sized = false;  // the size, as the user's
  int32_t width = 0, height = 0;
  bool minimum = false;
  int32_t minWidth = 0, minHeight = 0;
  bool zeroBase = false;  // a base size of 0 by 0
  bool increments = false;
  int32_t widthInc = 0, heightInc = 0;
};
void SetWmNormalHints(xcb_connection_t* c, xcb_window_t w, const NormalHints& hints);

}  // namespace host::x11
