// Close all and Shutdown: after the question, a worker thread with a window-system connection and
// queue of its own asks the window system to end every other program, waits for the outcome and
// posts it to the group list window (PM_SHUTDOWNCOMPLETE), whose ShutdownFinished takes over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/state.h"
#include "vantry/vantry.h"

namespace pallaster {

// Posted by the worker to the group list client; mp1: 0 when every program ended, else non-zero.
inline constexpr vantry::Msg PM_SHUTDOWNCOMPLETE = vantry::kMsgUser + 0x20;

// The worker's work block in ScratchHeap: taken when the worker starts, freed by ShutdownFinished.
inline constexpr size_t kWorkBlockBytes = 4096;

// Posted to the group list client when the user closes the screen's host window (its X window).
inline constexpr vantry::Msg PM_CLOSESCREEN = vantry::kMsgUser + 0x22;

// The operation that runs or ran last.
ShutdownOperation& CurrentShutdown();

// The Desktop menu's Close all (kCmdCloseAll) and Shutdown (kCmdShutdown). Shutdown also closes
// every group window.
void CloseAllCommand();
void ShutdownCommand();
// The host window's close: asks as Shutdown does and, once every program has ended, ends Pallaster
// (exit status 0) instead of covering the screen. A close while one is asked or runs does nothing.
void CloseScreenCommand();

// Waits for the worker to end and gives its work block back; nothing when none is held.
void ReleaseWorkBlock();

// Enables (true) or disables the Desktop menu's Shutdown and Close all of the group list window.
void EnableEndingCommands(bool enable);

}  // namespace pallaster
