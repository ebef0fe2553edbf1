// Delivers the change log's new entries to the registered receivers, on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "programs/programs.h"

namespace programs {

// Wakes on inotify events in the database's directory (the database, its WAL and the commit
// signal file), reads the change log through a read-only connection of its own and calls the
// receivers for every entry past the last one it has seen. After a wake-up it looks again a few
// times over half a second, for writers that do not touch the signal file; otherwise it sleeps.
class ChangeWatcher {
 public:
  explicit ChangeWatcher(std::string databasePath);
  ~ChangeWatcher();
  ChangeWatcher(const ChangeWatcher&) = delete;
  ChangeWatcher& operator=(const ChangeWatcher&) = delete;

  // Starts from the change log's present end: `end` when the caller read it from the committed
  // state, else read here. False (with a message) when it cannot watch.
  bool Start(std::optional<int64_t> end, std::string* message);
  void SetReceivers(uint32_t window, ChangeReceiver onChange, WholeListReceiver onWholeList);
  // Joins the thread; must not be called from a receiver.
  void Stop();

 private:
  void Run();
  void Check();

  std::string path_;
  std::string dir_, base_;
  std::unique_ptr<profile::ProfileReader> db_;
  int inotifyFd_ = -1;
  int stopFd_ = -1;
  int64_t lastSeq_ = 0;
  std::thread thread_;
  std::mutex receiverMutex_;
  uint32_t window_ = 0;
  ChangeReceiver onChange_;
  WholeListReceiver onWholeList_;
};

}  // namespace programs
