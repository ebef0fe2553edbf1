/*
 * Hands out memory blocks against a byte limit and keeps a table from each block's address to its
 * owner and requested size. Both allocation calls check the limit, ask the optional fault hook,
 * and end in Keep, which charges used_. Free, Reallocate and BlockSize look the address up first,
 * so an unknown pointer yields false, null or 0.
 */
#include "vantry/heap.h"

#include <algorithm>
#include <cstring>

namespace vantry {

namespace {

HeapFault& Fault() {
  static HeapFault fault;
  return fault;
}

bool Refused(const Heap& heap, size_t size) { return Fault() && Fault()(heap, size); }

}  // namespace

void SetHeapFault(HeapFault fault) { Fault() = std::move(fault); }

void* Heap::Allocate(size_t size) {
  // Subtracting from limit_ keeps a huge size from wrapping the sum: with limit_ 100 and used_ 80,
  // size 30 gives 80 > 70 and is refused.
  if (size > limit_ || used_ > limit_ - size || Refused(*this, size)) return nullptr;
  return Keep(Block(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size, 1), 1))), size);
}

void* Heap::AllocateForCopy(size_t size) {
  if (size > limit_ || used_ > limit_ - size || Refused(*this, size)) return nullptr;
  return Keep(Block(static_cast<uint8_t*>(std::malloc(std::max<size_t>(size, 1)))), size);
}

void* Heap::Keep(Block block, size_t size) {
  // The system out of memory is a full heap, as the limit is.
  if (!block) return nullptr;
  void* p = block.get();
  blocks_.emplace(p, std::make_pair(std::move(block), size));
  used_ += size;
  return p;
}

bool Heap::Free(void* p) {
  auto it = blocks_.find(p);
  if (it == blocks_.end()) return false;
  used_ -= it->second.second;
  blocks_.erase(it);
  return true;
}

void* Heap::Reallocate(void* p, size_t size) {
  auto it = blocks_.find(p);
  if (it == blocks_.end()) return nullptr;
  size_t old = it->second.second;
  if (size > old && (size - old > limit_ || used_ > limit_ - (size - old) || Refused(*this, size))) return nullptr;
  Block block(static_cast<uint8_t*>(std::calloc(std::max<size_t>(size, 1), 1)));
  if (!block) return nullptr;
  // The old block must stay in the table until its bytes are copied, since erasing the entry
  // releases it.
  std::memcpy(block.get(), p, std::min(old, size));
  void* q = block.get();
  used_ = used_ - old + size;
  blocks_.erase(it);
  blocks_.emplace(q, std::make_pair(std::move(block), size));
  return q;
}

size_t Heap::BlockSize(const void* p) const {
  auto it = blocks_.find(p);
  return it == blocks_.end() ? 0 : it->second.second;
}

}  // namespace vantry
