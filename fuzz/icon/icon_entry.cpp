// Icon files as a program's icon file or extended attribute may hold them: whatever IconFromData
// builds must be a well-formed shape that survives a trip through the pointer format, and a PNG
// must also survive the converter's path (png2ptr reads nothing else).
#include <algorithm>
#include <vector>

#include "fuzz_entries.h"
#include "gpi/icon.h"

namespace fuzz {
namespace {

void RequireWellFormed(const gpi::Icon& icon, gpi::Size most) {
  Require(icon.Width() >= 1 && icon.Height() >= 1, "an icon has at least one pel");
  Require(icon.Width() <= most.cx && icon.Height() <= most.cy, "an icon is no larger than allowed");
  Require(icon.MaskHeight() == 2 * icon.Height(), "the mask has double height");
  Require(!icon.HasColor() || (icon.color.Width() == icon.Width() && icon.color.Height() == icon.Height()),
          "the colour image has the icon's size");
  Require(icon.hotspot.x >= 0 && icon.hotspot.x < icon.Width() && icon.hotspot.y >= 0 && icon.hotspot.y < icon.Height(),
          "the hotspot lies inside the icon");
  for (uint32_t p : icon.mask.Pixels()) Require(p == 0 || p == gpi::kMaskSet, "mask pels are 0 or all set");
  if (icon.HasColor()) {
    for (int32_t y = 0; y < icon.Height(); ++y)
      for (int32_t x = 0; x < icon.Width(); ++x)
        if (icon.mask.At({x, y + icon.Height()})) Require(icon.color.At({x, y}) == 0, "colour is 0 under the AND mask");
  }
}

bool SameShape(const gpi::Icon& a, const gpi::Icon& b) {
  auto same = [](const gpi::Bitmap& x, const gpi::Bitmap& y) {
    return x.Width() == y.Width() && x.Height() == y.Height() &&
           std::equal(x.Pixels().begin(), x.Pixels().end(), y.Pixels().begin());
  };
  return same(a.mask, b.mask) && same(a.color, b.color) && a.hotspot.x == b.hotspot.x && a.hotspot.y == b.hotspot.y;
}

void RequireRoundTrip(const gpi::IconPtr& icon) {
  const std::vector<uint8_t> record = gpi::EncodePointerRecord(*icon);
  Require(!record.empty(), "a read icon can be written as a record");
  const gpi::IconPtr again = gpi::IconFromPointerData(record, {icon->Width(), icon->Height()});
  Require(again && SameShape(*icon, *again), "a written record reads back as the same shape");
  const gpi::IconPtr pair[] = {icon, icon};
  const gpi::IconPtr fromArray = gpi::IconFromData(gpi::EncodePointerArray(pair), {icon->Width(), icon->Height()});
  Require(fromArray && SameShape(*icon, *fromArray), "a written array reads back as the same shape");
}

}  // namespace

bool Icon(std::span<const uint8_t> data) {
  constexpr gpi::Size kMaxPointer{256, 256};
  const gpi::IconPtr icon = gpi::IconFromData(data);
  if (icon) {
    const bool pointerFormat = data.size() >= 2 && (data[0] == 'C' || data[0] == 'B');
    RequireWellFormed(*icon, pointerFormat ? kMaxPointer : gpi::kIconSize);
    RequireRoundTrip(icon);
    // Drawing clips to the surface wherever the shape lands.
    gpi::Surface screen(40, 40, 0x808080);
    gpi::DrawPointer(screen, {icon->hotspot.x - 3, 37 - icon->hotspot.y}, *icon);
  }

  // An icon file holds several sizes; another wanted size takes another image and reduction.
  if (data.size() >= 4 && data[0] == 0) {
    constexpr gpi::Size kSmall{16, 16};
    if (const gpi::IconPtr small = gpi::IconFromData(data, kSmall)) {
      RequireWellFormed(*small, kSmall);
      RequireRoundTrip(small);
    }
  }

  int32_t w = 0, h = 0;
  std::vector<uint32_t> argb;
  if (gpi::DecodePng(data, w, h, argb)) {
    Require(w >= 1 && h >= 1 && w <= 4096 && h <= 4096, "a decoded PNG is 1 to 4096 pels a side");
    Require(argb.size() == static_cast<size_t>(w) * static_cast<size_t>(h), "a decoded PNG has a pel for each place");
    // What png2ptr does with its default size.
    const gpi::IconPtr converted = gpi::IconFromImage(w, h, argb, {0, h - 1}, kMaxPointer);
    Require(converted != nullptr, "a decoded PNG makes an icon");
    RequireWellFormed(*converted, kMaxPointer);
    RequireRoundTrip(converted);
  }
  return icon != nullptr;
}

}  // namespace fuzz
