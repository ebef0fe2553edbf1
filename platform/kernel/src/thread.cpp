// Threads started for callers, their ending, and the process critical section.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <pthread.h>

#include "kernel/sync.h"

namespace kernel {
namespace {

struct ThreadState {
  std::mutex mutex;
  std::condition_variable done;
  bool ended = false;
};

struct Threads {
  std::mutex mutex;
  std::map<ThreadId, std::shared_ptr<ThreadState>> running;
  ThreadId next = 1;
};

Threads& AllThreads() {
  static Threads& t = *new Threads;
  return t;
}

// Thrown by EndThread and caught where the thread began, so that every object on the way is
// destroyed as usual.
struct ThreadEnd {};

std::recursive_mutex& CriticalSection() {
  static std::recursive_mutex& m = *new std::recursive_mutex;
  return m;
}
thread_local int criticalDepth = 0;
thread_local bool startedHere = false;

}  // namespace

ErrorOr<ThreadId> CreateThread(std::function<void()> body, size_t /*stackSize*/) {
  if (!body) return Error::InvalidParameter;
  auto state = std::make_shared<ThreadState>();
  Threads& all = AllThreads();
  ThreadId mine = 0;
  {
    std::lock_guard lock(all.mutex);
    mine = all.next++;
    all.running[mine] = state;
  }
  try {
    std::thread([body = std::move(body), state, mine] {
      startedHere = true;
      try {
        body();
      } catch (const ThreadEnd&) {
      }
      while (criticalDepth > 0) ExitCriticalSection();
      {
        std::lock_guard lock(AllThreads().mutex);
        AllThreads().running.erase(mine);
      }
      {
        std::lock_guard lock(state->mutex);
        state->ended = true;
      }
      state->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(all.mutex);
    all.running.erase(mine);
    return Error::NotEnoughMemory;
  }
  return mine;
}

void EndThread() {
  if (startedHere) throw ThreadEnd{};
  // A thread started some other way has no catching place of ours; the C library's thread exit
  // still unwinds it.
  while (criticalDepth > 0) ExitCriticalSection();
  pthread_exit(nullptr);
}

ErrorOr<void> WaitThread(ThreadId id) {
  std::shared_ptr<ThreadState> state;
  {
    Threads& all = AllThreads();
    std::lock_guard lock(all.mutex);
    if (id == 0 || id >= all.next) return Error::InvalidHandle;
    auto it = all.running.find(id);
    if (it == all.running.end()) return Error::None;  // already ended
    state = it->second;
  }
  std::unique_lock lock(state->mutex);
  state->done.wait(lock, [&] { return state->ended; });
  return Error::None;
}

void EnterCriticalSection() {
  CriticalSection().lock();
  ++criticalDepth;
}

void ExitCriticalSection() {
  if (criticalDepth == 0) return;
  --criticalDepth;
  CriticalSection().unlock();
}

}  // namespace kernel
