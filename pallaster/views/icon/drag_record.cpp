// The IconDragRecord: the block of shareable memory that travels with an icon drag, little-endian.
#include "profile/profile.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
void PutU16(std::span<uint8_t> b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::vector<uint8_t> EncodeIconDragRecord(const IconDragInfo& info) {
  const size_t n = std::min<size_t>(info.elements.size(), (0xFFFF - kDragHeaderBytes) / kDragElementBytes);
  std::vector<uint8_t> out(kDragHeaderBytes + kDragElementBytes * n, 0);
  std::span<uint8_t> b(out);
  PutU16(b, 0, static_cast<uint16_t>(out.size()));
  PutU16(b, 4, static_cast<uint16_t>(kDragElementBytes));
  PutU16(b, 6, info.operation);
  profile::PutU32(b, 8, info.source);
  PutU16(b, 12, static_cast<uint16_t>(info.x));
  PutU16(b, 14, static_cast<uint16_t>(info.y));
  PutU16(b, 16, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const size_t at = kDragHeaderBytes + i * kDragElementBytes;
    profile::PutU32(b, at, info.elements[i].source);
    profile::PutU32(b, at + 4, info.elements[i].handle);
    PutU16(b, at + 8, info.elements[i].kind);
  }
  return out;
}

std::optional<IconDragInfo> ReadIconDragRecord(std::span<const uint8_t> b) {
  if (b.size() < kDragHeaderBytes) return std::nullopt;
  const uint16_t size = U16(b, 0);
  const uint16_t elementSize = U16(b, 4);
  const uint16_t count = U16(b, 16);
  if (elementSize != kDragElementBytes || size != kDragHeaderBytes + kDragElementBytes * count || size > b.size())
    return std::nullopt;
  IconDragInfo info;
  info.operation = U16(b, 6);
  info.source = profile::GetU32(b, 8);
  info.x = static_cast<int16_t>(U16(b, 12));
  info.y = static_cast<int16_t>(U16(b, 14));
  info.elements.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kDragHeaderBytes + i * kDragElementBytes;
    info.elements[i] = {profile::GetU32(b, at), profile::GetU32(b, at + 4), U16(b, at + 8)};
  }
  return info;
}

std::span<uint8_t> DragRecordBytes(void* record) {
  if (!record) return {};
  auto* p = static_cast<uint8_t*>(record);
  const size_t size = static_cast<size_t>(p[0] | (p[1] << 8));
  return {p, std::max(size, kDragHeaderBytes)};
}

}  // namespace pallaster
