// The write-fault VFS behind OpenOptions::writeFault.
#pragma once

#include <sqlite3.h>

#include <string>

#include "profile/profile.h"

namespace profile {

// One registered VFS per store that asked for a fault hook; unregistered when destroyed, which
// must happen after the connection using it is closed.
struct FaultVfsState {
  explicit FaultVfsState(WriteFault hook);
  ~FaultVfsState();
  FaultVfsState(const FaultVfsState&) = delete;
  FaultVfsState& operator=(const FaultVfsState&) = delete;

  WriteFault hook;
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
  std::string name;
  bool registered = false;
};

}  // namespace profile
