// Desktop mode: the desktop's other programs' windows, through the window manager's standard hints
// (EWMH and ICCCM, read and requested with xcb-ewmh and xcb-icccm). Listing, moving, activating and
// closing them runs on a connection of its own, since the program's threads call it while the
// host's input thread waits on the host's connection; the start-up watch (a started program's
// first window gets its start state) runs on the host's connection, on the input thread.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "wm_hints_library.h"
#include "vantry/other_windows.h"
#include "x11_desktop.h"
#include "xcb_util.h"

namespace host::x11 {

// The window manager's hints on one connection: its atoms, interned once. Ask loads the library and
// sends the requests, Take reads the answers, so that other questions can go out between the two.
// Once ready, f holds the library's functions.
struct Ewmh {
  xcb_ewmh_connection_t ewmh{};
  int screenNumber = 0;
  bool ready = false;
  const WmHintsFunctions* f = nullptr;
  void Ask(xcb_connection_t* c);
  bool Take(xcb_window_t root);
  ~Ewmh();

 private:
  xcb_intern_atom_cookie_t* cookies_ = nullptr;
};

class OtherClients : public vantry::OtherWindows {
 public:
  // watch: the host's connection (its events come to Handle; the host selects the root's property
  // changes), with its atoms (kAtoms) already asked for; the window manager's other atoms are
  // interned on it when a started program's window first needs them.
  // display: opened once more for the calls from other threads, at the first call.
  // waitChanged: the wait pointer is to be shown or taken away; notice: tells the user of a failure.
  OtherClients(xcb_connection_t* watch, AtomCache& atoms, const xcb_screen_t* screen,
               const std::string& display, int scale, std::function<vantry::Size()> size, DesktopWindows& ours,
               std::function<void()> waitChanged, std::function<void(std::string_view)> notice);
  ~OtherClients() override;
  // Reads the atoms and asks for the client list; TakeClientList reads it, once other questions
  // have gone out behind it.
  bool Open(std::string& error);
  void TakeClientList();
  // The atoms this asks the host's connection for.
  static constexpr std::array<std::string_view, 7> kAtoms{"_NET_STARTUP_ID", "UTF8_STRING", "WM_PROTOCOLS",
                                                          "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "_NET_CLIENT_LIST",
                                                          "_NET_WM_PID"};

  // On the input thread: the root's client list changed. True when the event was that.
  bool Handle(const xcb_generic_event_t* ev);
  // Ends the waits for start-up whose time is up or whose process has gone; the milliseconds
  // until it should look again, -1 when nothing is awaited.
  int32_t Tick();
  // A started program's window is still awaited: the wait pointer shows over our windows.
  bool Waiting() const;

  std::vector<vantry::OtherWindow> List() override;
  bool Place(uint32_t id, int32_t x, int32_t y, int32_t cx, int32_t cy) override;
  bool Activate(uint32_t id) override;
  bool Close(uint32_t id) override;
  std::string BeginStart(const vantry::StartState& state) override;
  void Started(std::string_view startupId, pid_t pid) override;

  // How long a started program's first window is waited for.
  static constexpr std::chrono::milliseconds kStartupWait{10000};

 private:
  struct Pending {
    std::string id;
    pid_t pid = 0;
    bool started = false;
    vantry::StartState state;
    std::chrono::steady_clock::time_point deadline;
  };
  void OnClientList();
  void Match(xcb_window_t w);
  void Apply(xcb_window_t w, const vantry::StartState& state);
  void SetWaiting(size_t pendingBefore);
  // Drops the error events that requests about gone windows leave on the calls' connection.
  void Drain();
  // The calls' connection, made at the first call (callsMu_ held); null when it cannot be made.
  xcb_connection_t* Calls();
  // The window manager's atoms on the watch, interned at the first need (input thread); null when
  // they cannot be had.
  Ewmh* WatchEwmh();

  xcb_connection_t* watch_;
  AtomCache& atoms_;
  const xcb_screen_t* screen_;
  std::string display_;
  int scale_;
  std::function<vantry::Size()> size_;
  DesktopWindows& ours_;
  std::function<void()> waitChanged_;
  std::function<void(std::string_view)> notice_;
  Ewmh watchEwmh_;
  bool watchEwmhTried_ = false;
  xcb_get_property_cookie_t listCookie_{};
  bool listAsked_ = false;
  Connection calls_;
  bool callsTried_ = false;
  Ewmh callsEwmh_;
  std::mutex callsMu_;  // the calls' connection's error queue is drained by one caller at a time
  xcb_atom_t startupIdAtom_ = 0, utf8_ = 0, wmDelete_ = 0, wmProtocols_ = 0, changeState_ = 0, clientList_ = 0,
             wmPid_ = 0;
  std::string hostName_;

  mutable std::mutex mu_;  // the waits and what was found: BeginStart comes from the program's thread
  std::vector<Pending> pending_;
  uint32_t serial_ = 0;
  std::map<xcb_window_t, pid_t> startedWindows_;  // windows found by their start-up id, with the process
  std::set<xcb_window_t> known_;                  // the client list as last seen (input thread only)
};

}  // namespace host::x11
