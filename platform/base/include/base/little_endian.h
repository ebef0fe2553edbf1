// Little-endian fields of the records that cross a boundary (profile records, program records,
// drag and drop blocks, file formats): the one place their bytes are put together and taken apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace le {

// Reads and writes at a place the caller has checked to lie inside the bytes.
inline uint16_t GetU16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t GetU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void PutU16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(std::span<uint8_t> b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bounded reads for decoders of outside input: none when the field does not fit.
inline std::optional<uint16_t> ReadU16(std::span<const uint8_t> b, size_t at) {
  if (at > b.size() || b.size() - at < 2) return std::nullopt;
  return GetU16(b, at);
}
inline std::optional<uint32_t> ReadU32(std::span<const uint8_t> b, size_t at) {
  if (at > b.size() || b.size() - at < 4) return std::nullopt;
  return GetU32(b, at);
}

// Appends to a growing record: a byte vector or a std::string.
template <class Bytes>
void AppendU16(Bytes& out, uint16_t v) {
  using T = typename Bytes::value_type;
  out.push_back(static_cast<T>(v & 0xFF));
  out.push_back(static_cast<T>(v >> 8));
}
template <class Bytes>
void AppendU32(Bytes& out, uint32_t v) {
  AppendU16(out, static_cast<uint16_t>(v & 0xFFFF));
  AppendU16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace le
