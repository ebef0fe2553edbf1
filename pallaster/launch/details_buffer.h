// DetailsBuffer: the work buffer in which one open reads a program's ProgramDetails record and
// edits its texts. Its layout is fixed: the record, the texts the program list wrote, then one
// slot for each text that the start sequence edits in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace pallaster {

inline constexpr size_t kDetailsBufferBytes = 22656;
inline constexpr size_t kDetailsTextsEnd = 11360;  // texts of the program list end below here
inline constexpr size_t kEnvironmentSlot = 11360;
inline constexpr size_t kEnvironmentSlotBytes = 10000;
inline constexpr size_t kIconSlot = 21360;
inline constexpr size_t kParametersSlot = 21620;
inline constexpr size_t kExecutableSlot = 21880;
inline constexpr size_t kDirectorySlot = 22140;
inline constexpr size_t kTitleSlot = 22400;
inline constexpr size_t kTextSlotBytes = 260;
inline constexpr size_t kTitleSlotBytes = 256;

// The record's text fields, by their offset in the record.
enum DetailsField : size_t {
  kFieldTitle = 12,
  kFieldExecutable = 16,
  kFieldParameters = 20,
  kFieldDirectory = 24,
  kFieldIcon = 28,
  kFieldEnvironment = 32,
};

struct DetailsBuffer {
  uint8_t bytes[kDetailsBufferBytes];

  // Buffers live for one operation in the ScratchHeap, so that a heap that has run out refuses
  // them as it refuses every other temporary copy. Without the heap (before start-up made it, or
  // after the exit sequence) they come from the free store.
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void* operator new(size_t size);  // throws std::bad_alloc when there is no room
  static void operator delete(void* p) noexcept;

  std::span<uint8_t> All() { return {bytes, kDetailsBufferBytes}; }
  // The record's type byte.
  uint8_t& Type() { return bytes[4]; }
  // The text a field refers to; nullptr when the reference is absent or leads outside the buffer.
  char* Text(DetailsField field);
  uint32_t Reference(DetailsField field) const;
  void SetReference(DetailsField field, uint32_t offset);
};

// A buffer with the record's length set to 64 and its six references pointed at their slots;
// nullptr when there is no memory for it.
std::unique_ptr<DetailsBuffer> CreateDetailsBuffer();

// Reads the program's definition from the program list: its size first, then its contents. False
// when it cannot be read or its texts would not end below the environment slot.
bool ReadDefinition(DetailsBuffer& buffer, uint32_t handle);

// An absent executable becomes an empty text (in the executable slot).
void ReplaceAbsentExecutable(DetailsBuffer& buffer);

// Gives every text its home: an absent environment or icon points at its empty slot; the
// parameters, executable, working directory and title are copied into their slots.
void RehomeTexts(DetailsBuffer& buffer);

}  // namespace pallaster
