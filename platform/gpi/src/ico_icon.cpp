// ICO and CUR files: a directory of images, each a PNG or a device-independent bitmap with an
// AND mask. Every offset and size is checked against the data before it is used.
#include <algorithm>
#include <cstring>

#include "base/little_endian.h"
#include "bytes.h"
#include "gpi/icon.h"

namespace gpi {

namespace {

constexpr int32_t kMaxSide = 256;

struct DirEntry {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t bits = 0;
  Point hotspot;
  std::span<const uint8_t> image;
};

// A bitmap image (header, palette, XOR pels, AND mask) as pels 0xAARRGGBB, rows top first.
bool DecodeDib(std::span<const uint8_t> d, int32_t& w, int32_t& h, std::vector<uint32_t>& argb) {
  const auto headerSize = le::ReadU32(d, 0);
  const auto width = le::ReadU32(d, 4), height2 = le::ReadU32(d, 8);
  const auto planes = le::ReadU16(d, 12), bits = le::ReadU16(d, 14);
  const auto compression = le::ReadU32(d, 16), used = le::ReadU32(d, 32);
  if (!headerSize || !used || *headerSize < 40 || *headerSize > d.size()) return false;
  const auto sw = static_cast<int32_t>(*width), sh2 = static_cast<int32_t>(*height2);
  // The height counts the XOR image and the AND mask; bottom-up rows only.
  if (sw <= 0 || sw > kMaxSide || sh2 <= 0 || sh2 % 2 != 0 || sh2 / 2 > kMaxSide) return false;
  if (*planes != 1 || *compression != 0) return false;
  const uint32_t bpp = *bits;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  w = sw;
  h = sh2 / 2;
  size_t at = *headerSize;
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const uint32_t n = *used ? *used : (1u << bpp);
    if (n > (1u << bpp)) return false;
    const auto table = bytes::Slice(d, at, size_t{4} * n);
    if (!table) return false;
    for (uint32_t i = 0; i < n; ++i) palette.push_back(*le::ReadU32(*table, 4 * i) & 0xFFFFFF);
    at += size_t{4} * n;
  }
  const size_t xorStride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
  const size_t andStride = (static_cast<size_t>(w) + 31) / 32 * 4;
  const auto xorBits = bytes::Slice(d, at, xorStride * static_cast<size_t>(h));
  const auto andBits = bytes::Slice(d, at + xorStride * static_cast<size_t>(h), andStride * static_cast<size_t>(h));
  if (!xorBits) return false;
  if (!andBits && bpp != 32) return false;  // 32-bit images may carry their transparency in alpha alone

  argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  bool anyAlpha = false;
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = xorBits->data() + static_cast<size_t>(h - 1 - row) * xorStride;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t px = 0;
      const auto ux = static_cast<size_t>(x);
      switch (bpp) {
        case 1: px = (src[ux / 8] >> (7 - ux % 8)) & 1; break;
        case 4: px = (src[ux / 2] >> (ux % 2 ? 0 : 4)) & 0xF; break;
        case 8: px = src[ux]; break;
        case 24: px = src[3 * ux] | (src[3 * ux + 1] << 8) | (src[3 * ux + 2] << 16); break;
        case 32:
          px = le::GetU32({src + 4 * ux, 4}, 0);
          if (px >> 24) anyAlpha = true;
          break;
      }
      if (bpp <= 8) {
        if (px >= palette.size()) return false;
        px = palette[px];
      }
      argb[static_cast<size_t>(row) * static_cast<size_t>(w) + ux] = (bpp == 32 ? px : (px | 0xFF000000u));
    }
  }
  if (bpp == 32 && !anyAlpha) {
    for (uint32_t& px : argb) px |= 0xFF000000u;
  }
  if (andBits && !(bpp == 32 && anyAlpha)) {
    for (int32_t row = 0; row < h; ++row) {
      const uint8_t* src = andBits->data() + static_cast<size_t>(h - 1 - row) * andStride;
      for (int32_t x = 0; x < w; ++x)
        if ((src[x / 8] >> (7 - x % 8)) & 1) argb[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 0;
    }
  }
  return true;
}

}  // namespace

IconPtr IconFromIco(std::span<const uint8_t> data, Size wanted) {
  const auto reserved = le::ReadU16(data, 0), type = le::ReadU16(data, 2), count = le::ReadU16(data, 4);
  if (!count || *reserved != 0 || (*type != 1 && *type != 2) || *count == 0) return nullptr;
  std::vector<DirEntry> entries;
  for (uint32_t i = 0; i < *count; ++i) {
    const size_t at = 6 + 16 * size_t{i};
    const auto e = bytes::Slice(data, at, 16);
    if (!e) return nullptr;
    const auto size = *le::ReadU32(*e, 8), offset = *le::ReadU32(*e, 12);
    const auto image = bytes::Slice(data, offset, size);
    if (!image || size == 0) continue;  // skip an entry that points outside the file
    DirEntry d;
    d.width = (*e)[0] ? (*e)[0] : 256;
    d.height = (*e)[1] ? (*e)[1] : 256;
    d.bits = *type == 1 ? *le::ReadU16(*e, 6) : 0;
    if (*type == 2) d.hotspot = {*le::ReadU16(*e, 4), *le::ReadU16(*e, 6)};
    d.image = *image;
    entries.push_back(d);
  }
  // Prefer the wanted size with the most colours; else the largest (it is reduced to fit).
  const DirEntry* best = nullptr;
  auto better = [&](const DirEntry& a, const DirEntry& b) {
    const bool ea = a.width == wanted.cx && a.height == wanted.cy, eb = b.width == wanted.cx && b.height == wanted.cy;
    if (ea != eb) return ea;
    if (a.width != b.width) return a.width > b.width;
    return a.bits > b.bits;
  };
  for (const DirEntry& d : entries)
    if (!best || better(d, *best)) best = &d;
  if (!best) return nullptr;

  int32_t w = 0, h = 0;
  std::vector<uint32_t> argb;
  const bool png = best->image.size() >= 8 && std::memcmp(best->image.data(), bytes::kPngSignature, 8) == 0;
  if (png ? !DecodePng(best->image, w, h, argb) : !DecodeDib(best->image, w, h, argb)) return nullptr;
  // Cursor hotspots count from the top.
  const Point hotspot{std::clamp(best->hotspot.x, 0, w - 1), std::clamp(h - 1 - best->hotspot.y, 0, h - 1)};
  return IconFromImage(w, h, argb, hotspot, wanted);
}

}  // namespace gpi
