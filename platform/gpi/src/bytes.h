// Bounded little-endian reads for the file decoders: every read says whether it fitted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gpi::bytes {

inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

inline std::optional<uint16_t> U16(std::span<const uint8_t> d, size_t at) {
  if (at > d.size() || d.size() - at < 2) return std::nullopt;
  return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

inline std::optional<uint32_t> U32(std::span<const uint8_t> d, size_t at) {
  if (at > d.size() || d.size() - at < 4) return std::nullopt;
  return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
         (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// The n bytes at `at`, or nothing when they are not all there.
inline std::optional<std::span<const uint8_t>> Slice(std::span<const uint8_t> d, size_t at, size_t n) {
  if (at > d.size() || d.size() - at < n) return std::nullopt;
  return d.subspan(at, n);
}

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace gpi::bytes
