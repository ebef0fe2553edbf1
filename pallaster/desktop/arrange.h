// Tile all, Cascade all and Arrange icons: every visible top-level frame of the desktop (and, in
// the X11 host's desktop mode, the other programs' normal windows on it) is put in
// a grid, in a diagonal stack, or left where it is, and every minimized one lines up again in the
// icon slots.
#pragma once

#include <cstdint>
#include <span>

#include "gpi/gpi.h"
#include "vantry/vantry.h"

namespace pallaster {

enum ArrangeKind : int { kArrangeTile = 1, kArrangeCascade = 2, kArrangeIcons = 3 };

// What is to happen to one window: its flags (the positioning flags below) and where it goes.
// The saved style is the window's own while the move runs with extra frame styles.
struct ArrangeEntry {
  uint16_t flags = 0;
  int16_t cy = 0, cx = 0, y = 0, x = 0;
  vantry::Hwnd hwnd = 0;
  uint32_t savedStyle = 0;
  uint32_t other = 0;  // another program's window on the desktop (vantry/other_windows.h); hwnd is 0
};

enum : uint16_t {
  kArrangeMoveAndSize = vantry::SWP_MOVE | vantry::SWP_SIZE,  // a window with a sizing border
  kArrangeMoveOnly = vantry::SWP_MOVE,                        // a window with a usable minimize/maximize control
  kArrangeKeepPlace = vantry::SWP_NOADJUST,                   // anything else: left where it is
  kArrangeMinimizeAgain = vantry::SWP_MINIMIZE | vantry::SWP_MOVE,
};

// A tile grid holds at most this many windows; windows beyond it keep their places.
inline constexpr int kTileMax = 200;

// The work area: the window system's work area (the desktop less its panels) without the band
// along its bottom where the icons lie.
gpi::Rect ArrangeWorkArea();

// Tile: positions for the windows that may be sized (kArrangeMoveAndSize), in list order, in a
// grid over the area; neighbours overlap by one border and the outer borders lie just outside.
void TileWindows(std::span<ArrangeEntry> normal, const gpi::Rect& area, int32_t borderWidth, int32_t borderHeight);

// The window system's measures that the cascade steps by.
struct CascadeMetrics {
  int32_t borderWidth = 0, borderHeight = 0;
  int32_t sizeBorderWidth = 0, sizeBorderHeight = 0;
  int32_t minMaxButtonWidth = 0;
  int32_t titleBarHeight = 0;
};
CascadeMetrics QueryCascadeMetrics();

// Cascade: the windows stacked diagonally from the area's top left, the first of the list lowest
// and right-most; too many for one stack start further stacks, each shifted right and down.
// False when the area is too small for one step; nothing is changed then.
bool CascadeWindows(std::span<ArrangeEntry> normal, const gpi::Rect& area, const CascadeMetrics& m);

// Carries out the arrangement on the desktop. 1 when done; 0 when the windows could not be
// listed, or the work area is too small (the group list window gets the failure notice then).
int Arrange(int kind);

}  // namespace pallaster
