// The Icon view's records that cross a boundary, byte for byte and little-endian: the
// "IconPositions" profile record, the "AutoArrange" text and the IconDragRecord that travels with
// an icon drag. Self-contained, so that the fuzz targets can read them without the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pallaster {

namespace records {
inline uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t U32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(U16(b, at)) | (static_cast<uint32_t>(U16(b, at + 2)) << 16);
}
inline void PutU16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::span<uint8_t> b, size_t at, uint32_t v) {
  PutU16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
}  // namespace records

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
    out[i] = {records::U32(bytes, at), static_cast<int16_t>(records::U16(bytes, at + 4)),
              static_cast<int16_t>(records::U16(bytes, at + 6))};
  }
  return out;
}

inline std::vector<uint8_t> EncodeIconPositions(std::span<const IconPosition> positions) {
  std::vector<uint8_t> out(positions.size() * kIconPositionBytes);
  for (size_t i = 0; i < positions.size(); ++i) {
    const size_t at = i * kIconPositionBytes;
    records::PutU32(out, at, positions[i].handle);
    records::PutU16(out, at + 4, static_cast<uint16_t>(positions[i].x));
    records::PutU16(out, at + 6, static_cast<uint16_t>(positions[i].y));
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
  records::PutU16(out, 0, static_cast<uint16_t>(out.size()));
  records::PutU16(out, 4, static_cast<uint16_t>(kDragElementBytes));
  records::PutU16(out, 6, info.operation);
  records::PutU32(out, 8, info.source);
  records::PutU16(out, 12, static_cast<uint16_t>(info.x));
  records::PutU16(out, 14, static_cast<uint16_t>(info.y));
  records::PutU16(out, 16, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const size_t at = kDragHeaderBytes + i * kDragElementBytes;
    records::PutU32(out, at, info.elements[i].source);
    records::PutU32(out, at + 4, info.elements[i].handle);
    records::PutU16(out, at + 8, info.elements[i].kind);
  }
  return out;
}

// Reads a record; none when it is shorter than its header, its element size is not 10, or its
// size field disagrees with its count or with the bytes there are.
inline std::optional<IconDragInfo> ReadIconDragRecord(std::span<const uint8_t> b) {
  if (b.size() < kDragHeaderBytes) return std::nullopt;
  const uint16_t size = records::U16(b, 0);
  const uint16_t count = records::U16(b, 16);
  if (records::U16(b, 4) != kDragElementBytes || size != kDragHeaderBytes + kDragElementBytes * count ||
      size > b.size())
    return std::nullopt;
  IconDragInfo info;
  info.operation = records::U16(b, 6);
  info.source = records::U32(b, 8);
  info.x = static_cast<int16_t>(records::U16(b, 12));
  info.y = static_cast<int16_t>(records::U16(b, 14));
  info.elements.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kDragHeaderBytes + i * kDragElementBytes;
    info.elements[i] = {records::U32(b, at), records::U32(b, at + 4), records::U16(b, at + 8)};
  }
  return info;
}

}  // namespace pallaster
