// The keyboard's libraries (xkbcommon and its X11 part), loaded when the keymap is first read: after
// the first picture or at the first key, so a start does not pay the loader for them before it
// shows anything. xcb's XKB requests stay linked: the XKB events are asked for at the start, so that
// no change of the modifiers before the keymap is read goes unseen.
#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <span>

namespace host::x11 {

struct Xkb {
  bool ok = false;  // false: a library or one of its functions is missing; no keymap is read
  decltype(&xkb_x11_get_core_keyboard_device_id) coreKeyboardDeviceId = nullptr;
  decltype(&xkb_x11_keymap_new_from_device) keymapNewFromDevice = nullptr;
  decltype(&xkb_x11_state_new_from_device) stateNewFromDevice = nullptr;
  decltype(&xkb_keysym_to_utf32) keysymToUtf32 = nullptr;
  decltype(&xkb_context_new) contextNew = nullptr;
  decltype(&xkb_context_unref) contextUnref = nullptr;
  decltype(&xkb_keymap_unref) keymapUnref = nullptr;
  decltype(&xkb_state_unref) stateUnref = nullptr;
  decltype(&xkb_state_update_mask) stateUpdateMask = nullptr;
  decltype(&xkb_state_key_get_one_sym) stateKeyGetOneSym = nullptr;
  decltype(&xkb_compose_table_new_from_locale) composeTableNewFromLocale = nullptr;
  decltype(&xkb_compose_table_unref) composeTableUnref = nullptr;
  decltype(&xkb_compose_state_new) composeStateNew = nullptr;
  decltype(&xkb_compose_state_unref) composeStateUnref = nullptr;
  decltype(&xkb_compose_state_feed) composeStateFeed = nullptr;
  decltype(&xkb_compose_state_get_status) composeStateGetStatus = nullptr;
  decltype(&xkb_compose_state_get_utf8) composeStateGetUtf8 = nullptr;
  decltype(&xkb_compose_state_get_one_sym) composeStateGetOneSym = nullptr;
  decltype(&xkb_compose_state_reset) composeStateReset = nullptr;
};

// The libraries' file names, in the order they are opened.
inline constexpr const char* kXkbLibraries[] = {"libxkbcommon.so.0", "libxkbcommon-x11.so.0"};

// Loads the libraries on the first call; kept for the life of the process. Any thread.
const Xkb& XkbLibrary();
// Loads the libraries of these names (tests name a missing one); what XkbLibrary does once.
Xkb LoadXkb(std::span<const char* const> names);

}  // namespace host::x11
