// Files dropped on Vantry windows by other programs: the FileDrop record that the file drop message
// (vantry::kMsgFileDrop) carries, the memory it lives in, the drag-over query that comes before it,
// and the checks made on the names that other programs send.
//
// The record, little-endian:
//   offset 0, 4 bytes: the drop point in desktop coordinates, x in the low 16 bits, y in the high 16
//   offset 4, 2 bytes: file kind (kFileKindPrograms when every file is a program)
//   offset 6, 2 bytes: one start (non-zero: a program that takes the drop starts once with all names)
//   offset 8: the names, separated by newlines, then one NUL
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantry/vantry.h"

namespace host {

inline constexpr uint16_t kFileKindPrograms = 2;  // every dropped file is a program
inline constexpr uint16_t kFileKindOther = 1;     // any other value means other files too

inline constexpr size_t kFileDropHeaderBytes = 8;
// The longest path a Vantry program takes, without its terminator.
inline constexpr size_t kMaxDroppedPathBytes = 259;
// The most that a drag may bring in: names beyond this are refused, not cut.
inline constexpr size_t kMaxDroppedNamesBytes = 1 << 20;

struct FileDrop {
  vantry::Point at;  // desktop coordinates
  uint16_t fileKind = kFileKindOther;
  uint16_t oneStart = 0;
  std::string names;  // separated by '\n', without NUL
};

// The record's bytes.
std::vector<uint8_t> WriteFileDrop(const FileDrop& drop);
// Reads a record; false with a reason when it is shorter than its header or its names have no NUL.
bool ReadFileDrop(std::span<const uint8_t> bytes, FileDrop& out, std::string& error);
// The names of a record, one by one.
std::vector<std::string> SplitDropNames(std::string_view names);

// The memory of records: the sender allocates a block, the window that gets the file drop message
// releases it with ReleaseFileDrop. Replaceable so that the kernel's shareable memory can take over;
// the default is the process heap.
struct FileDropMemory {
  void* (*allocate)(size_t bytes) = nullptr;    // nullptr when no memory
  size_t (*size)(const void* block) = nullptr;  // the bytes that allocate was asked for
  void (*release)(void* block) = nullptr;
};
// Members left nullptr take the default; a memory set while records are out must release them too.
void SetFileDropMemory(const FileDropMemory& memory);
// A new block holding the record; nullptr when there is no memory.
void* NewFileDrop(const FileDrop& drop);
// The bytes of a block, for ReadFileDrop.
std::span<const uint8_t> FileDropBytes(const void* block);
void ReleaseFileDrop(void* block);

// The drag-over query: asks the top-level window under a desktop point whether it takes files of a
// kind. Answers that window when it answers non-zero, else 0. Disabled windows (the owner of a modal
// dialog) take no drops.
vantry::Hwnd QueryFileDragOver(vantry::Point at, uint16_t fileKind);
// Posts the file drop message with a new record to the window; false, with nothing left allocated,
// when the window is gone or there is no memory.
bool DeliverFileDrop(vantry::Hwnd target, const FileDrop& drop);

// Reads a "text/uri-list" as other programs send it. Only local file URIs are taken ("file:///p" or
// with the host "localhost" or hostName); each decoded path must be at most kMaxDroppedPathBytes and
// hold no NUL, newline or carriage return. Anything else refuses the whole list with a reason, so that
// no drop goes ahead with part of its files.
bool ParseUriList(std::string_view text, std::string_view hostName, std::vector<std::string>& paths,
                  std::string& error);
// Whether an XDND drag offers a type (an atom of the X server), from its enter message's five data
// words (source, flags with the version, three types): the three types name it, or, when bit 0 of
// the flags says the drag has more than three, the type list read from the source window does.
// None (0) is never offered: it fills the unused type slots.
bool XdndOffersType(std::span<const uint32_t, 5> enter, std::span<const uint32_t> typeList, uint32_t wanted);
// A program, until the kernel's executable-type query takes over: a regular file with an execute bit.
bool IsProgramFile(const std::string& path);
// kFileKindPrograms when every path is a program, else kFileKindOther.
uint16_t FileKindOf(std::span<const std::string> paths);

}  // namespace host
