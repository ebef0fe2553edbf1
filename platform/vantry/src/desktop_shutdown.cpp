// The shutdown of all programs: the quit message to every other thread's queue, the session hook,
// and a waiter that reports whether everything ended.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "desktop_services.h"
#include "engine.h"
#include "tasklist_state.h"
#include "vantry/desktop.h"

namespace vantry {
namespace detail {
namespace {

// Posts the quit message to other programs' queues and has a waiter thread report the outcome.
// ShutdownAllPrograms admits one run at a time through running and starts Wait, which calls the
// session hook, polls until the counted queues are gone or time runs out, and posts one result.
// StopDesktopServices ends the waiter early through stop and the condition variable.
struct Shutdown {
  std::mutex mu;
  std::condition_variable cv;
  std::function<bool()> hook;
  std::thread waiter;
  bool running = false;
  bool stop = false;
};

Shutdown& S() { return Part<Shutdown>(); }

bool AnyAlive(const std::vector<Hmq>& queues) {
  for (const QueueInfo& q : QueuesSnapshot())
    if (std::find(queues.begin(), queues.end(), q.hmq) != queues.end()) return true;
  return false;
}

uint32_t HostNow() {
  Host* h = CurrentHost();
  return h ? h->Now() : 0;
}

void Wait(std::vector<Hmq> counted, std::function<bool()> hook, Hwnd notify, Hmq callerQueue, Msg resultMsg) {
  uint32_t start = HostNow();
  // No hook counts as consent. The clock was read before this call, so the time the hook takes
  // uses up part of the timeout.
  bool sessionsEnded = hook ? hook() : true;
  Shutdown& s = S();
  bool stayed = false;
  for (;;) {
    {
      std::unique_lock lk(s.mu);
      if (s.stop) return;
    }
    if (!AnyAlive(counted)) break;
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 it gives 32.
    if (static_cast<uint32_t>(HostNow() - start) >= kShutdownTimeoutMs) {
      stayed = true;
      break;
    }
    // Queues end and the host's clock moves without telling anyone here; look again shortly.
    std::unique_lock lk(s.mu);
    s.cv.wait_for(lk, std::chrono::milliseconds(5), [&] { return s.stop; });
  }
  uint32_t result = (stayed ? kShutdownProgramStayed : 0u) | (sessionsEnded ? 0u : kShutdownSessionRefused);
  std::lock_guard lk(s.mu);
  if (s.stop) return;
  if (notify) {
    PostMsg(notify, resultMsg, result);
  } else {
    PostQueueMsg(callerQueue, resultMsg, result);
  }
  s.running = false;
}

}  // namespace

void StopDesktopServices() {
  Shutdown& s = S();
  std::thread waiter;
  {
    std::lock_guard lk(s.mu);
    s.stop = true;
    waiter.swap(s.waiter);
  }
  s.cv.notify_all();
  // Joined with the mutex released, because Wait needs it to see stop; joining under the lock
  // would deadlock.
  if (waiter.joinable()) waiter.join();
  {
    std::lock_guard lk(s.mu);
    s.stop = false;
    s.running = false;
  }
}

}  // namespace detail

using namespace detail;

void SetSessionShutdownHook(std::function<bool()> hook) {
  Shutdown& s = S();
  std::lock_guard lk(s.mu);
  s.hook = std::move(hook);
}

bool ShutdownRunning() {
  Shutdown& s = S();
  std::lock_guard lk(s.mu);
  return s.running;
}

bool ShutdownAllPrograms(Hwnd notify, Msg resultMsg) {
  if (!EngineRunning() || (notify && !IsWindow(notify))) return false;
  Hab me = CurrentAnchor();
  Hmq callerQueue = 0;
  std::vector<QueueInfo> queues = QueuesSnapshot();
  for (const QueueInfo& q : queues)
    if (q.hab == me) callerQueue = q.hmq;
  if (!notify && !callerQueue) return false;  // nowhere to tell the result

  Shutdown& s = S();
  std::thread finished;
  std::function<bool()> hook;
  {
    std::lock_guard lk(s.mu);
    if (s.running) return false;
    s.running = true;
    finished.swap(s.waiter);
    hook = s.hook;
  }
  // A waiter that has returned is still joinable, and assigning a new thread over a joinable one
  // terminates the process.
  if (finished.joinable()) finished.join();

  std::vector<Hmq> counted;
  for (const QueueInfo& q : queues) {
    // A queue with cancelShutdown set gets no quit message and is not waited for.
    if (q.hab == me || q.cancelShutdown) continue;
    PostQueueMsg(q.hmq, VM_QUIT);
    counted.push_back(q.hmq);
  }
  std::lock_guard lk(s.mu);
  s.waiter = std::thread(Wait, std::move(counted), std::move(hook), notify, callerQueue, resultMsg);
  return true;
}

}  // namespace vantry
