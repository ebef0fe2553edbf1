// The profile's structural check (SQLite's quick_check) on a read-only connection of its own, in a
// thread begun when the store opens, so that start-up does not wait for it; the store takes the
// answer before its first write. The other connection only reads, so it takes no lock a writer
// waits for in WAL mode, and the thread takes no lock that the session starter's children could
// inherit: they are made by posix_spawn, which runs nothing of this process before the exec.
#pragma once

#include <sqlite3.h>

#include <string>
#include <thread>

namespace profile {

enum class CheckAnswer {
  None,     // the check could not say (busy, interrupted, an I/O error): ask again under the write lock
  Sound,
  Damaged,
};

// Runs the check on the connection: Sound only when it answers "ok"; Damaged when it reports
// anything else or SQLite calls the file corrupt.
CheckAnswer QuickCheck(sqlite3* db);

class BackgroundCheck {
 public:
  // Begins the check on the file that target and flags open (as the store opened it, minus write
  // access), through SQLite's own file layer: a write fault of the store's (tests only) is no
  // matter for a reader, and its hook is not called from this thread.
  BackgroundCheck(const std::string& target, int flags);
  // Stops a check still running and waits for its thread.
  ~BackgroundCheck();
  BackgroundCheck(const BackgroundCheck&) = delete;
  BackgroundCheck& operator=(const BackgroundCheck&) = delete;

  // Waits for the answer.
  CheckAnswer Answer();

 private:
  sqlite3* db_ = nullptr;
  CheckAnswer answer_ = CheckAnswer::None;
  std::jthread thread_;
};

}  // namespace profile
