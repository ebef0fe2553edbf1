// xcb's helpers for the window manager's hints (EWMH and ICCCM), loaded the first time the desktop's
// other windows are listed, moved, activated or closed, or a started program's window is given its
// start state: a start shows its windows without them (our own windows' ICCCM properties are
// written with the core protocol, x11_window_hints.h). The EWMH atoms are interned then too.
#pragma once

#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <span>

namespace host::x11 {

struct WmHintsFunctions {
  bool ok = false;  // false: a library or one of its functions is missing
  decltype(&xcb_ewmh_init_atoms) initAtoms = nullptr;
  decltype(&xcb_ewmh_init_atoms_replies) initAtomsReplies = nullptr;
  decltype(&xcb_ewmh_request_moveresize_window) requestMoveresizeWindow = nullptr;
  decltype(&xcb_ewmh_request_change_active_window) requestChangeActiveWindow = nullptr;
  decltype(&xcb_ewmh_request_close_window) requestCloseWindow = nullptr;
  decltype(&xcb_ewmh_request_change_wm_state) requestChangeWmState = nullptr;
  decltype(&xcb_ewmh_send_client_message) sendClientMessage = nullptr;
  decltype(&xcb_icccm_get_wm_normal_hints) getWmNormalHints = nullptr;
  decltype(&xcb_icccm_get_wm_normal_hints_reply) getWmNormalHintsReply = nullptr;
  decltype(&xcb_icccm_get_wm_hints) getWmHints = nullptr;
  decltype(&xcb_icccm_get_wm_hints_reply) getWmHintsReply = nullptr;
};

// The libraries' file names: EWMH's, then ICCCM's.
inline constexpr const char* kWmHintsLibraries[] = {"libxcb-ewmh.so.2", "libxcb-icccm.so.4"};

// Loads the libraries on the first call; kept for the life of the process. Any thread.
const WmHintsFunctions& WmHintsLibrary();
// Loads the libraries of these names (tests name a missing one); what WmHintsLibrary does once.
WmHintsFunctions LoadWmHints(std::span<const char* const> names);

}  // namespace host::x11
