// Small pieces for xcb: the connection, replies and events (freed with free), atoms.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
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

// The atoms of one connection. Ask sends the requests for names not asked before and waits for
// nothing; Get reads the answers, so that names asked together cost one round trip however many
// parts ask for them. XCB_ATOM_NONE for a name the server did not answer. Any thread.
class AtomCache {
 public:
  explicit AtomCache(xcb_connection_t* c) : c_(c) {}

  void Ask(std::span<const std::string_view> names) {
    std::lock_guard lk(mu_);
    for (std::string_view name : names) AskLocked(name);
  }

  template <size_t N>
  std::array<xcb_atom_t, N> Get(const std::array<std::string_view, N>& names) {
    std::lock_guard lk(mu_);
    for (std::string_view name : names) AskLocked(name);
    std::array<xcb_atom_t, N> atoms{};
    for (size_t i = 0; i < N; ++i) atoms[i] = GetLocked(names[i]);
    return atoms;
  }

 private:
  struct Entry {
    xcb_intern_atom_cookie_t cookie{};
    bool answered = false;
    xcb_atom_t atom = XCB_ATOM_NONE;
  };
  Entry& AskLocked(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
      it = entries_.emplace(std::string(name), Entry{}).first;
      it->second.cookie = xcb_intern_atom(c_, 0, static_cast<uint16_t>(name.size()), name.data());
    }
    return it->second;
  }
  xcb_atom_t GetLocked(std::string_view name) {
    Entry& e = AskLocked(name);
    if (!e.answered) {
      XPtr<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c_, e.cookie, nullptr));
      e.atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
      e.answered = true;
    }
    return e.atom;
  }

  xcb_connection_t* c_;
  std::mutex mu_;
  std::map<std::string, Entry, std::less<>> entries_;
};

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
