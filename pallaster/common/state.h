// Small records of Pallaster's that several windows or dialogs share, held by StarterContext so
// that each start-up begins with fresh ones. Their functions stay with the folders that use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/sync.h"

namespace pallaster {

// The Close all or Shutdown operation that runs or ran last (desktop/shutdown.cpp).
struct ShutdownOperation {
  uint16_t isShutdown = 0;       // 1 for Shutdown, 0 for Close all
  bool endsPallaster = false;    // the host window was closed: Pallaster ends once all went through
  bool completed = false;        // a Shutdown went through: only the final notice is left
  bool asking = false;           // its question is open: a second one would stack on it
  void* workBlock = nullptr;     // held while a worker runs
  kernel::ThreadId worker = 0;
};

// The slots that commands, dialogs and the open of an item share (launch/current_item.cpp): the
// current group, the current program and its title.
struct CurrentItem {
  uint32_t group = 0;
  uint32_t program = 0;
  char title[61] = {};  // at most 60 bytes and the terminator
};

// What the parameters dialog (1014) leaves for its caller: the typed parameters.
inline constexpr size_t kParamsResultBytes = 256;

}  // namespace pallaster
