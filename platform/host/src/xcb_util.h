// Small RAII pieces for xcb: the connection, replies and events (freed with free), atoms.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace host::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using XPtr = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

// Interns several names in one round trip: every request goes out before the first answer is
// awaited. XCB_ATOM_NONE for a name the server did not answer.
template <size_t N>
std::array<xcb_atom_t, N> InternAtoms(xcb_connection_t* c, const std::array<std::string_view, N>& names) {
  std::array<xcb_intern_atom_cookie_t, N> cookies;
  for (size_t i = 0; i < N; ++i)
    cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(names[i].size()), names[i].data());
  std::array<xcb_atom_t, N> atoms{};
  for (size_t i = 0; i < N; ++i) {
    XPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
    atoms[i] = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  return atoms;
}

// Sends a 32-bit client message to a window.
inline void SendClientMessage(xcb_connection_t* c, xcb_window_t to, xcb_atom_t type, const uint32_t (&data)[5]) {
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = to;
  ev.type = type;
  for (int i = 0; i < 5; ++i) ev.data.data32[i] = data[i];
  // xcb_send_event copies 32 bytes from the pointer, the size of every X event.
  static_assert(sizeof(ev) == 32);
  xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
}

}  // namespace host::x11
