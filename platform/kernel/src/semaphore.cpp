// Named system semaphores: set or clear, with waiting until clear.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "kernel/sync.h"
#include "state.h"

namespace kernel {
namespace {

// Keeps named semaphores that handles share. Handles own a semaphore while the name table refers
// to it only weakly, so it goes away once the last handle is closed and no call still uses it.
// Find copies the owner under the table's mutex and then lets that go, so a long wait holds up
// neither the table nor other semaphores.
struct Semaphore {
  std::mutex mutex;
  std::condition_variable cleared;
  bool set = false;
};

struct Table {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<Semaphore>> byName;
  std::map<SemHandle, std::shared_ptr<Semaphore>> handles;
  SemHandle next = 1;
};

Table& Semaphores() {
  static Table& t = *new Table;
  return t;
}

std::shared_ptr<Semaphore> Find(SemHandle handle) {
  Table& t = Semaphores();
  std::lock_guard lock(t.mutex);
  auto it = t.handles.find(handle);
  return it == t.handles.end() ? nullptr : it->second;
}

ErrorOr<SemHandle> Open(std::string_view name, bool create) {
  std::string key = detail::UpperAscii(name);
  // The prefix is 5 characters, so a name of just "\SEM\" is refused.
  if (!key.starts_with("\\SEM\\") || key.size() == 5) return Error::InvalidName;
  Table& t = Semaphores();
  std::lock_guard lock(t.mutex);
  std::shared_ptr<Semaphore> sem = t.byName[key].lock();
  if (!sem) {
    if (!create) {
      // The lookup by [] has added an empty entry, which a failed open must take out again.
      t.byName.erase(key);
      return Error::FileNotFound;
    }
    sem = std::make_shared<Semaphore>();
    t.byName[key] = sem;
  }
  const SemHandle handle = t.next++;
  t.handles[handle] = std::move(sem);
  return handle;
}

}  // namespace

ErrorOr<SemHandle> CreateSemaphore(std::string_view name) { return Open(name, true); }
ErrorOr<SemHandle> OpenSemaphore(std::string_view name) { return Open(name, false); }

ErrorOr<void> SetSemaphore(SemHandle handle) {
  std::shared_ptr<Semaphore> sem = Find(handle);
  if (!sem) return Error::InvalidHandle;
  std::lock_guard lock(sem->mutex);
  sem->set = true;
  return Error::None;
}

ErrorOr<void> ClearSemaphore(SemHandle handle) {
  std::shared_ptr<Semaphore> sem = Find(handle);
  if (!sem) return Error::InvalidHandle;
  {
    std::lock_guard lock(sem->mutex);
    sem->set = false;
  }
  // The flag was changed under the mutex, so a waiter either sees it clear or is already waiting
  // for this call.
  sem->cleared.notify_all();
  return Error::None;
}

ErrorOr<void> WaitSemaphore(SemHandle handle, int32_t timeoutMs) {
  // This copy keeps the semaphore alive even if its handle is closed during the wait.
  std::shared_ptr<Semaphore> sem = Find(handle);
  if (!sem) return Error::InvalidHandle;
  std::unique_lock lock(sem->mutex);
  if (timeoutMs < 0) {
    // The condition is tested again after each wake-up, so a semaphore set again in the meantime
    // keeps the caller waiting.
    sem->cleared.wait(lock, [&] { return !sem->set; });
    return Error::None;
  }
  // A timeout of 0 just tests the state.
  bool clear = sem->cleared.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !sem->set; });
  return clear ? Error::None : Error::Timeout;
}

ErrorOr<void> CloseSemaphore(SemHandle handle) {
  Table& t = Semaphores();
  std::lock_guard lock(t.mutex);
  if (!t.handles.erase(handle)) return Error::InvalidHandle;
  std::erase_if(t.byName, [](const auto& entry) { return entry.second.expired(); });
  return Error::None;
}

}  // namespace kernel
