/*
 * Manages the buffer in which a program's definition is read and made ready for editing.
 * CreateDetailsBuffer yields an empty record, ReadDefinition overwrites its front with the program
 * list's answer, and RehomeTexts then brings the texts that get edited into fixed slots. The
 * record refers to a text by its offset in the buffer, not by a pointer, and 0 means absent.
 */
#include "launch/details_buffer.h"

#include <cstring>
#include <new>

#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "text/dbcs.h"

namespace pallaster {

namespace {

// Copies src into a slot of `size` bytes, cut so that it always ends with a terminator and never
// inside a character.
void CopyIntoSlot(char* slot, size_t size, const char* src) { copyBounded(Starter().dbcs, slot, size, src); }

}  // namespace

uint32_t DetailsBuffer::Reference(DetailsField field) const {
  return le::GetU32(std::span<const uint8_t>(bytes, kDetailsBufferBytes), field);
}

void DetailsBuffer::SetReference(DetailsField field, uint32_t offset) {
  le::PutU32(std::span<uint8_t>(bytes, kDetailsBufferBytes), field, offset);
}

// An absent reference, 0, fails the first test because no text may begin inside the record. The
// search for a terminator stops at the buffer's end, so a returned text never runs past it.
char* DetailsBuffer::Text(DetailsField field) {
  const uint32_t at = Reference(field);
  if (at < programs::kDetailsRecordSize || at >= kDetailsBufferBytes) return nullptr;
  if (!std::memchr(bytes + at, 0, kDetailsBufferBytes - at)) return nullptr;
  return reinterpret_cast<char*>(bytes + at);
}

void* DetailsBuffer::operator new(size_t size, const std::nothrow_t&) noexcept {
  // When the heap exists its answer is final: a null from it is returned, not made good from the
  // free store.
  if (vantry::Heap* heap = Starter().scratchHeap.get()) return heap->Allocate(size);
  return ::operator new(size, std::nothrow);
}

void* DetailsBuffer::operator new(size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}

void DetailsBuffer::operator delete(void* p) noexcept {
  if (!p) return;
  vantry::Heap* heap = Starter().scratchHeap.get();
  // A block that the heap's Free does not accept, such as a buffer made before the heap existed,
  // goes back to the free store.
  if (!heap || !heap->Free(p)) ::operator delete(p);
}

std::unique_ptr<DetailsBuffer> CreateDetailsBuffer() {
  std::unique_ptr<DetailsBuffer> b(new (std::nothrow) DetailsBuffer);
  if (!b) return nullptr;
  // The new expression leaves the bytes unset; zeroing them makes every slot an empty text.
  std::memset(b->bytes, 0, kDetailsBufferBytes);
  le::PutU32(b->All(), 0, programs::kDetailsRecordSize);
  b->SetReference(kFieldTitle, kTitleSlot);
  b->SetReference(kFieldExecutable, kExecutableSlot);
  b->SetReference(kFieldParameters, kParametersSlot);
  b->SetReference(kFieldDirectory, kDirectorySlot);
  b->SetReference(kFieldIcon, kIconSlot);
  b->SetReference(kFieldEnvironment, kEnvironmentSlot);
  return b;
}

bool ReadDefinition(DetailsBuffer& buffer, uint32_t handle) {
  programs::ProgramListService* service = Starter().programList;
  if (!service) return false;
  // One read answers both the size and the contents: a definition larger than the texts' room
  // does not fit and is refused as a size query would have refused it.
  le::PutU32(buffer.All(), 0, programs::kDetailsRecordSize);
  // The span ends where the slots begin, which keeps them out of the service's reach. A failed
  // query counts as size 0, which the next test refuses.
  const uint32_t size = service->QueryDefinition(handle, std::span<uint8_t>(buffer.bytes, kDetailsTextsEnd)).ValueOr(0);
  if (size < programs::kDetailsRecordSize || size > kDetailsTextsEnd) return false;
  // Every text the service referred to must lie, terminated, below the slots.
  for (DetailsField f : {kFieldTitle, kFieldExecutable, kFieldParameters, kFieldDirectory, kFieldIcon,
                         kFieldEnvironment}) {
    const uint32_t at = buffer.Reference(f);
    if (at == 0) continue;
    // Only the bytes the service reported count: with size 100, a text at 90 needs its terminator
    // within 90 to 99.
    if (at < programs::kDetailsRecordSize || at >= size || !std::memchr(buffer.bytes + at, 0, size - at)) return false;
  }
  return true;
}

void ReplaceAbsentExecutable(DetailsBuffer& buffer) {
  if (buffer.Reference(kFieldExecutable) != 0) return;
  buffer.bytes[kExecutableSlot] = 0;
  buffer.SetReference(kFieldExecutable, kExecutableSlot);
}

void RehomeTexts(DetailsBuffer& buffer) {
  if (buffer.Reference(kFieldEnvironment) == 0) {
    buffer.bytes[kEnvironmentSlot] = 0;
    buffer.SetReference(kFieldEnvironment, kEnvironmentSlot);
  }
  if (buffer.Reference(kFieldIcon) == 0) {
    buffer.bytes[kIconSlot] = 0;
    buffer.SetReference(kFieldIcon, kIconSlot);
  }
  struct Home {
    DetailsField field;
    size_t slot;
    size_t size;
  };
  for (const Home h : {Home{kFieldParameters, kParametersSlot, kTextSlotBytes},
                       Home{kFieldExecutable, kExecutableSlot, kTextSlotBytes},
                       Home{kFieldDirectory, kDirectorySlot, kTextSlotBytes},
                       Home{kFieldTitle, kTitleSlot, kTitleSlotBytes}}) {
    char* slot = reinterpret_cast<char*>(buffer.bytes + h.slot);
    const char* text = buffer.Text(h.field);
    // A text already in its slot is not copied onto itself. The slot's last byte is zeroed
    // instead, since Text accepts a terminator beyond the slot: for the parameters this is byte
    // 21879, just before the executable slot.
    if (text != slot) CopyIntoSlot(slot, h.size, text ? text : "");
    else slot[h.size - 1] = '\0';
    buffer.SetReference(h.field, static_cast<uint32_t>(h.slot));
  }
}

}  // namespace pallaster
