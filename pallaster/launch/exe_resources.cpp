/*
 * Finds the icon of a segmented ("NE") executable by reading only the parts it needs through the
 * caller's read function. FindIconResource goes from the old header to the new one, loads the
 * resource table and its segment entries into scratch, and then probes the pointer resources with
 * HasIconSignature.
 */
#include "launch/exe_resources.h"

#include <array>

#include "base/little_endian.h"

namespace pallaster {

namespace {

constexpr size_t kHeaderBytes = 64;
constexpr size_t kTableEntryBytes = 4;
constexpr size_t kSegmentEntryBytes = 8;
constexpr size_t kHeadBytes = 40;
// A larger shift puts every resource beyond any file the kernel can hold.
constexpr uint8_t kMaxAlignShift = 31;

}  // namespace

// Accepts a single icon, or a bitmap array whose first entry, after the 14-byte array header, is
// one. The size tests come first so that a short head is not read past its end.
bool HasIconSignature(std::span<const uint8_t> head) {
  if (head.size() >= 2 && head[0] == 'C' && head[1] == 'I') return true;
  return head.size() >= 16 && head[0] == 'B' && head[1] == 'A' && head[14] == 'C' && head[15] == 'I';
}

std::optional<ExeResource> FindIconResource(const ReadAt& read, std::span<uint8_t> scratch) {
  std::array<uint8_t, kHeaderBytes> old{}, neu{};
  if (!read(0, old) || old[0] != 'M' || old[1] != 'Z') return std::nullopt;
  const uint64_t newHeader = le::GetU32(old, 60);
  if (!read(newHeader, neu) || neu[0] != 'N' || neu[1] != 'E') return std::nullopt;
  const uint64_t tableAt = newHeader + le::GetU16(neu, 36);
  const uint8_t shift = neu[50];
  const size_t count = le::GetU16(neu, 52);
  if (count == 0 || shift > kMaxAlignShift) return std::nullopt;

  // The resource segments' entries lie just before the resource table, in the same order.
  const size_t tableBytes = count * kTableEntryBytes;
  const size_t segmentBytes = count * kSegmentEntryBytes;
  // Each resource takes 4 + 8 bytes of scratch, so 100 resources need 1,200. The second test keeps
  // the unsigned subtraction below from wrapping around.
  if (tableBytes + segmentBytes > scratch.size() || tableAt < segmentBytes) return std::nullopt;
  std::span<uint8_t> table = scratch.first(tableBytes);
  std::span<uint8_t> segments = scratch.subspan(tableBytes, segmentBytes);
  if (!read(tableAt, table) || !read(tableAt - segmentBytes, segments)) return std::nullopt;

  auto resource = [&](size_t i) {
    ExeResource r;
    r.type = le::GetU16(table, i * kTableEntryBytes);
    r.nameId = le::GetU16(table, i * kTableEntryBytes + 2);
    // Widened before the shift: sector 0x0010 with shift 4 gives offset 256, and large shifts
    // would overflow 32 bits.
    r.offset = static_cast<uint64_t>(le::GetU16(segments, i * kSegmentEntryBytes)) << shift;
    // A length of 0 stands for 65,536 bytes, too much for an icon.
    const uint16_t length = le::GetU16(segments, i * kSegmentEntryBytes + 2);
    r.length = length ? length : kMaxIconBytes;
    return r;
  };

  uint16_t frameId = 0;
  for (size_t i = 0; i < count && !frameId; ++i) {
    const ExeResource r = resource(i);
    if (r.type == kResourceMenu || r.type == kResourceAccelerators) frameId = r.nameId;
  }

  // Holds the first icon found until one with the menu's or accelerator table's id replaces it and
  // ends the search.
  std::optional<ExeResource> fallback;
  for (size_t i = 0; i < count; ++i) {
    const ExeResource r = resource(i);
    if (r.type != kResourcePointer) continue;
    std::array<uint8_t, kHeadBytes> head{};
    if (!read(r.offset, head) || !HasIconSignature(head)) continue;
    if (frameId && r.nameId == frameId) {
      fallback = r;
      break;
    }
    if (!fallback) fallback = r;
  }
  // The size is judged only after the choice, so an oversized icon yields no result rather than
  // the next candidate.
  if (fallback && fallback->length >= kMaxIconBytes) return std::nullopt;
  return fallback;
}

}  // namespace pallaster
