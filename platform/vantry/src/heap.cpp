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
  if (size > limit_ || used_ > limit_ - size || Refused(*this, size)) return nullptr;
  return Keep(std::make_unique<uint8_t[]>(std::max<size_t>(size, 1)), size);  // value-initialised: zeroed
}

void* Heap::AllocateForCopy(size_t size) {
  if (size > limit_ || used_ > limit_ - size || Refused(*this, size)) return nullptr;
  return Keep(std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(size, 1)), size);
}

void* Heap::Keep(std::unique_ptr<uint8_t[]> block, size_t size) {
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
  auto block = std::make_unique<uint8_t[]>(std::max<size_t>(size, 1));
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
