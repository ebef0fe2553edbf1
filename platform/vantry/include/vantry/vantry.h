// Vantry: the window system engine.
//
// One process, one screen. The engine owns a desktop window the size of the screen, an object window
// (the parent of windows taken out of view), and every window created in the process. Threads connect
// (an anchor) and create a message queue; each window belongs to the thread that created it, and its
// messages are delivered on that thread. Window procedures dispatch on message numbers.
//
// Where to start reading: StartEngine (below) ties the engine to a host (platform/host), which owns the
// pixels on screen, the clock and the input. A program connects with Initialize, creates its queue with
// CreateMsgQueue, registers classes, creates windows and runs GetMsg/DispatchMsg until GetMsg answers
// false for the quit message.
//
// Coordinates are pels with the origin at the lower left and y growing upward. A window's position is
// given in its parent's coordinates; its own coordinates start at its lower-left corner. Rectangles
// are half-open (gpi::Rect).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpi/gpi.h"
#include "gpi/icon.h"

namespace vantry {

using gpi::Point;
using gpi::Rect;
using gpi::Size;

using Hwnd = uint32_t;     // window handle; 0 is none. Handles are never reused while the process runs.
using Hab = uint32_t;      // anchor: a thread's connection; 0 is none
using Hmq = uint32_t;      // message queue; 0 is none
using Msg = uint32_t;      // message number
using MParam = uintptr_t;  // message parameter, wide enough for a pointer
using MResult = uintptr_t;
using WindowProc = MResult (*)(Hwnd, Msg, MParam, MParam);

// Fixed window handles.
inline constexpr Hwnd kDesktop = 1;  // the desktop window, the size of the screen
inline constexpr Hwnd kObject = 2;   // the object window: never shown; parks windows taken out of view
inline constexpr Hwnd kTop = 3;      // z-order position: above all siblings
inline constexpr Hwnd kBottom = 4;   // z-order position: below all siblings

// ---------------------------------------------------------------------------------------------------
// Messages. The engine's own stay below 0x1000; applications use kMsgUser and above. Numbers that other
// programs rely on (768, 769, 8192, 8193, 12288 to 12290) are never used by the engine.

enum : Msg {
  VM_NULL = 0x0000,
  VM_CREATE = 0x0001,        // mp1: creation data; mp2: CreateStruct*. Answer non-zero to refuse creation.
  VM_DESTROY = 0x0002,       // the window is about to go; its children still exist
  VM_ENABLE = 0x0004,        // mp1: 1 enabled, 0 disabled
  VM_SHOW = 0x0005,          // mp1: 1 shown, 0 hidden
  VM_MOVE = 0x0006,          // the window's position in its parent changed
  VM_SIZE = 0x0007,          // mp1: old size (lo cx, hi cy); mp2: new size
  VM_MINMAX = 0x0008,        // mp1: Swp* about to minimize, maximize or restore; answer non-zero to refuse
  VM_ACTIVATE = 0x000D,      // mp1: 1 active, 0 inactive; mp2: the window losing or gaining activation
  VM_SETFOCUS = 0x000F,      // mp1: the other window; mp2: 1 gaining the focus, 0 losing it
  VM_SETTEXT = 0x0010,       // mp1: const char* bytes; mp2: length. Default: stores the window text.
  VM_QUERYTEXT = 0x0011,     // mp1: std::string* to fill. Default: the stored window text.
  VM_QUERYTEXTLENGTH = 0x0012,
  VM_COMMAND = 0x0020,       // mp1: lo command; mp2: lo source (CMDSRC_*), hi 1 when from the mouse
  VM_SYSCOMMAND = 0x0021,    // as VM_COMMAND, for system commands (SC_*)
  VM_HELP = 0x0022,          // as VM_COMMAND, for help commands
  VM_PAINT = 0x0023,         // the window has an update region; BeginPaint/EndPaint validate it
  VM_TIMER = 0x0024,         // mp1: timer identifier
  VM_CLOSE = 0x0029,         // default: posts VM_QUIT to the window's queue
  VM_QUIT = 0x002A,          // GetMsg answers false for it
  VM_SYSCOLORCHANGE = 0x002D,  // sent to every top-level window when SetSysColors changes a colour
  VM_SYSVALUECHANGED = 0x002E,
  VM_CONTROL = 0x0030,       // mp1: lo control id, hi notification code; mp2: notification data
  VM_VSCROLL = 0x0031,       // mp1: lo scroll bar id; mp2: lo slider position (signed), hi command (SB_*)
  VM_HSCROLL = 0x0032,
  VM_SAVEAPPLICATION = 0x003E,  // asks a window to save its state (sent by the desktop services)
  VM_MOUSEMOVE = 0x0070,     // mouse messages: mp1 lo x, hi y (window coordinates, signed 16 bits);
  VM_BUTTON1DOWN = 0x0071,   //   mp2 hi: key state KC_SHIFT/KC_CTRL/KC_ALT of the moment
  VM_BUTTON1UP = 0x0072,
  VM_BUTTON1DBLCLK = 0x0073,
  VM_BUTTON2DOWN = 0x0074,
  VM_BUTTON2UP = 0x0075,
  VM_BUTTON2DBLCLK = 0x0076,
  VM_BUTTON3DOWN = 0x0077,
  VM_BUTTON3UP = 0x0078,
  VM_BUTTON3DBLCLK = 0x0079,
  VM_CHAR = 0x007A,          // mp1: lo flags (KC_*), byte 2 repeat count, byte 3 scan code;
                             // mp2: lo character, hi virtual key (VK_*)
  VM_SCREENSIZE = 0x0090,    // sent to the desktop's top-level windows after the screen was resized
};

inline constexpr Msg kMsgUser = 0x1000;

// Messages of the desktop's protocols, fixed because other programs send and receive them.
inline constexpr Msg kMsgFileDragOver = 768;  // a file drag from another program is over the window
inline constexpr Msg kMsgFileDrop = 769;      // files from another program were dropped on the window

// Scroll commands of VM_VSCROLL and VM_HSCROLL.
enum : uint16_t {
  SB_LINEUP = 1, SB_LINEDOWN = 2, SB_PAGEUP = 3, SB_PAGEDOWN = 4, SB_SLIDERTRACK = 5, SB_SLIDERPOSITION = 6,
  SB_ENDSCROLL = 7,
  SB_LINELEFT = SB_LINEUP, SB_LINERIGHT = SB_LINEDOWN, SB_PAGELEFT = SB_PAGEUP, SB_PAGERIGHT = SB_PAGEDOWN,
};

// Packing of message parameters.
constexpr MParam MakeParam(uint16_t lo, uint16_t hi) { return static_cast<MParam>(lo) | (static_cast<MParam>(hi) << 16); }
constexpr uint16_t ParamLo(MParam p) { return static_cast<uint16_t>(p & 0xFFFF); }
constexpr uint16_t ParamHi(MParam p) { return static_cast<uint16_t>((p >> 16) & 0xFFFF); }
constexpr MParam PointParam(Point p) { return MakeParam(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }
constexpr Point ParamPoint(MParam p) { return {static_cast<int16_t>(ParamLo(p)), static_cast<int16_t>(ParamHi(p))}; }

// The character of a VM_CHAR: its bytes in the running code page (at most four, the longest UTF-8
// sequence), the first byte lowest, so that a one-byte character is its own value. ParamLo(mp2)
// holds the first two bytes, bits 32 to 47 of mp2 the other two; ParamHi(mp2) stays the virtual key.
using CharCode = uint32_t;
static_assert(sizeof(MParam) >= 8, "a character of four bytes needs a 64-bit message parameter");
constexpr CharCode CharCodeOf(std::string_view bytes) {
  CharCode c = 0;
  for (size_t i = 0; i < bytes.size() && i < 4; ++i) c |= static_cast<CharCode>(static_cast<uint8_t>(bytes[i])) << (8 * i);
  return c;
}
inline std::string CharCodeBytes(CharCode c) {
  std::string out;
  for (; c != 0; c >>= 8) out += static_cast<char>(c & 0xFF);
  return out;
}
constexpr MParam CharParam(CharCode c, uint16_t vk) {
  return MakeParam(static_cast<uint16_t>(c & 0xFFFF), vk) | (static_cast<MParam>(c >> 16) << 32);
}
constexpr CharCode ParamChar(MParam p) { return ParamLo(p) | static_cast<CharCode>((p >> 32) & 0xFFFF) << 16; }

// Sources of VM_COMMAND.
enum : uint16_t { CMDSRC_PUSHBUTTON = 1, CMDSRC_MENU = 2, CMDSRC_ACCELERATOR = 3, CMDSRC_OTHER = 0 };

// System commands.
enum : uint16_t {
  SC_SIZE = 0x8000, SC_MOVE = 0x8001, SC_MINIMIZE = 0x8002, SC_MAXIMIZE = 0x8003, SC_CLOSE = 0x8004,
  SC_NEXT = 0x8005, SC_APPMENU = 0x8006, SC_SYSMENU = 0x8007, SC_RESTORE = 0x8008, SC_TASKMANAGER = 0x8011,
};

// Key flags of VM_CHAR (and the key state in mouse messages).
enum : uint16_t {
  KC_CHAR = 0x0001,         // the character field is valid
  KC_VIRTUALKEY = 0x0002,   // the virtual-key field is valid
  KC_SCANCODE = 0x0004,     // the scan-code field is valid
  KC_SHIFT = 0x0008,
  KC_CTRL = 0x0010,
  KC_ALT = 0x0020,
  KC_KEYUP = 0x0040,        // the key was released
  KC_PREVDOWN = 0x0080,     // the key was already down (auto-repeat)
};

// Virtual keys.
enum : uint16_t {
  VK_NONE = 0, VK_BUTTON1 = 0x01, VK_BUTTON2 = 0x02, VK_BUTTON3 = 0x03, VK_BREAK = 0x04,
  VK_BACKSPACE = 0x05, VK_TAB = 0x06, VK_BACKTAB = 0x07, VK_NEWLINE = 0x08, VK_SHIFT = 0x09,
  VK_CTRL = 0x0A, VK_ALT = 0x0B, VK_ALTGRAF = 0x0C, VK_PAUSE = 0x0D, VK_CAPSLOCK = 0x0E, VK_ESC = 0x0F,
  VK_SPACE = 0x10, VK_PAGEUP = 0x11, VK_PAGEDOWN = 0x12, VK_END = 0x13, VK_HOME = 0x14, VK_LEFT = 0x15,
  VK_UP = 0x16, VK_RIGHT = 0x17, VK_DOWN = 0x18, VK_PRINTSCRN = 0x19, VK_INSERT = 0x1A, VK_DELETE = 0x1B,
  VK_SCRLLOCK = 0x1C, VK_NUMLOCK = 0x1D, VK_ENTER = 0x1E, VK_SYSRQ = 0x1F,
  VK_F1 = 0x20, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
  VK_MENU = VK_F10,
  kVirtualKeyCount = 0x40,
};

// ---------------------------------------------------------------------------------------------------
// Window styles (32 bits). The low 16 bits belong to the window's class.
enum : uint32_t {
  WS_VISIBLE = 0x80000000u,
  WS_DISABLED = 0x40000000u,
  WS_CLIPCHILDREN = 0x20000000u,   // children are always clipped; kept for callers that set it
  WS_CLIPSIBLINGS = 0x10000000u,   // siblings are always clipped; kept for callers that set it
  WS_PARENTCLIP = 0x08000000u,
  WS_SAVEBITS = 0x04000000u,
  WS_SYNCPAINT = 0x02000000u,      // paint as soon as invalidated (also the class style CS_SYNCPAINT)
  WS_MINIMIZED = 0x01000000u,
  WS_MAXIMIZED = 0x00800000u,
  WS_ANIMATE = 0x00400000u,
};

// Class styles.
enum : uint32_t {
  CS_SYNCPAINT = 0x0001,   // windows of the class paint as soon as they are invalidated
  CS_SIZEREDRAW = 0x0002,  // the whole window is invalidated when its size changes
  CS_FRAME = 0x0004,       // the class is a frame window class (the frame style bit)
  CS_SAVEBITS = 0x0008,
};

// ---------------------------------------------------------------------------------------------------
// Positioning flags: the same values as the flags of a saved window position record.
enum : uint32_t {
  SWP_SIZE = 0x0001,
  SWP_MOVE = 0x0002,
  SWP_ZORDER = 0x0004,
  SWP_SHOW = 0x0008,
  SWP_HIDE = 0x0010,
  SWP_NOREDRAW = 0x0020,
  SWP_NOADJUST = 0x0040,
  SWP_ACTIVATE = 0x0080,
  SWP_DEACTIVATE = 0x0100,
  SWP_MINIMIZE = 0x0400,
  SWP_MAXIMIZE = 0x0800,
  SWP_RESTORE = 0x1000,
};

// A window's position (also one element of a batched positioning call).
struct Swp {
  uint32_t fl = 0;       // SWP_*; when queried: SWP_MINIMIZE/SWP_MAXIMIZE tell the state
  int32_t cy = 0;
  int32_t cx = 0;
  int32_t y = 0;
  int32_t x = 0;
  Hwnd hwndInsertBehind = kTop;
  Hwnd hwnd = 0;
};

// Window words beyond the class's window data (QueryWindowULong/UShort with these indices).
enum : int32_t {
  QWL_USER = -4,      // the 32-bit user word
  QWS_ID = -8,        // the window identifier
  QWL_STYLE = -12,    // the style
  QWS_XRESTORE = -20, // position and size the window returns to when restored
  QWS_YRESTORE = -22,
  QWS_CXRESTORE = -24,
  QWS_CYRESTORE = -26,
  QWS_XMINIMIZE = -28,  // position of the window when minimized; -1 in both means not yet chosen
  QWS_YMINIMIZE = -30,
};

// Relations for QueryWindow.
enum class Relation { Parent, Owner, FirstChild, LastChild, Next, Previous, Top, Bottom };

// ---------------------------------------------------------------------------------------------------
// System values and colours.
enum class SysValue : int {
  ScreenWidth, ScreenHeight, BorderWidth, BorderHeight, IconWidth, IconHeight, PointerWidth, PointerHeight,
  VScrollWidth, HScrollHeight, VScrollArrowHeight, HScrollArrowWidth, DoubleClickWidth, DoubleClickHeight,
  DoubleClickTime, ScrollRate, FirstScrollRate, TitleBarHeight, MenuHeight, SizeBorderWidth, SizeBorderHeight,
  MinMaxButtonWidth, MinMaxButtonHeight, CursorLevel, PointerLevel, CursorRate, DragWidth, DragHeight,
  MinimizedWidth, MinimizedHeight, Count
};

enum class SysColor : int {
  Background,            // the desktop
  Window, WindowText, WindowFrame, HighlightBackground, HighlightForeground, ActiveTitle, InactiveTitle,
  ActiveTitleText, InactiveTitleText, TitleBottom, Menu, MenuText, MenuHighlight, MenuHighlightText,
  ButtonMiddle, ButtonLight, ButtonDark, ButtonDefault, ScrollBar, DialogBackground, ActiveBorder,
  InactiveBorder, IconText, Shadow, DisabledText, HelpBackground, HelpText, Count
};

// The colour value that names a system colour in a presentation space of the engine.
constexpr gpi::ColorValue SysColorValue(SysColor c) { return gpi::SystemColor(static_cast<int32_t>(c)); }

int32_t QuerySysValue(SysValue v);
bool SetSysValue(SysValue v, int32_t value);
gpi::Color QuerySysColor(SysColor c);
// Changes colours and sends VM_SYSCOLORCHANGE to every top-level window.
void SetSysColors(std::span<const std::pair<SysColor, gpi::Color>> colors);

// ---------------------------------------------------------------------------------------------------
// The host: where the screen lives. platform/host implements it (headless framebuffer, X11 window).
class OtherWindows;
class Host {
 public:
  virtual ~Host() = default;
  virtual Size ScreenSize() = 0;
  // Milliseconds since the host started; the headless host's clock moves only when told to.
  virtual uint32_t Now() = 0;
  // Called on the input thread when its queue has nothing to deliver: wait until input arrives
  // (delivered through the Inject* functions), Wake is called, or timeoutMs passes (-1: no limit).
  virtual void WaitForInput(int32_t timeoutMs) = 0;
  // Makes a WaitForInput in progress return. Any thread.
  virtual void Wake() = 0;
  // Pixels of the screen changed within damage (screen coordinates).
  virtual void ScreenChanged(const gpi::Region& damage) = 0;
  // Memory for the screen's pels at this size (zero-filled, rows from the top as gpi::Surface keeps
  // them) that the host sends from itself, so that painting needs no copy: the X11 host's shared
  // segment. nullptr: the engine keeps its own. Called under the engine's lock when the screen is
  // made or resized; the engine holds the memory for as long as it paints into it.
  virtual std::shared_ptr<uint32_t[]> ScreenPels(Size) { return nullptr; }
  // The engine is about to change pels of the screen within area (screen coordinates). A host whose
  // server may still be reading them out of ScreenPels' memory waits until it has read them. Under
  // the engine's lock, any thread.
  virtual void BeforeScreenWrite(const Rect& /*area*/) {}
  // The pointer's shape or visibility changed (QueryPointer, QueryPointerShown). Any thread.
  virtual void PointerChanged() {}
  // The parts of the screen no panel of the user's desktop covers, one per monitor, the primary one
  // first (screen coordinates); empty when all of the screen is free. Read when the engine starts;
  // a host whose areas change later calls SetWorkAreas.
  virtual std::vector<Rect> WorkAreas() { return {}; }
  // The desktop's other programs' windows (vantry/other_windows.h); nullptr when there are none to
  // see, as on the headless host and the single-window screen.
  virtual OtherWindows* Others() { return nullptr; }
  // False when no part of the desktop window is ever seen (the X11 host's desktop mode, where the
  // user's own desktop lies below our windows): the desktop is then not painted.
  virtual bool ShowsDesktop() { return true; }
};

// Ties the engine to a host and creates the desktop and object windows. Answers false when already
// started. The screen surface is the host's size. The first thread that connects is the input thread.
bool StartEngine(Host& host);
// Ends the engine: every window is destroyed without messages and every queue is released. For
// tests and the end of the process; no thread may still use the engine.
void StopEngine();
bool EngineRunning();
Host* CurrentHost();
// The screen that windows paint into.
gpi::Surface& ScreenSurface();
// The host's clock moved: threads waiting for a timer look again.
void ClockAdvanced();
// The earliest time at which a timer of any thread is due; false when no timer runs.
bool NextTimerDue(uint32_t& due);
// The host's screen changed size: the desktop takes it, top-level windows get VM_SCREENSIZE.
void ResizeScreen(Size size);
// The work area: where new windows, tiling, cascading, maximized windows and the icon slots go, so
// that a panel of the desktop is never covered. The host's areas, one per monitor, primary first;
// none (the headless host, the single-window screen) means the whole screen.
void SetWorkAreas(std::span<const Rect> areas);
// The primary monitor's work area, cut to the screen.
Rect QueryWorkArea();
// The work area of the monitor that holds the point (the primary one when none does).
Rect QueryWorkAreaAt(Point p);

// What the engine holds at this moment, for finding leaks over a long run: every window (the
// desktop and object windows included), connections, message queues and running timers.
struct EngineCounts {
  size_t windows = 0;
  size_t anchors = 0;
  size_t queues = 0;
  size_t timers = 0;
};
EngineCounts QueryEngineCounts();

// ---------------------------------------------------------------------------------------------------
// Connections and queues.

// Connects the calling thread. Answers its anchor (the same one when already connected).
Hab Initialize();
// Disconnects the calling thread, destroying its queue and its windows.
bool Terminate(Hab hab);
// Creates the calling thread's message queue (one per thread; 0 when it already has one).
Hmq CreateMsgQueue(Hab hab);
bool DestroyMsgQueue(Hmq hmq);
// The anchor of the calling thread, or 0.
Hab CurrentAnchor();
// Asks that the quit message never be posted to this queue when the system shuts down.
bool CancelShutdown(Hmq hmq, bool cancelAlways);
bool ShutdownCancelled(Hmq hmq);

struct QMsg {
  Hwnd hwnd = 0;
  Msg msg = VM_NULL;
  MParam mp1 = 0;
  MParam mp2 = 0;
  uint32_t time = 0;
  Point ptl;  // pointer position on the desktop when the message was made
};

// Posts a message to the queue of the window's thread (hwnd 0: the calling thread's queue). Any thread.
bool PostMsg(Hwnd hwnd, Msg msg, MParam mp1 = 0, MParam mp2 = 0);
// Posts to a queue directly.
bool PostQueueMsg(Hmq hmq, Msg msg, MParam mp1 = 0, MParam mp2 = 0);
// Calls the window's procedure and answers its answer. From another thread, the message is handed to
// the window's thread and the caller waits for the answer (handling messages sent to it meanwhile).
// Answers 0 when the window does not exist or its thread ends first.
MResult SendMsg(Hwnd hwnd, Msg msg, MParam mp1 = 0, MParam mp2 = 0);
// Waits for the next message of the calling thread's queue. Messages come in this order: posted
// messages and input, then paint messages for invalid windows, then timers. Answers false for VM_QUIT.
bool GetMsg(Hab hab, QMsg& out);
// As GetMsg without waiting; answers false when nothing is there. remove=false leaves it queued.
bool PeekMsg(Hab hab, QMsg& out, bool remove = true);
// Hands a message to its window's procedure.
MResult DispatchMsg(Hab hab, const QMsg& m);
// Waits until the calling thread's queue has something to deliver.
bool WaitMsg(Hab hab);
// Runs the calling thread's queue until it has nothing to deliver (posted, paint or due timer);
// answers false when VM_QUIT was among them. For tests and scripts.
bool RunUntilIdle(Hab hab);
// True when every connected thread other than the caller is waiting in GetMsg/WaitMsg with nothing to
// deliver, no message is being sent between threads, and the caller's queue is empty too.
bool SystemIdle();
// The message the thread got last: its time and pointer position.
uint32_t QueryMsgTime(Hab hab);
Point QueryMsgPos(Hab hab);

// ---------------------------------------------------------------------------------------------------
// Classes and windows.

// Registers a class for the process. Re-registering a name replaces its procedure and styles.
bool RegisterClass(Hab hab, std::string_view name, WindowProc proc, uint32_t classStyle, uint32_t windowDataBytes);
// The class's name, procedure, style and data size; false when unknown.
struct ClassInfo {
  std::string name;
  WindowProc proc = nullptr;
  uint32_t style = 0;
  uint32_t windowDataBytes = 0;
};
bool QueryClassInfo(std::string_view name, ClassInfo& out);

struct CreateStruct {
  Hwnd parent = kDesktop;
  Hwnd owner = 0;
  std::string_view className;
  std::string_view text;
  uint32_t style = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  Hwnd insertBehind = kTop;
  uint16_t id = 0;
  MParam createData = 0;
};

// Creates a window of a registered class as a child of cs.parent, on the calling thread. Sends
// VM_CREATE (a non-zero answer destroys the window and answers 0), then VM_SIZE when it has a size,
// then VM_SHOW when it is visible.
Hwnd CreateWindow(const CreateStruct& cs);
// Destroys the window: it is hidden, gets VM_DESTROY while its children still exist, then its
// children and the windows it owns are destroyed the same way, then the handle becomes invalid.
bool DestroyWindow(Hwnd hwnd);
bool IsWindow(Hwnd hwnd);
// The thread (anchor) the window belongs to.
Hab WindowAnchor(Hwnd hwnd);
// The procedure of the window's class for windows of no special behaviour: paints by validating,
// VM_CLOSE posts VM_QUIT, VM_SETTEXT/VM_QUERYTEXT store and read the window text, an unhandled
// VM_CHAR goes to the owner (or the parent when there is none).
MResult DefWindowProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2);
// Replaces the window's procedure; answers the previous one (nullptr when hwnd is not a window).
WindowProc SubclassWindow(Hwnd hwnd, WindowProc proc);
WindowProc QueryWindowProc(Hwnd hwnd);
std::string QueryClassName(Hwnd hwnd);

Hwnd QueryWindow(Hwnd hwnd, Relation rel);
// Sets a new parent (keeping the position relative to the new parent's coordinates).
bool SetParent(Hwnd hwnd, Hwnd parent, bool redraw = true);
bool SetOwner(Hwnd hwnd, Hwnd owner);
bool IsChild(Hwnd hwnd, Hwnd ancestor);  // true when ancestor is hwnd's parent, grandparent, ...
// The child of parent with identifier id (direct children only); 0 when none.
Hwnd WindowFromID(Hwnd parent, uint16_t id);
uint16_t QueryWindowId(Hwnd hwnd);
// Children in z-order, the topmost first.
std::vector<Hwnd> QueryChildren(Hwnd parent);

// Window words: indices >= 0 address the class's window data (byte offsets); negative ones the QW*_ words.
uint32_t QueryWindowULong(Hwnd hwnd, int32_t index);
bool SetWindowULong(Hwnd hwnd, int32_t index, uint32_t value);
uint16_t QueryWindowUShort(Hwnd hwnd, int32_t index);
bool SetWindowUShort(Hwnd hwnd, int32_t index, uint16_t value);
uint32_t QueryWindowStyle(Hwnd hwnd);
// Sets the style bits in mask to the bits of style (visibility and enablement go through ShowWindow/EnableWindow).
bool SetWindowBits(Hwnd hwnd, uint32_t style, uint32_t mask);

// The text goes through VM_SETTEXT/VM_QUERYTEXT, so controls answer with theirs.
bool SetWindowText(Hwnd hwnd, std::string_view text);
std::string QueryWindowText(Hwnd hwnd);

// ---------------------------------------------------------------------------------------------------
// Position, z-order and state.

// Position, size, z-order and state in one call (flags SWP_*). Messages: VM_MINMAX before a state
// change, VM_SIZE and VM_MOVE after, VM_SHOW on a change of visibility, activation last.
bool SetWindowPos(Hwnd hwnd, Hwnd insertBehind, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t fl);
// Several windows in one call: the screen is brought up to date once, at the end.
bool SetMultWindowPos(std::span<const Swp> swps);
bool QueryWindowPos(Hwnd hwnd, Swp& out);
// The window's rectangle in its own coordinates (0, 0, cx, cy).
bool QueryWindowRect(Hwnd hwnd, Rect& out);
bool ShowWindow(Hwnd hwnd, bool show);
bool EnableWindow(Hwnd hwnd, bool enable);
bool IsWindowVisible(Hwnd hwnd);  // the window and all its ancestors are visible
bool IsWindowEnabled(Hwnd hwnd);
// Maps points from one window's coordinates to another's (kDesktop: screen coordinates).
bool MapWindowPoints(Hwnd from, Hwnd to, std::span<Point> points);
Point MapPoint(Hwnd from, Hwnd to, Point p);
Rect MapRect(Hwnd from, Hwnd to, const Rect& r);
// The deepest visible descendant of parent under a point in parent's coordinates (parent itself when
// no child is there; 0 when the point is outside parent). children=false stops at parent's children.
Hwnd WindowFromPoint(Hwnd parent, Point p, bool children = true);

// ---------------------------------------------------------------------------------------------------
// Activation and focus.

// Activates the top-level window that holds hwnd: the old one gets VM_ACTIVATE(0), the window that
// had the focus VM_SETFOCUS(.., 0), the new one VM_ACTIVATE(1) and its last focus window (or itself)
// VM_SETFOCUS(.., 1). The activated window comes to the top of the z-order.
bool SetActiveWindow(Hwnd hwnd);
Hwnd QueryActiveWindow();
// Gives the focus to hwnd (0: nobody), activating its top-level window first when needed.
bool SetFocus(Hwnd hwnd);
Hwnd QueryFocus();
// The top-level window (child of the desktop) that holds hwnd.
Hwnd TopLevelOf(Hwnd hwnd);

// ---------------------------------------------------------------------------------------------------
// Painting.

// Adds to the update region of hwnd (rect in hwnd's coordinates; nullptr: the whole window) and, with
// includeChildren, of the children under it. erase: the area is filled with the window colour at
// BeginPaint.
bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool includeChildren, bool erase = false);
bool InvalidateRegion(Hwnd hwnd, const gpi::Region& region, bool includeChildren, bool erase = false);
bool ValidateRect(Hwnd hwnd, const Rect* rect);
// The update region in window coordinates; empty when valid.
gpi::Region QueryUpdateRegion(Hwnd hwnd);
// Sends VM_PAINT now to hwnd and its children when they are invalid.
bool UpdateWindow(Hwnd hwnd);
// Begins painting: a presentation space clipped to the update region (within the visible region),
// and the update rectangle in window coordinates. The window is valid afterwards.
gpi::Ps BeginPaint(Hwnd hwnd, Rect* updateRect);
void EndPaint(gpi::Ps& ps);
// A presentation space of the window with its visible region as clip (kDesktop: the desktop window's).
gpi::Ps GetPS(Hwnd hwnd);
// A presentation space of the whole screen; it draws over every window. Meant for use while window
// updates are locked (drag feedback).
gpi::Ps GetScreenPS();
// Tells the host that what a space drew is on screen.
void ReleasePS(gpi::Ps& ps);
// Locks updates of hwnd and its descendants (kDesktop: of every window; 0 unlocks). While locked, no
// paint messages are generated and window spaces draw nothing; invalid areas wait for the unlock.
bool LockWindowUpdate(Hwnd hwnd);
Hwnd QueryLockedWindow();
// The region of the screen where the window is visible (screen coordinates).
gpi::Region QueryVisibleRegion(Hwnd hwnd);
// Scrolls the window's contents by (dx, dy) within scroll (window coordinates; nullptr: whole window)
// and clip (nullptr: no further clip). Answers the uncovered region (window coordinates); with
// invalidate, it is added to the update region too.
gpi::Region ScrollWindow(Hwnd hwnd, int32_t dx, int32_t dy, const Rect* scroll, const Rect* clip, bool invalidate);

