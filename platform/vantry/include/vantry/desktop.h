// Desktop-wide services: the desktop's top-level windows in z-order, the save-application request to
// every program, the failure notice, the system-modal window, and the shutdown of all programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "vantry/vantry.h"

namespace vantry {

// ---------------------------------------------------------------------------------------------------
// Enumerating a window's children (normally the desktop's top-level windows), topmost first.
//
// The enumeration hands out a snapshot taken when it begins: windows created, moved in the z-order
// or re-parented meanwhile do not change what it hands out, so a caller can count first and then
// walk. A window destroyed meanwhile is skipped (its handle would name nothing).
class WindowEnumeration {
 public:
  explicit WindowEnumeration(Hwnd parent = kDesktop);
  bool Valid() const { return valid_; }  // false when parent was not a window
  size_t Count() const { return windows_.size(); }
  // The next window that still exists; 0 at the end.
  Hwnd Next();

 private:
  std::vector<Hwnd> windows_;
  size_t next_ = 0;
  bool valid_ = false;
};

// The same as a begin/next/end trio for callers that keep a handle. Begin answers 0 when parent is
// not a window; every begun enumeration must be ended.
using Henum = uint32_t;
Henum BeginEnumWindows(Hwnd parent = kDesktop);
Hwnd GetNextWindow(Henum henum);
size_t EnumWindowCount(Henum henum);
bool EndEnumWindows(Henum henum);

// ---------------------------------------------------------------------------------------------------
// Sends VM_SAVEAPPLICATION to every top-level window of the desktop, topmost first, and waits for
// each answer. A frame's request goes to its client, which holds what the program would save.
// Answers the number of windows asked.
size_t SaveAllApplications();

// ---------------------------------------------------------------------------------------------------
// The failure notice: a short visible signal that an operation on hwnd (0: the desktop) did not
// work. The window's area on the screen flashes inverted for kAlarmFlashMs of the host's clock.
// Every notice is recorded so that tests and scripts can see it.
inline constexpr uint32_t kAlarmFlashMs = 100;
bool Alarm(Hwnd hwnd);
struct AlarmRecord {
  Hwnd hwnd = 0;
  uint32_t time = 0;  // host clock
};
std::vector<AlarmRecord> QueryAlarms();

// ---------------------------------------------------------------------------------------------------
// The system-modal window: while it is shown, mouse and keys reach only it (and the windows it owns);
// every other top-level window takes no input. Setting it activates it; 0 clears it.
bool SetSysModalWindow(Hwnd hwnd);
Hwnd QuerySysModalWindow();

// ---------------------------------------------------------------------------------------------------
// The shutdown of all programs.
//
// ShutdownAllPrograms posts VM_QUIT to the queue of every other thread, except queues that asked not
// to receive it (CancelShutdown), and asks the session hook to end the sessions the session starter
// started. It then waits, on a thread of its own, until every thread that got the quit has destroyed
// its queue, or kShutdownTimeoutMs of the host's clock have passed, and posts resultMsg with the
// result in mp1 to notify (0: to the calling thread's queue). A program that must outlive the
// shutdown (the program starter) cancels it for its queue and is neither asked nor waited for.
// Answers false when a shutdown is already running, notify is not a window, or notify is 0 and the
// calling thread has no queue.
inline constexpr uint32_t kShutdownTimeoutMs = 10000;
enum : uint32_t {
  kShutdownAllEnded = 0,
  kShutdownProgramStayed = 0x1,   // a thread kept its queue past the time-out
  kShutdownSessionRefused = 0x2,  // the session hook answered false
};
bool ShutdownAllPrograms(Hwnd notify, Msg resultMsg);
// The hook ends every session and answers true when all of them ended. It runs on the shutdown's
// own thread. An empty hook (the default) has nothing to end.
void SetSessionShutdownHook(std::function<bool()> hook);
// True while a shutdown waits for programs to end.
bool ShutdownRunning();

}  // namespace vantry
