// Standard frames: a top-level window with its decorations (title bar, system menu, minimize and
// maximize buttons, menu bar, sizing border, scroll bars) as child windows with standard
// identifiers, laid out around a client window. The frame's procedure handles moving, sizing,
// minimizing and maximizing, the system commands, and forwards what belongs to the client (commands,
// menu initialisation, scroll messages, keys nobody took).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vantry/heap.h"
#include "vantry/resources.h"
#include "vantry/vantry.h"

namespace vantry {

// Identifiers of the frame controls.
enum : uint16_t {
  FID_SYSMENU = 0x8002,
  FID_TITLEBAR = 0x8003,
  FID_MINMAX = 0x8004,
  FID_MENU = 0x8005,
  FID_VERTSCROLL = 0x8006,
  FID_HORZSCROLL = 0x8007,
  FID_CLIENT = 0x8008,
};

// Frame creation flags: which controls the frame has and what it takes from the resources.
enum : uint32_t {
  FCF_TITLEBAR = 0x00000001,
  FCF_SYSMENU = 0x00000002,
  FCF_MENU = 0x00000004,        // menu bar: the menu resource of the frame's resource identifier
  FCF_SIZEBORDER = 0x00000008,
  FCF_MINBUTTON = 0x00000010,
  FCF_MAXBUTTON = 0x00000020,
  FCF_MINMAX = FCF_MINBUTTON | FCF_MAXBUTTON,
  FCF_VERTSCROLL = 0x00000040,
  FCF_HORZSCROLL = 0x00000080,
  FCF_DLGBORDER = 0x00000100,
  FCF_BORDER = 0x00000200,
  FCF_TASKLIST = 0x00000800,
  FCF_ICON = 0x00004000,        // the pointer resource of the frame's resource identifier
  FCF_ACCELTABLE = 0x00008000,  // the accelerator table of the frame's resource identifier
  FCF_STANDARD = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_ICON | FCF_ACCELTABLE,
};

// The class name of frame windows, and of their title bar and minimize/maximize controls.
inline constexpr std::string_view kFrameClass = "#frame";
inline constexpr std::string_view kTitleBarClass = "#titlebar";
inline constexpr std::string_view kMinMaxClass = "#minmax";
// Classes of controls that other parts of the engine register.
inline constexpr std::string_view kMenuClass = "#menu";
inline constexpr std::string_view kScrollBarClass = "#scrollbar";

// Messages of frames (0x0040 to 0x005F).
enum : Msg {
  // Re-lays the frame's controls. mp1: FCF_* flags of the controls that were added or taken out
  // (0: all). The frame looks for its controls among its children by identifier.
  FM_UPDATEFRAME = 0x0040,
  // Answers the frame's control heap (Heap*), 0 when it has none.
  FM_QUERYCONTROLHEAP = 0x0041,
  // mp1: Rect*; mp2: 1 to turn a client rectangle into its frame rectangle, 0 for the reverse.
  FM_CALCFRAMERECT = 0x0042,
  // mp1: const AccelTable* (0: none). Keys are translated with the table before they are dispatched.
  FM_SETACCELTABLE = 0x0043,
  FM_QUERYACCELTABLE = 0x0044,
  // mp1: icon (an opaque pointer the graphics layer understands: const gpi::Icon*).
  FM_SETICON = 0x0045,
  FM_QUERYICON = 0x0046,
  // Sent to the frame's owner chain and the client before a pull-down opens (menu.h).
  VM_INITMENU = 0x0047,     // mp1: lo the submenu's identifier; mp2: the submenu's menu window
  VM_MENUSELECT = 0x0048,   // mp1: lo item identifier, hi 1 when chosen; mp2: the menu window
  VM_MENUEND = 0x0049,      // mp1: lo menu identifier; mp2: the menu window
  // Sent by the frame to its menu bar for a key that the focus window did not take (F10, Alt,
  // Alt+mnemonic). mp1, mp2: those of VM_CHAR. The menu answers 1 when it took the key.
  MM_TRANSLATEKEY = 0x004A,
  // The frame asks its client to draw the minimized frame's icon instead of the frame's own.
  VM_QUERYTRACKINFO = 0x004B,
};

struct FrameCreate {
  Hwnd parent = kDesktop;
  Hwnd owner = 0;
  uint32_t frameStyle = 0;   // WS_* of the frame (WS_VISIBLE shows it at once)
  uint32_t flags = 0;        // FCF_*
  std::string_view clientClass;  // empty: no client
  std::string_view title;
  uint32_t clientStyle = WS_VISIBLE;
  uint16_t resourceId = 0;   // menu, accelerator table and icon of the frame
  uint16_t frameId = 0;
  MParam clientCreateData = 0;
};

// Creates a frame with its controls and client (the client gets FID_CLIENT). Answers the frame, and
// the client in *client; 0 when the frame or the client could not be created.
Hwnd CreateStdWindow(const FrameCreate& fc, Hwnd* client);
// The frame's procedure, for subclasses to call.
MResult FrameWndProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2);
// Client rectangle (frame coordinates) to frame rectangle and back (FM_CALCFRAMERECT). The frame
// rectangle of a client rectangle at (0, 0) has negative left and bottom edges.
bool CalcFrameRect(Hwnd frame, Rect& r, bool clientToFrame);
// The frame's control with that identifier, or 0.
inline Hwnd FrameControl(Hwnd frame, uint16_t id) { return WindowFromID(frame, id); }
// The FCF_* flags the frame was created with (a sizing border, say); 0 when hwnd is not a frame.
uint32_t QueryFrameFlags(Hwnd frame);

// Where minimized windows go: icon slots along the bottom of the desktop, from the left, rows upward.
// The slot nearest to a point (desktop coordinates), and the first free slot. SWP_MINIMIZE | SWP_MOVE
// to (0, 0) on a window that is already minimized minimizes it again into the first free slot.
Point MinimizedPositionNear(Point p);
Point NextFreeIconSlot(Hwnd exclude);

}  // namespace vantry
