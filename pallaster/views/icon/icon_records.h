// The Icon view's records that cross a boundary, byte for byte and little-endian: the
// "IconPositions" profile record, the "AutoArrange" text and the IconDragRecord that travels with
// an icon drag. Self-contained (but for the little-endian fields), so that the fuzz targets can
// read them without the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/little_endian.h"

namespace pallaster {


// ---- "IconPositions": one 8-byte record per item, in the order chain's order when saved.

inline constexpr size_t kIconPositionBytes = 8;
struct IconPosition {
  uint32_t handle = 0;
  int16_t x = 0;  // centre of the icon, in workspace coordinates
  int16_t y = 0;  // distance of the icon's bottom below the workspace's top edge
  friend bool operator==(const IconPosition&, const IconPosition&) = default;
};

// size / 8 records; a shorter tail is ignored.
inline std::vector<IconPosition> ReadIconPositions(std::span<const uint8_t> bytes) {
  std::vector<IconPosition> out(bytes.size() / kIconPositionBytes);
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t at = i * kIconPositionBytes;
    out[i] = {le::GetU32(bytes, at), static_cast<int16_t>(le::GetU16(bytes, at + 4)),
              static_cast<int16_t>(le::GetU16(bytes, at + 6))};
  }
  return out;
}

inline std::vector<uint8_t> EncodeIconPositions(std::span<const IconPosition> positions) {
  std::vector<uint8_t> out(positions.size() * kIconPositionBytes);
  for (size_t i = 0; i < positions.size(); ++i) {
    const size_t at = i * kIconPositionBytes;
    le::PutU32(out, at, positions[i].handle);
    le::PutU16(out, at + 4, static_cast<uint16_t>(positions[i].x));
    le::PutU16(out, at + 6, static_cast<uint16_t>(positions[i].y));
  }
  return out;
}

// ---- "AutoArrange": the text "Y" or "N", read into an 80-byte buffer.

inline constexpr size_t kAutoArrangeBytes = 80;
// On exactly when the text (up to its first NUL, within the buffer) starts with an upper-case "Y".
inline bool ReadAutoArrangeValue(std::span<const uint8_t> bytes) { return !bytes.empty() && bytes[0] == 'Y'; }

// ---- IconDragRecord: an 18-byte header and count elements of 10 bytes.

inline constexpr size_t kDragHeaderBytes = 18;
inline constexpr size_t kDragElementBytes = 10;
// Operations (Alt and Ctrl held, Alt held, no key) and element kinds.
inline constexpr uint16_t kDragOpMoveBoth = 0, kDragOpCopy = 1, kDragOpMove = 2;
inline constexpr uint16_t kDragKindProgram = 1, kDragKindGroup = 2;

struct IconDragElement {
  uint32_t source = 0;
  uint32_t handle = 0;
  uint16_t kind = kDragKindProgram;
  friend bool operator==(const IconDragElement&, const IconDragElement&) = default;
};
struct IconDragInfo {
  uint16_t operation = kDragOpMove;
  uint32_t source = 0;
  int16_t x = 0;  // the grab offset at the start, the pointer on the desktop at the drop
  int16_t y = 0;
  std::vector<IconDragElement> elements;
  friend bool operator==(const IconDragInfo&, const IconDragInfo&) = default;
};

// The record's bytes (size 18 + 10 x count; elements past what 16 bits of size hold are left out).
inline std::vector<uint8_t> EncodeIconDragRecord(const IconDragInfo& info) {
  const size_t n = std::min<size_t>(info.elements.size(), (0xFFFF - kDragHeaderBytes) / kDragElementBytes);
  std::vector<uint8_t> out(kDragHeaderBytes + kDragElementBytes * n, 0);
  le::PutU16(out, 0, static_cast<uint16_t>(out.size()));
  le::PutU16(out, 4, static_cast<uint16_t>(kDragElementBytes));
  le::PutU16(out, 6, info.operation);
  le::PutU32(out, 8, info.source);
  le::PutU16(out, 12, static_cast<uint16_t>(info.x));
  le::PutU16(out, 14, static_cast<uint16_t>(info.y));
  le::PutU16(out, 16, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const size_t at = kDragHeaderBytes + i * kDragElementBytes;
    le::PutU32(out, at, info.elements[i].source);
    le::PutU32(out, at + 4, info.elements[i].handle);
    le::PutU16(out, at + 8, info.elements[i].kind);
  }
  return out;
}

// Reads a record; none when it is shorter than its header, its element size is not 10, or its
// size field disagrees with its count or with the bytes there are.
inline std::optional<IconDragInfo> ReadIconDragRecord(std::span<const uint8_t> b) {
  if (b.size() < kDragHeaderBytes) return std::nullopt;
  const uint16_t size = le::GetU16(b, 0);
  const uint16_t count = le::GetU16(b, 16);
  if (le::GetU16(b, 4) != kDragElementBytes || size != kDragHeaderBytes + kDragElementBytes * count ||
      size > b.size())
    return std::nullopt;
  IconDragInfo info;
  info.operation = le::GetU16(b, 6);
  info.source = le::GetU32(b, 8);
  info.x = static_cast<int16_t>(le::GetU16(b, 12));
  info.y = static_cast<int16_t>(le::GetU16(b, 14));
  info.elements.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kDragHeaderBytes + i * kDragElementBytes;
    info.elements[i] = {le::GetU32(b, at), le::GetU32(b, at + 4), le::GetU16(b, at + 8)};
  }
  return info;
}

}  // namespace pallaster
