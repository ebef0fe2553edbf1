// Bounded slices for the file decoders (fields are read with base/little_endian.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace gpi::bytes {

inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The n bytes at `at`, or nothing when they are not all there.
inline std::optional<std::span<const uint8_t>> Slice(std::span<const uint8_t> d, size_t at, size_t n) {
  if (at > d.size() || d.size() - at < n) return std::nullopt;
  return d.subspan(at, n);
}

}  // namespace gpi::bytes
