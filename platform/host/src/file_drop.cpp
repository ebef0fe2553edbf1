// The FileDrop record and the memory it lives in.
#include "host/file_drop.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "base/little_endian.h"

namespace host {

namespace {

// The default memory keeps each block's size in front of it, aligned as malloc aligns.
struct alignas(std::max_align_t) BlockHeader {
  // HeapSize reads this back; malloc has no portable way to ask for a block's size.
  size_t bytes;
};

void* HeapAllocate(size_t bytes) {
  auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
  if (!h) return nullptr;
  h->bytes = bytes;
  return h + 1;
}

// Valid only for blocks from HeapAllocate: index -1 steps back over the header in front of the
// data.
size_t HeapSize(const void* block) { return static_cast<const BlockHeader*>(block)[-1].bytes; }

void HeapRelease(void* block) {
  if (block) std::free(static_cast<BlockHeader*>(block) - 1);
}

// A block is measured and freed by the functions installed at that moment, not by those that made
// it, so the three must match and be set before the first block exists.
struct Memory {
  std::atomic<void* (*)(size_t)> allocate{HeapAllocate};
  std::atomic<size_t (*)(const void*)> size{HeapSize};
  std::atomic<void (*)(void*)> release{HeapRelease};
};

Memory& Mem() {
  static Memory m;
  return m;
}

}  // namespace

std::vector<uint8_t> WriteFileDrop(const FileDrop& drop) {
  // The extra byte stays zero and is the NUL that ReadFileDrop looks for: names "ab" take the
  // header plus 3 bytes.
  std::vector<uint8_t> out(kFileDropHeaderBytes + drop.names.size() + 1, 0);
  // Coordinates keep their low 16 bits; -5 is stored as 0xFFFB and comes back as -5 through
  // int16_t.
  le::PutU16(out, 0, static_cast<uint16_t>(drop.at.x));
  le::PutU16(out, 2, static_cast<uint16_t>(drop.at.y));
  le::PutU16(out, 4, drop.fileKind);
  le::PutU16(out, 6, drop.oneStart);
  std::memcpy(out.data() + kFileDropHeaderBytes, drop.names.data(), drop.names.size());
  return out;
}

// Fills out only after both checks pass, so a failed read leaves it unchanged.
bool ReadFileDrop(std::span<const uint8_t> bytes, FileDrop& out, std::string& error) {
  if (bytes.size() <= kFileDropHeaderBytes) {
    error = "the file drop record is shorter than its header and names";
    return false;
  }
  auto names = bytes.subspan(kFileDropHeaderBytes);
  // Names end at the first NUL, so spare bytes in a larger block are ignored.
  const void* nul = std::memchr(names.data(), 0, names.size());
  if (!nul) {
    error = "the names of the file drop record have no terminating NUL";
    return false;
  }
  out.at = {static_cast<int16_t>(le::GetU16(bytes, 0)), static_cast<int16_t>(le::GetU16(bytes, 2))};
  out.fileKind = le::GetU16(bytes, 4);
  out.oneStart = le::GetU16(bytes, 6);
  out.names.assign(reinterpret_cast<const char*>(names.data()), static_cast<const uint8_t*>(nul) - names.data());
  return true;
}

// "a\nb" gives two names and "a\n" only one, but "a\n\nb" keeps an empty name in the middle.
std::vector<std::string> SplitDropNames(std::string_view names) {
  std::vector<std::string> out;
  while (!names.empty()) {
    size_t nl = names.find('\n');
    out.emplace_back(names.substr(0, nl));
    if (nl == std::string_view::npos) break;
    names.remove_prefix(nl + 1);
  }
  return out;
}

void SetFileDropMemory(const FileDropMemory& memory) {
  Mem().allocate = memory.allocate ? memory.allocate : HeapAllocate;
  Mem().size = memory.size ? memory.size : HeapSize;
  Mem().release = memory.release ? memory.release : HeapRelease;
}

void* NewFileDrop(const FileDrop& drop) {
  std::vector<uint8_t> bytes = WriteFileDrop(drop);
  void* block = Mem().allocate.load()(bytes.size());
  if (block) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// The span borrows the block and ends with its release; its length is what the size function
// reports.
std::span<const uint8_t> FileDropBytes(const void* block) {
  if (!block) return {};
  return {static_cast<const uint8_t*>(block), Mem().size.load()(block)};
}

void ReleaseFileDrop(void* block) {
  if (block) Mem().release.load()(block);
}

}  // namespace host
