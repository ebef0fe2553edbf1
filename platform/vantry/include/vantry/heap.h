// Heaps: a frame's allocator for what its window keeps (its control heap), and the heaps a program
// makes for its own texts. Blocks are freed with their size. A heap can be given a limit, past which
// allocation fails, so that running out of memory can be tested; the fault hook below reaches heaps
// that do not exist yet when a test begins (a frame's, made with the frame).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unordered_map>

namespace vantry {

class Heap {
 public:
  explicit Heap(size_t limit = SIZE_MAX) : limit_(limit) {}
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // A zeroed block of size bytes, or nullptr when the heap's limit would be passed.
  void* Allocate(size_t size);
  // The same, not zeroed: for a caller that writes every byte at once (a copy).
  void* AllocateForCopy(size_t size);
  // Frees a block from this heap; false when p is not one of its blocks.
  bool Free(void* p);
  // Grows or shrinks a block, keeping its contents; nullptr (and the old block kept) on failure.
  void* Reallocate(void* p, size_t size);
  size_t BlockSize(const void* p) const;
  // Room for this many more blocks without the block index growing one step at a time; a caller
  // about to allocate many small blocks (a group's titles) says how many.
  void Reserve(size_t blocks) { blocks_.reserve(blocks_.size() + blocks); }
  size_t Used() const { return used_; }
  void SetLimit(size_t limit) { limit_ = limit; }

 private:
  // Blocks come from calloc and malloc: a large zeroed block then takes fresh pages the system
  // gives zeroed, instead of being written over once more.
  struct FreeBlock {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  using Block = std::unique_ptr<uint8_t, FreeBlock>;
  void* Keep(Block block, size_t size);

  size_t limit_;
  size_t used_ = 0;
  std::unordered_map<const void*, std::pair<Block, size_t>> blocks_;
};

// Stands in for exhausted memory: the hook sees every request that would take more memory from any
// heap of the process (the heap, the bytes asked for) and answers true to refuse it. Tests set it;
// nothing else does. An empty hook refuses nothing.
using HeapFault = std::function<bool(const Heap& heap, size_t size)>;
void SetHeapFault(HeapFault fault);

}  // namespace vantry
