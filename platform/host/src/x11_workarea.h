// Where on the X screen windows may go: the monitor's work area, the part of it no panel of the
// desktop covers (the window manager's work-area property, cut to the monitor RandR reports).
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "xcb_util.h"

namespace host::x11 {

// A rectangle of X pixels, origin at the screen's top left.
struct XRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const XRect&) const = default;
};

// The common part of two rectangles; all zeros when they do not meet.
XRect Intersect(const XRect& a, const XRect& b);

// The atoms the work area is read with, and those of AskFrameExtents.
inline constexpr std::array<std::string_view, 2> kWorkAreaAtoms{"_NET_CURRENT_DESKTOP", "_NET_WORKAREA"};
inline constexpr std::array<std::string_view, 3> kFrameExtentsAtoms{"_NET_REQUEST_FRAME_EXTENTS", "_NET_FRAME_EXTENTS",
                                                                    "_NET_SUPPORTED"};

// The primary monitor's part of the work area: where a new single-window screen goes.
XRect PrimaryWorkArea(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen);
// Each monitor's part of the work area, the primary one first (a monitor the work area misses
// counts whole): where desktop mode puts new windows, tiles, cascades and icons.
std::vector<XRect> MonitorWorkAreas(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen);

// What the window manager will add around a window of ours before it is mapped (left, right, top,
// bottom), when it says it can tell (_NET_REQUEST_FRAME_EXTENTS); zeros without an answer soon.
struct FrameExtents {
  int32_t left = 0, right = 0, top = 0, bottom = 0;
};
FrameExtents AskFrameExtents(xcb_connection_t* c, AtomCache& atoms, const xcb_screen_t* screen, xcb_window_t window);

}  // namespace host::x11
