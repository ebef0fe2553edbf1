// xcb's helpers for the window manager's hints (EWMH), loaded the first time the desktop's other
// windows are listed, moved, activated or closed, or a started program's window is given its start
// state: a start shows its windows without them. Their atoms are interned then too.
#pragma once

#include <xcb/xcb_ewmh.h>

namespace host::x11 {

struct EwmhFunctions {
  bool ok = false;  // false: the library or one of its functions is missing
  decltype(&xcb_ewmh_init_atoms) initAtoms = nullptr;
  decltype(&xcb_ewmh_init_atoms_replies) initAtomsReplies = nullptr;
  decltype(&xcb_ewmh_request_moveresize_window) requestMoveresizeWindow = nullptr;
  decltype(&xcb_ewmh_request_change_active_window) requestChangeActiveWindow = nullptr;
  decltype(&xcb_ewmh_request_close_window) requestCloseWindow = nullptr;
  decltype(&xcb_ewmh_request_change_wm_state) requestChangeWmState = nullptr;
  decltype(&xcb_ewmh_send_client_message) sendClientMessage = nullptr;
};

inline constexpr const char* kEwmhLibrary = "libxcb-ewmh.so.2";

// Loads the library on the first call; kept for the life of the process. Any thread.
const EwmhFunctions& EwmhLibrary();
// Loads the library of this name (tests name a missing one); what EwmhLibrary does once.
EwmhFunctions LoadEwmh(const char* name);

}  // namespace host::x11
