/*
 * Turns an image of 0xAARRGGBB pels, top row first, into an icon whose bitmaps keep the bottom row
 * first. An image larger than the wanted size is averaged down first, and from there on the
 * reduced pels, sides and hotspot replace the given ones. Alpha is then cut to opaque or
 * transparent at 128, because the mask holds one on/off state per pel.
 */
#include <algorithm>

#include "gpi/icon.h"

namespace gpi {

namespace {

// Area-averaging reduction with premultiplied alpha, so transparent pels do not darken edges.
std::vector<uint32_t> Reduce(int32_t w, int32_t h, std::span<const uint32_t> argb, int32_t nw, int32_t nh) {
  std::vector<uint32_t> out(static_cast<size_t>(nw) * static_cast<size_t>(nh));
  for (int32_t oy = 0; oy < nh; ++oy) {
    const int32_t y0 = oy * h / nh;
    // Each output row reads at least one source row, so n is above 0 below. From 5 rows to 2,
    // output row 0 averages rows 0 and 1, and output row 1 averages rows 2 to 4.
    const int32_t y1 = std::max(y0 + 1, (oy + 1) * h / nh);
    for (int32_t ox = 0; ox < nw; ++ox) {
      const int32_t x0 = ox * w / nw;
      const int32_t x1 = std::max(x0 + 1, (ox + 1) * w / nw);
      uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const uint32_t p = argb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
          const uint32_t pa = p >> 24;
          a += pa;
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          b += (p & 0xFF) * pa;
          ++n;
        }
      }
      uint32_t px = 0;
      if (a > 0) {
        // Dividing by a undoes the alpha weight: one opaque red and one clear black pel give
        // 0x7FFF0000, still full red.
        px = (static_cast<uint32_t>(a / n) << 24) | (static_cast<uint32_t>(r / a) << 16) |
             (static_cast<uint32_t>(g / a) << 8) | static_cast<uint32_t>(b / a);
      }
      out[static_cast<size_t>(oy) * static_cast<size_t>(nw) + static_cast<size_t>(ox)] = px;
    }
  }
  return out;
}

}  // namespace

IconPtr IconFromImage(int32_t width, int32_t height, std::span<const uint32_t> argb, Point hotspot, Size maxSize) {
  if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return nullptr;
  // Declared out here because argb views it after the block below has ended.
  std::vector<uint32_t> reduced;
  if ((maxSize.cx > 0 && width > maxSize.cx) || (maxSize.cy > 0 && height > maxSize.cy)) {
    // Fit inside maxSize keeping the proportions.
    int32_t nw = maxSize.cx, nh = maxSize.cy;
    // A 64 x 32 image with a limit of 32 x 32 is bound by its width: 2048 > 1024, so nh becomes
    // 16.
    if (static_cast<int64_t>(width) * maxSize.cy > static_cast<int64_t>(height) * maxSize.cx)
      nh = std::max(1, static_cast<int32_t>(static_cast<int64_t>(height) * maxSize.cx / width));
    else
      nw = std::max(1, static_cast<int32_t>(static_cast<int64_t>(width) * maxSize.cy / height));
    reduced = Reduce(width, height, argb, nw, nh);
    hotspot = {hotspot.x * nw / width, hotspot.y * nh / height};
    width = nw;
    height = nh;
    argb = reduced;
  }
  auto icon = std::make_shared<Icon>();
  icon->mask.Resize(width, 2 * height, 0);
  icon->color.Resize(width, height, 0);
  icon->hotspot = hotspot;
  for (int32_t row = 0; row < height; ++row) {
    const int32_t y = height - 1 - row;  // image rows come top first
    const uint32_t* in = argb.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
    uint32_t* color = icon->color.Row(y);
    // The upper half of the mask is the AND mask; the lower half, the XOR image, stays 0.
    uint32_t* andMask = icon->mask.Row(y + height);
    for (int32_t x = 0; x < width; ++x) {
      if ((in[x] >> 24) >= 128) color[x] = in[x] & 0xFFFFFF;
      else andMask[x] = kMaskSet;  // transparent: keep the screen
    }
  }
  return icon;
}

}  // namespace gpi
