// Desktop mode: the Vantry screen is the X screen, and every shown top-level Vantry window is an X
// window of its own at its place, showing its part of the host's picture of the whole screen (an X
// pixmap the screen image draws into). The engine's z-order among its windows is what the X stacking
// among them follows. Frames and dialogs are managed by the window manager (undecorated: Vantry
// draws its own frame); everything else (menus, icons, drag pictures, the cover) is override-redirect.
// Minimized frames' icons lie below every other window, in the engine and on the X screen.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <map>
#include <mutex>
#include <vector>

#include "vantry/vantry.h"
#include "x11_workarea.h"
#include "xcb_util.h"

namespace host::x11 {

class XdndTarget;

class DesktopWindows {
 public:
  // showing: told at every sync, before any X window is made or moved, where the shown top-level
  // windows lie (Vantry coordinates), so that the picture is right there when they show it.
  // The atoms this asks for.
  static constexpr std::array<std::string_view, 10> kAtoms{
      "WM_PROTOCOLS",        "WM_DELETE_WINDOW",           "_NET_WM_NAME",
      "UTF8_STRING",         "_MOTIF_WM_HINTS",            "_NET_WM_WINDOW_TYPE",
      "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_ACTIVE_WINDOW",
      "_NET_WM_ICON"};
  DesktopWindows(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen, uint8_t depth, xcb_pixmap_t picture, int scale,
                 uint32_t eventMask, xcb_cursor_t cursor, XdndTarget* xdnd,
                 std::function<void(const gpi::Region&)> showing);
  ~DesktopWindows();
  DesktopWindows(const DesktopWindows&) = delete;
  DesktopWindows& operator=(const DesktopWindows&) = delete;

  // Mirrors the engine's top-level windows: new ones get an X window, gone ones lose it, places,
  // visibility, titles and stacking follow. On the input thread, outside the engine's lock.
  void Sync(vantry::Size screen);
  // The picture changed within these rectangles (X pixels): the windows that show them copy them.
  void Show(const std::vector<XRect>& damage);
  // Events about our windows (exposure, the window manager's moves, activation, its close);
  // true when handled.
  bool Handle(const xcb_generic_event_t* ev, vantry::Size screen);
  bool Owns(xcb_window_t w) const;
  // No X window of ours yet (or none left).
  bool Empty() const;
  // Another program's window is being activated: the engine's activation of hwnd (the window that
  // took over when ours lost it) is not asked of the window manager, which would undo it.
  void KeepActivationHere(vantry::Hwnd hwnd);
  // The Vantry window an X window of ours shows; 0 for any other window.
  vantry::Hwnd HwndOf(xcb_window_t w) const;
  void SetCursor(xcb_cursor_t cursor);
  // The screen changed size: the picture is a new pixmap.
  void SetPicture(xcb_pixmap_t picture);
  // The X window of a Vantry window; 0 when it has none (for tests and tools).
  xcb_window_t WindowOf(vantry::Hwnd hwnd) const;

 private:
  struct Mirror {
    vantry::Hwnd hwnd = 0;
    xcb_window_t xw = 0;
    XRect rect;           // X pixels on the root, as we last put it
    bool managed = false;  // a frame the window manager manages
    bool icon = false;     // a minimized frame: its icon, below every other window
    bool mapped = false;
    xcb_window_t frame = 0;  // the window manager's frame round it, when it put it in one
    std::string title;
    std::vector<uint32_t> netIcon;  // _NET_WM_ICON as last set
  };
  XRect ToX(const vantry::Swp& p, vantry::Size screen) const;
  void Create(Mirror& m, vantry::Hwnd owner);
  void SetTitle(const Mirror& m);
  // Minimized frames' icons go below the engine's other top-level windows (a click raises one).
  static void SinkIcons();
  void Copy(const Mirror& m, const XRect& part);
  Mirror* ByX(xcb_window_t w);
  // Our mapped windows but the icons (which lie at the bottom) as the X server stacks them now,
  // topmost first (under our lock).
  std::vector<vantry::Hwnd> XOrder();
  void SendClientMessageToRoot(xcb_window_t about, xcb_atom_t type, const std::array<uint32_t, 5>& data);

  xcb_connection_t* c_;
  const xcb_screen_t* screen_;
  uint8_t depth_;
  xcb_pixmap_t picture_;
  int scale_;
  uint32_t eventMask_;
  xcb_cursor_t cursor_;
  XdndTarget* xdnd_;
  std::function<void(const gpi::Region&)> showing_;
  xcb_gcontext_t gc_;
  xcb_atom_t wmProtocols_, wmDelete_, netWmName_, utf8_, motifHints_, windowType_, typeNormal_, typeDialog_,
      activeWindow_, netWmIcon_;
  mutable std::mutex mu_;  // Show comes from any thread
  std::map<vantry::Hwnd, Mirror> mirrors_;
  vantry::Hwnd active_ = 0;
  std::vector<vantry::Hwnd> engineOrder_;  // our shown windows in the engine's order at the last sync
  bool grabbed_ = false;  // the pointer is ours while the engine holds the capture
};

}  // namespace host::x11
