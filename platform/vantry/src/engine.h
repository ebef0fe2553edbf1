// The engine's inside: the window records, queues and the one lock that guards them.
//
// Every public operation takes the lock, works on the records and lets go of it before any window
// procedure runs, so procedures may call back into the engine freely, from any thread.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "gpi/cursor.h"
#include "vantry/vantry.h"

namespace vantry::detail {

using KeyStates = std::array<uint8_t, kVirtualKeyCount>;  // bit 0x80 down, 0x01 toggled

struct Window {
  Hwnd hwnd = 0;
  Hwnd parent = 0;
  Hwnd owner = 0;
  std::vector<Hwnd> children;  // z-order, topmost first
  std::string className;
  WindowProc proc = nullptr;
  uint32_t classStyle = 0;
  uint32_t style = 0;
  uint16_t id = 0;
  std::string text;
  int32_t x = 0, y = 0, cx = 0, cy = 0;  // in the parent's coordinates
  std::vector<uint8_t> data;             // the class's window data
  uint32_t user = 0;
  int16_t xRestore = 0, yRestore = 0, cxRestore = 0, cyRestore = 0;
  int16_t xMinimize = -1, yMinimize = -1;
  gpi::Region update;  // window coordinates
  bool erase = false;
  Hab anchor = 0;
  Hwnd lastFocus = 0;  // top-level windows: where the focus goes back on activation
  bool destroying = false;
};

struct Sent {
  Hwnd hwnd = 0;
  Msg msg = 0;
  MParam mp1 = 0, mp2 = 0;
  MResult result = 0;
  bool done = false;
  std::condition_variable* wake = nullptr;  // the sender's
};

struct Queued {
  QMsg m;
  bool input = false;
  KeyStates keys{};
};

struct Anchor {
  Hab hab = 0;
  std::thread::id thread;
  Hmq hmq = 0;
  std::deque<Queued> posted;
  std::deque<Sent*> sent;
  std::condition_variable cv;
  bool waiting = false;    // blocked in GetMsg/WaitMsg with nothing to deliver
  bool cancelShutdown = false;
  QMsg last;
  KeyStates keys{};        // as the last input message saw them
  int sending = 0;         // messages this thread is waiting on
};

struct Timer {
  Hwnd hwnd = 0;
  uint32_t id = 0;
  uint32_t period = 0;
  uint32_t due = 0;
  Hab hab = 0;
};

struct LastClick {
  int button = 0;
  uint32_t time = 0;
  Point at;
  bool valid = false;
};

struct Engine {
  std::mutex mu;
  Host* host = nullptr;
  gpi::Surface screen;
  std::unordered_map<Hwnd, std::unique_ptr<Window>> windows;
  Hwnd nextHandle = 0x00010001;
  std::map<std::string, ClassInfo, std::less<>> classes;
  std::map<Hab, std::unique_ptr<Anchor>> anchors;
  Hab nextAnchor = 1;
  Hmq nextQueue = 1;
  Hab inputAnchor = 0;
  std::vector<Timer> timers;
  Hwnd active = 0, focus = 0, capture = 0, locked = 0;
  Point pointer;
  KeyStates keys{};
  LastClick lastClick;
  std::array<int32_t, static_cast<size_t>(SysValue::Count)> sysValues{};
  std::array<gpi::Color, static_cast<size_t>(SysColor::Count)> sysColors{};
  gpi::Region damage;  // screen pixels changed since the host was last told
  gpi::ScreenPointer screenPointer;
  std::unique_ptr<gpi::TextCursor> cursor;
  Hwnd cursorWindow = 0;
  Hwnd sysModal = 0;   // while shown, no other top-level window takes input
  std::vector<Rect> workAreas;  // the host's, primary first; empty: the whole screen
  // The last key down was Alt alone: its release toggles menu mode. Set as the queue hands keys
  // out, read without the lock.
  std::atomic<bool> altAlone{false};
  bool cursorHiddenForPaint = false;  // the text cursor is hidden while its window paints
  // What the engine's parts keep beside the window records (frames, menus, dialogs and controls,
  // resources, the task list and the desktop services): one object of each kind, made at first use
  // by Part() and gone with the engine, so that a new engine starts with none of an old one's state.
  // Declared last: gone before the window records.
  std::mutex partsMu;
  std::unordered_map<std::type_index, std::shared_ptr<void>> parts;
};

Engine& E();
bool Running();

// The running engine's object of kind T (see Engine::parts); the engine must be running. Each kind
// guards its own contents: this takes only the parts' lock, never the engine's.
template <class T>
T& Part() {
  Engine& e = E();
  std::lock_guard lk(e.partsMu);
  std::shared_ptr<void>& slot = e.parts[std::type_index(typeid(T))];
  if (!slot) slot = std::make_shared<T>();
  return *static_cast<T*>(slot.get());
}

// Lookups; the lock must be held.
Window* W(Hwnd hwnd);
Anchor* CurrentAnchorLocked();
Anchor* AnchorOf(Hab hab);
Anchor* AnchorOfWindow(Hwnd hwnd);
uint32_t NowLocked();

// Posting with the lock held.
bool PostLocked(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2, bool input = false);
void WakeAnchor(Anchor* a);

// Geometry with the lock held.
Rect ScreenRectOf(const Window* w);  // the window's rectangle in screen coordinates
Rect WorkAreaLocked(const Point* near);  // the work area of the monitor holding near; the primary's without
Rect MapRectLocked(Hwnd hwnd, const Rect& r);  // window coordinates to screen coordinates
bool ShowingLocked(const Window* w);
// clipChildren=false: the area the window and its children cover together.
gpi::Region VisibleRegionLocked(const Window* w, bool clipChildren = true);
// Adds area (screen coordinates) to the update regions of every showing window under it.
void InvalidateScreenLocked(const gpi::Region& area, const Window* except = nullptr);
void InvalidateTreeLocked(Window* w, const gpi::Region& screenArea, bool children, bool erase);
bool HasPaintLocked(Hab hab);
// The first icon slot (along the bottom of the desktop, rows upward) that no other minimized window holds.
Point NextFreeIconSlotLocked(const Window* exclude);
Hwnd TopLevelLocked(Hwnd hwnd);
bool IsChildLocked(Hwnd hwnd, Hwnd ancestor);
void NoteDamageLocked(const gpi::Region& r);
void FlushDamageLocked();
// Before anything changes the screen's pels: the host may still be sending them from there.
void BeforeScreenWriteLocked(const Rect& area);

// Activation bookkeeping when a window goes away or is hidden (lock not held: it sends messages).
void ActivateNextAfter(Hwnd leaving);

// Calling a procedure with the lock released.
MResult CallProc(std::unique_lock<std::mutex>& lk, Hwnd hwnd, Msg msg, MParam mp1, MParam mp2);

void InitSystemValues(Size screen);

// Turns keyboard input into what it stands for (accelerators) as the queue hands it out; called
// with the lock not held.
void TranslateInput(QMsg& m);

// The text cursor around painting: hidden before its window paints, shown again after.
void HideCursorForPaintLocked(Hwnd hwnd);
void ShowCursorAfterPaintLocked();
void ForgetCursorOfLocked(Hwnd hwnd);

// Desktop services (desktop*.cpp, tasklist*.cpp).
struct QueueInfo {
  Hmq hmq = 0;
  Hab hab = 0;
  bool cancelShutdown = false;
};
// Every message queue that exists now (takes the lock).
std::vector<QueueInfo> QueuesSnapshot();
// True when input for target must go nowhere because a system-modal window is shown elsewhere.
bool SysModalBlocksLocked(Hwnd target);
// Ends what the desktop services run in the background; StopEngine calls it first.
void StopDesktopServices();

}  // namespace vantry::detail
