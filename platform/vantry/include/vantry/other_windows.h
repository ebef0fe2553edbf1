// The desktop's other windows: the normal windows of other programs on the current desktop, as the
// host's window manager reports them (the X11 host's desktop mode, through the standard
// window-manager hints). The engine never manages them; it lists them, asks for moves, activation
// and closing, and hands started programs a start-up id so that their first window gets the start
// state they were started with. Hosts without such a desktop (the headless host, the
// single-window screen) have none: QueryOtherWindows answers nullptr.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "vantry/vantry.h"

namespace vantry {

struct OtherWindow {
  uint32_t id = 0;    // the host's name for it (an X window); never 0
  std::string title;  // bytes in the running code page, at most kTaskTitleMax (vantry/tasklist.h)
  // Its frame (the window manager's frame round the window) on the Vantry screen, lower left origin.
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  // What the window manager's frame adds round the window itself, in pels.
  int32_t frameLeft = 0, frameRight = 0, frameTop = 0, frameBottom = 0;
  bool minimized = false;  // hidden (iconified) by the window manager
  bool maximized = false;  // maximized both ways, or full screen
  bool fixedSize = false;  // its smallest and largest sizes are the same
  bool closable = false;   // it takes the delete-window protocol (it can be asked to close)
  pid_t pid = 0;           // its process on this computer; 0 when unknown or elsewhere
  // The nearest of this engine's top-level windows below it in the stacking; 0 when none is.
  // The engine's own order equals the host's, so this places it in the engine's z-order.
  Hwnd above = 0;
};

// How a started program's first window should come up.
struct StartState {
  bool maximized = false;
  bool minimized = false;
  bool placed = false;  // put its frame at x, y, cx, cy (Vantry screen, lower left origin)
  int32_t x = 0, y = 0, cx = 0, cy = 0;
};

class OtherWindows {
 public:
  virtual ~OtherWindows() = default;
  // The other programs' normal windows on the current desktop, topmost first. Any thread.
  virtual std::vector<OtherWindow> List() = 0;
  // Asks the window manager to put the window's frame at this rectangle; its word wins.
  virtual bool Place(uint32_t id, int32_t x, int32_t y, int32_t cx, int32_t cy) = 0;
  // Asks the window manager to bring the window forward and activate it (a minimized one is restored).
  virtual bool Activate(uint32_t id) = 0;
  // Asks the window manager to close the window the polite way (the program may ask to save).
  virtual bool Close(uint32_t id) = 0;
  // A program is about to be started: the start-up id to hand it (its DESKTOP_STARTUP_ID), and
  // the wait pointer until its first window appears (with a time limit).
  virtual std::string BeginStart(const StartState& state) = 0;
  // The program of that id started as process pid (0: it did not start, nothing is awaited).
  virtual void Started(std::string_view startupId, pid_t pid) = 0;
};

// The host's other windows; nullptr when the host has none.
OtherWindows* QueryOtherWindows();

// The other windows changed (one came, went or was retitled): the task-list window, when it is
// shown, lists them again. Any thread.
void OtherWindowsChanged();

}  // namespace vantry
