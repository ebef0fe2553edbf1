// Shareable memory: blocks that can be given to another process and fetched by another process.
// This platform runs one process, so a block keeps the bookkeeping of which process ids have
// access and is freed when the last one releases it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error_or.h"
#include "kernel/error.h"

namespace kernel {

// A zero-filled block to which this process has access.
ErrorOr<void*> AllocSharedMemory(size_t size);
// Gains access for a process (0: this one); having it already is fine.
ErrorOr<void> GetSharedMemory(void* base, uint32_t pid = 0);
// Gives access to another process.
ErrorOr<void> GiveSharedMemory(void* base, uint32_t pid);
// Releases a process's access (0: this one); the block goes when no process has access.
ErrorOr<void> FreeSharedMemory(void* base, uint32_t pid = 0);
// How many processes have access to a block; 0 when it is not a live block.
size_t SharedMemoryUsers(const void* base);

}  // namespace kernel
