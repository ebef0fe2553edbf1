// The pointer resources of a segmented (NE) executable: the walk that picks the one a program shows
// as its icon. Only two 64-byte headers, the resource table with its segment entries and the first
// 40 bytes of each pointer resource are read before the choice is made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace pallaster {

// Resource types.
inline constexpr uint16_t kResourcePointer = 1;
inline constexpr uint16_t kResourceMenu = 3;
inline constexpr uint16_t kResourceAccelerators = 8;

// Data at least this long is no icon: it would not fit the 64 KB scratch area.
inline constexpr uint32_t kMaxIconBytes = 65536;

// Fills `into` from the file at offset; false on any short or failed read.
using ReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> into)>;

struct ExeResource {
  uint16_t type = 0;
  uint16_t nameId = 0;
  uint64_t offset = 0;  // of the data in the file
  uint32_t length = 0;  // of the data, below kMaxIconBytes
};

// Whether data begins like an icon in the pointer format: "CI", or "BA" with "CI" at offset 14.
bool HasIconSignature(std::span<const uint8_t> head);

// The pointer resource the program's icon comes from: the one whose name id is the frame id (the
// name id of the first menu or accelerator table), else the first that carries an icon signature.
// The tables are read into scratch, which must hold 12 bytes per resource segment. None for a file
// that is no segmented executable, has no such resource or cannot be read.
std::optional<ExeResource> FindIconResource(const ReadAt& read, std::span<uint8_t> scratch);

}  // namespace pallaster