// ---------------------------------------------------------------------------------------------------
// Timers, capture, pointer and keys.

// Starts (or restarts) a timer that posts VM_TIMER(id) to hwnd every periodMs. Answers id, 0 on failure.
uint32_t StartTimer(Hab hab, Hwnd hwnd, uint32_t id, uint32_t periodMs);
bool StopTimer(Hab hab, Hwnd hwnd, uint32_t id);

// Mouse input goes to the capture window while one is set (0 releases it).
bool SetCapture(Hwnd hwnd);
Hwnd QueryCapture();
// The pointer position on the desktop now.
Point QueryPointerPos();
bool SetPointerPos(Point p);

// The pointer's shape: an icon with its hotspot (gpi::SystemPointerIcon gives the system's own).
// Shown over the screen by the host; headless screenshots leave it out.
bool SetPointer(gpi::IconPtr shape);
gpi::IconPtr QueryPointer();
gpi::IconPtr QuerySysPointer(gpi::SystemPointer which);
// Hides (false) or shows (true) the pointer; it shows when the shows have caught up with the hides.
bool ShowPointer(bool show);
bool QueryPointerShown();

// The text cursor: one for the whole screen, belonging to a window. Its rectangle and clip are in the
// window's coordinates (clip nullptr: the whole window); it starts hidden, and ShowCursor(true)
// shows it. The engine hides it while its window paints. Destroying the window destroys it.
enum class CursorShape { Solid, HalftoneFrame };
bool CreateCursor(Hwnd hwnd, const Rect& where, CursorShape shape, const Rect* clip);
bool ShowCursor(Hwnd hwnd, bool show);
bool DestroyCursor(Hwnd hwnd);
// The cursor's window (0 when there is none), rectangle and hide level (also SysValue::CursorLevel).
Hwnd QueryCursor(Rect* where = nullptr, int32_t* hideLevel = nullptr);

