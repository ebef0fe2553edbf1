// Shareable memory with the bookkeeping of giving and fetching between processes.
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "kernel/kernel.h"

namespace kernel {
namespace {

// Owns the memory for as long as at least one process id is in users; FreeSharedMemory drops the
// block with the last one.
struct Block {
  std::unique_ptr<uint8_t[]> bytes;
  std::set<uint32_t> users;  // process ids with access
};

struct Blocks {
  std::mutex mutex;
  // Keyed by the start address, so a pointer into the middle of a block is not found.
  std::map<const void*, Block> live;
};

Blocks& AllBlocks() {
  // Never destroyed, so the table still works while the process ends.
  static Blocks& b = *new Blocks;
  return b;
}

uint32_t Pid(uint32_t pid) { return pid == 0 ? QueryProcessId() : pid; }

}  // namespace

ErrorOr<void*> AllocSharedMemory(size_t size) {
  if (size == 0) return Error::InvalidParameter;
  Block block;
  try {
    // make_unique also clears the bytes to zero.
    block.bytes = std::make_unique<uint8_t[]>(size);
  } catch (const std::bad_alloc&) {
    return Error::NotEnoughMemory;
  }
  block.users.insert(QueryProcessId());
  Blocks& b = AllBlocks();
  std::lock_guard lock(b.mutex);
  // Taken before the block is moved into the map. The move passes on ownership only, so the
  // address stays the same.
  void* base = block.bytes.get();
  b.live.emplace(base, std::move(block));
  return base;
}

ErrorOr<void> GetSharedMemory(void* base, uint32_t pid) {
  Blocks& b = AllBlocks();
  std::lock_guard lock(b.mutex);
  auto it = b.live.find(base);
  if (it == b.live.end()) return Error::InvalidParameter;
  // Users form a set: a process that gets the block twice is listed once, and a single free ends
  // its access.
  it->second.users.insert(Pid(pid));
  return Error::None;
}

ErrorOr<void> GiveSharedMemory(void* base, uint32_t pid) {
  // Pid would turn 0 into the calling process, so giving requires an explicit target.
  if (pid == 0) return Error::InvalidParameter;
  return GetSharedMemory(base, pid);
}

ErrorOr<void> FreeSharedMemory(void* base, uint32_t pid) {
  Blocks& b = AllBlocks();
  std::lock_guard lock(b.mutex);
  auto it = b.live.find(base);
  if (it == b.live.end() || !it->second.users.erase(Pid(pid))) return Error::AccessDenied;
  if (it->second.users.empty()) b.live.erase(it);
  return Error::None;
}

size_t SharedMemoryUsers(const void* base) {
  Blocks& b = AllBlocks();
  std::lock_guard lock(b.mutex);
  auto it = b.live.find(base);
  return it == b.live.end() ? 0 : it->second.users.size();
}

}  // namespace kernel
