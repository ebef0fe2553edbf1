// The receiving side of the XDND protocol (versions 3 to 5) for the host's windows: file drags from
// other programs become the file drag-over query and the file drop message (host/file_drop.h).
//
// Enter: the drag offers types; only "text/uri-list" is taken. Position: the names are fetched from
// the drag's selection once, the first time (the answer waits for them), then the window under the
// pointer gets the drag-over query and its answer is the status sent back. Drop: the window that
// took the last position gets the file drop message; Finished tells the source whether it did.
// Everything the source sends is checked: messages from another window than the one that entered are
// ignored, and names are bounded and validated before any window sees them.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantry/vantry.h"
#include "xcb_util.h"

namespace host::x11 {

struct XdndAtoms {
  xcb_atom_t aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, uriList,
      property, incr;
  static constexpr std::array<std::string_view, 13> kNames{
      "XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished",
      "XdndSelection", "XdndTypeList", "XdndActionCopy", "text/uri-list", "PALLASTER_XDND_NAMES", "INCR"};
  static XdndAtoms Intern(AtomCache& cache);
};

class XdndTarget {
 public:
  struct Hooks {
    // Root coordinates to a point on the desktop; false when outside the Vantry screen.
    std::function<bool(int16_t rootX, int16_t rootY, vantry::Point& out)> toDesktop;
    std::function<void(std::string_view)> notice;
    // Desktop mode: whether a window is one of the host's, each of which takes drags; without it
    // only the window given takes them.
    std::function<bool(xcb_window_t)> owns;
  };
  XdndTarget(xcb_connection_t* c, AtomCache& atoms, xcb_window_t window, uint16_t oneStart, Hooks hooks);
  // Says on the window (the one given, without an argument) that it takes drops.
  void Advertise() { Advertise(window_); }
  void Advertise(xcb_window_t window);
  // True when the event belonged to XDND.
  bool HandleClientMessage(const xcb_client_message_event_t& ev);
  bool HandleSelectionNotify(const xcb_selection_notify_event_t& ev);

 private:
  enum class Data { None, Requested, Ready, Refused };
  struct Drag {
    xcb_window_t source = 0;
    xcb_window_t window = 0;  // ours that the drag entered
    bool offersFiles = false;
    Data data = Data::None;
    xcb_timestamp_t requestTime = 0;
    std::vector<std::string> paths;
    uint16_t kind = 0;
    bool positionWaiting = false;
    int16_t rootX = 0, rootY = 0;
    bool dropWaiting = false;
    vantry::Hwnd target = 0;  // the window that took the last position, or 0
    vantry::Point at;
  };
  bool OffersUriList(xcb_window_t source, const uint32_t* data);
  bool Ours(xcb_window_t window) const { return hooks_.owns ? hooks_.owns(window) : window == window_; }
  void Position();
  void Drop();
  void SendStatus(bool accept);
  void SendFinished(bool accepted);
  void ReadNames(xcb_atom_t property);

  xcb_connection_t* c_;
  xcb_window_t window_;
  uint16_t oneStart_;
  Hooks hooks_;
  XdndAtoms atoms_;
  std::string hostName_;
  std::optional<Drag> drag_;
};

}  // namespace host::x11
