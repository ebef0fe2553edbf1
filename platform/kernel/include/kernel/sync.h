// Named semaphores, threads and the process critical section.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/error_or.h"
#include "kernel/error.h"

namespace kernel {

// ---- Named system semaphores ("\SEM\NAME"). A semaphore is set or clear; waiting returns once it
// is clear. Names compare without regard to case.

using SemHandle = uint32_t;
// Creates the semaphore, or opens it when it already exists (creation is not exclusive). It starts
// clear. InvalidName when the name does not begin with "\SEM\".
ErrorOr<SemHandle> CreateSemaphore(std::string_view name);
ErrorOr<SemHandle> OpenSemaphore(std::string_view name);
ErrorOr<void> SetSemaphore(SemHandle handle);
ErrorOr<void> ClearSemaphore(SemHandle handle);
// Waits until the semaphore is clear; a negative time-out waits for ever. Timeout on expiry.
ErrorOr<void> WaitSemaphore(SemHandle handle, int32_t timeoutMs = -1);
ErrorOr<void> CloseSemaphore(SemHandle handle);

// ---- Threads.

using ThreadId = uint32_t;
// Starts a thread running `body`. The stack size is a wish: stacks smaller than the platform's
// minimum are enlarged, since C++ code needs far more than the few hundred bytes old callers give.
ErrorOr<ThreadId> CreateThread(std::function<void()> body, size_t stackSize);
// Ends the calling thread; its objects are destroyed on the way and any critical section it holds
// is left.
[[noreturn]] void EndThread();
// Waits until a thread started by CreateThread has ended.
ErrorOr<void> WaitThread(ThreadId id);

// The process critical section: while one thread is inside, the others wait at its door. It nests.
void EnterCriticalSection();
void ExitCriticalSection();

}  // namespace kernel
