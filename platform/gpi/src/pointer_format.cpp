// The pointer file format; docs/pointer-format.md describes it.
#include <algorithm>

#include "base/little_endian.h"
#include "bytes.h"
#include "gpi/icon.h"

namespace gpi {

namespace {

// "CI", a 32-bit total size, 16-bit hotspot x and y, 16-bit width and height, the flags byte and a
// zero byte.
constexpr size_t kRecordHeader = 16;
// "BA", a 32-bit total size, a 16-bit record count, then six bytes that are written as 0 and not
// checked on reading.
constexpr size_t kArrayHeader = 14;
constexpr uint32_t kMaxSide = 256;
constexpr uint8_t kFlagColor = 0x01;

// Bytes in a mask row at one bit per pel, rounded up to whole bytes only: 32 pels take 4 bytes, 33
// take 5.
size_t Stride(uint32_t width) { return (width + 7) / 8; }

// One "CI" record at the start of `rec`; answers its size through `size`.
IconPtr ParseRecord(std::span<const uint8_t> rec, size_t& size) {
  // This size check has to come first, as the header reads below dereference their results
  // unchecked.
  if (rec.size() < kRecordHeader || rec[0] != 'C' || rec[1] != 'I') return nullptr;
  const uint32_t total = *le::ReadU32(rec, 2);
  const uint32_t hx = *le::ReadU16(rec, 6), hy = *le::ReadU16(rec, 8);
  const uint32_t w = *le::ReadU16(rec, 10), h = *le::ReadU16(rec, 12);
  const uint8_t flags = rec[14];
  // The hotspot must lie inside the icon; EncodePointerRecord clamps it so that its records pass
  // here.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || hx >= w || hy >= h) return nullptr;
  if ((flags & ~kFlagColor) != 0 || rec[15] != 0) return nullptr;
  const size_t stride = Stride(w);
  const size_t maskBytes = stride * 2 * h;
  const size_t colorBytes = (flags & kFlagColor) ? size_t{4} * w * h : 0;
  // The stated size must match the computed one exactly: 32 x 32 takes 16 + 4 * 2 * 32 = 272 bytes
  // without colour and 4368 with it. Bytes after the record are allowed, since in an array the
  // next record follows.
  if (total != kRecordHeader + maskBytes + colorBytes || total > rec.size()) return nullptr;

  auto icon = std::make_shared<Icon>();
  const auto wi = static_cast<int32_t>(w), hi = static_cast<int32_t>(h);
  icon->mask.Resize(wi, 2 * hi, 0);
  icon->hotspot = {static_cast<int32_t>(hx), static_cast<int32_t>(hy)};
  // Mask rows run from the top of the double-height bitmap: AND mask rows, then XOR image rows.
  const uint8_t* m = rec.data() + kRecordHeader;
  // File row 0 is the top row, bitmap row 2 * hi - 1. The first hi file rows therefore land in the
  // upper half, the AND mask, which the colour loop below reads.
  for (int32_t row = 0; row < 2 * hi; ++row) {
    const uint8_t* bits = m + static_cast<size_t>(row) * stride;
    uint32_t* out = icon->mask.Row(2 * hi - 1 - row);
    for (int32_t x = 0; x < wi; ++x)
      if (bits[x >> 3] & (0x80 >> (x & 7))) out[x] = kMaskSet;
  }
  if (colorBytes) {
    icon->color.Resize(wi, hi, 0);
    const uint8_t* c = m + maskBytes;
    for (int32_t row = 0; row < hi; ++row) {
      const int32_t y = hi - 1 - row;
      const uint32_t* andMask = icon->mask.Row(y + hi);
      uint32_t* out = icon->color.Row(y);
      // Four bytes a pel: blue, green, red and one that is ignored.
      const uint8_t* p = c + static_cast<size_t>(row) * w * 4;
      // Where the AND mask lets the screen through the colour pel stays 0.
      for (int32_t x = 0; x < wi; ++x, p += 4)
        if (!andMask[x]) out[x] = p[0] | (p[1] << 8) | (p[2] << 16);
    }
  }
  size = total;
  return icon;
}

}  // namespace

// Reads a lone record or an array of them. A lone record is returned whatever its size; from an
// array comes the first record of exactly the wanted size, or else the first one. Null means
// malformed data.
IconPtr IconFromPointerData(std::span<const uint8_t> data, Size wanted) {
  if (data.size() < 2) return nullptr;
  size_t size = 0;
  if (data[0] == 'C' && data[1] == 'I') return ParseRecord(data, size);
  if (data[0] != 'B' || data[1] != 'A' || data.size() < kArrayHeader) return nullptr;
  const uint32_t total = *le::ReadU32(data, 2);
  const uint32_t count = *le::ReadU16(data, 6);
  if (total > data.size() || total < kArrayHeader || count == 0) return nullptr;
  // Records are parsed only within the array's stated size, so none can run on into bytes that
  // follow it.
  const auto array = data.first(total);
  IconPtr first;
  size_t at = kArrayHeader;
  for (uint32_t i = 0; i < count; ++i) {
    // ParseRecord accepts no size beyond the span it gets, so `at` stays within the array. If
    // count promises more records than there are, the span runs out and the parse fails.
    IconPtr icon = ParseRecord(array.subspan(at), size);
    if (!icon) return nullptr;  // a broken element makes the whole array suspect
    // An exact match ends the search, so records after it are not looked at.
    if (icon->Width() == wanted.cx && icon->Height() == wanted.cy) return icon;
    if (!first) first = std::move(icon);
    at += size;
  }
  return first;
}

std::vector<uint8_t> EncodePointerRecord(const Icon& icon) {
  const auto w = static_cast<uint32_t>(icon.Width()), h = static_cast<uint32_t>(icon.Height());
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return {};
  const size_t stride = Stride(w);
  // Colour is written only if its bitmap has the icon's size; otherwise the record goes out as
  // mask alone, with the flag clear.
  const bool colored = icon.HasColor() && icon.color.Width() == icon.Width() && icon.color.Height() == icon.Height();
  const size_t total = kRecordHeader + stride * 2 * h + (colored ? size_t{4} * w * h : 0);
  std::vector<uint8_t> out;
  out.reserve(total);
  out.push_back('C');
  out.push_back('I');
  le::AppendU32(out, static_cast<uint32_t>(total));
  le::AppendU16(out, static_cast<uint16_t>(std::clamp<int32_t>(icon.hotspot.x, 0, icon.Width() - 1)));
  le::AppendU16(out, static_cast<uint16_t>(std::clamp<int32_t>(icon.hotspot.y, 0, icon.Height() - 1)));
  le::AppendU16(out, w);
  le::AppendU16(out, h);
  out.push_back(colored ? kFlagColor : 0);
  out.push_back(0);
  // Counting down from the top bitmap row writes the AND mask first and the XOR image second, the
  // order ParseRecord expects.
  for (int32_t y = 2 * icon.Height() - 1; y >= 0; --y) {
    const uint32_t* pels = icon.mask.Row(y);
    const size_t at = out.size();
    out.resize(at + stride, 0);
    for (int32_t x = 0; x < icon.Width(); ++x)
      if (pels[x]) out[at + static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  if (colored) {
    for (int32_t y = icon.Height() - 1; y >= 0; --y) {
      const uint32_t* pels = icon.color.Row(y);
      const size_t at = out.size();
      out.resize(at + size_t{4} * w);
      for (int32_t x = 0; x < icon.Width(); ++x) le::PutU32(out, at + 4 * static_cast<size_t>(x), pels[x] & 0xFFFFFF);
    }
  }
  return out;
}

// Null icons and those EncodePointerRecord turns down are skipped and not counted. The result is
// empty if nothing remains.
std::vector<uint8_t> EncodePointerArray(std::span<const IconPtr> icons) {
  std::vector<uint8_t> body;
  uint32_t count = 0;
  for (const IconPtr& icon : icons) {
    if (!icon) continue;
    std::vector<uint8_t> rec = EncodePointerRecord(*icon);
    if (rec.empty()) continue;
    body.insert(body.end(), rec.begin(), rec.end());
    ++count;
  }
  // The count field has 16 bits.
  if (count == 0 || count > 0xFFFF) return {};
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('A');
  le::AppendU32(out, static_cast<uint32_t>(kArrayHeader + body.size()));
  le::AppendU16(out, count);
  le::AppendU16(out, 0);
  le::AppendU32(out, 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace gpi