// State of a virtual key as the last message that the calling thread got saw it (0x8000: down,
// 0x0001: toggled), and at this moment.
uint16_t QueryKeyState(uint16_t vk);
uint16_t QueryPhysKeyState(uint16_t vk);

// ---------------------------------------------------------------------------------------------------
// Input from the host.

enum class MouseAction { Move, Down, Up };
// A pointer event at a screen point; button 1 to 3 for Down and Up.
void InjectMouse(Point screen, MouseAction action, int button = 0);
// A key going down (keyUp=false) or up. ch is the character the key produces (0: none), in the
// running code page (CharCodeOf).
void InjectKey(uint16_t vk, CharCode ch, uint8_t scan, bool keyUp);
// A character without a key (typed text from an input method or a script).
void InjectChar(CharCode ch);
// The running code page's character for a typed Unicode character. 0 when the code page has no
// such character: the failure notice then shows on the focus window, and nothing is typed (a
// character is never turned into another one).
CharCode TypedChar(char32_t u);

// ---------------------------------------------------------------------------------------------------
// Introspection for automation and tests.
struct WindowInfo {
  Hwnd hwnd = 0;
  std::string className;
  uint16_t id = 0;
  std::string text;
  Rect rect;  // screen coordinates
  uint32_t style = 0;
  Hwnd parent = 0;
  Hwnd owner = 0;
  bool visible = false;  // showing: the window and its ancestors are visible
};
bool QueryWindowInfo(Hwnd hwnd, WindowInfo& out);

}  // namespace vantry
