/*
 * Builds image files in memory for tests and renders surface pels as text. PNG bytes come from
 * libpng's simplified write API, while icon files are assembled by hand as a 6-byte header, one
 * 16-byte directory entry and the image itself. Put16 and Put32 append numbers low byte first, so
 * the order of the calls is the file layout. The icon's rows go in from the bottom up, although
 * the callers pass pels and transparency top row first.
 */
#include "test_images.h"

#include <png.h>

#include <algorithm>

namespace gpi_test {

namespace {
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
}  // namespace

std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint32_t>& argb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // The call with a null buffer only works out the byte count; the second call fills the buffer
  // and sets the final size. A failed write gives an empty vector.
  png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), width * 4, nullptr);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), width * 4, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> IcoDib(int32_t size, uint32_t bits, const std::vector<gpi::Color>& pels,
                            const std::vector<bool>& transparent, bool alpha) {
  const auto n = static_cast<uint32_t>(size);
  std::vector<gpi::Color> palette;
  if (bits <= 8) {
    for (gpi::Color c : pels)
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
  }
  // Rows are padded to whole 32-bit units: 20 pels at 1 bit take (20+31)/32*4 = 4 bytes, 16 pels
  // at 24 bits take 48.
  const uint32_t xorStride = (n * bits + 31) / 32 * 4, andStride = (n + 31) / 32 * 4;
  const auto paletteBytes = static_cast<uint32_t>(4 * palette.size());
  const uint32_t imageSize = 40 + paletteBytes + xorStride * n + andStride * n;
  std::vector<uint8_t> v;
  Put16(v, 0);
  Put16(v, 1);
  Put16(v, 1);
  v.push_back(static_cast<uint8_t>(n));
  v.push_back(static_cast<uint8_t>(n));
  v.push_back(0);
  v.push_back(0);
  Put16(v, 1);
  Put16(v, bits);
  Put32(v, imageSize);
  // The image starts right after the 6-byte header and the 16-byte entry, 6 + 16 = 22.
  Put32(v, 22);
  Put32(v, 40);
  Put32(v, n);
  // The height counts both masks stacked on each other, so a 16-pel icon states 32.
  Put32(v, 2 * n);
  Put16(v, 1);
  Put16(v, bits);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, static_cast<uint32_t>(palette.size()));
  Put32(v, 0);
  for (gpi::Color c : palette) Put32(v, c);
  for (uint32_t row = n; row-- > 0;) {  // bottom-up
    std::vector<uint8_t> line(xorStride, 0);
    for (uint32_t x = 0; x < n; ++x) {
      const gpi::Color c = pels[row * n + x];
      const auto index = static_cast<uint32_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
      switch (bits) {
        // The leftmost pel sits in the highest bit: x = 0 shifts by 7, x = 7 by 0.
        case 1: line[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8)); break;
        case 4: line[x / 2] |= static_cast<uint8_t>(index << (x % 2 ? 0 : 4)); break;
        case 8: line[x] = static_cast<uint8_t>(index); break;
        case 24:
          line[3 * x] = static_cast<uint8_t>(c);
          line[3 * x + 1] = static_cast<uint8_t>(c >> 8);
          line[3 * x + 2] = static_cast<uint8_t>(c >> 16);
          break;
        case 32: {
          const uint32_t px = c | (alpha && !transparent[row * n + x] ? 0xFF000000u : 0);
          for (int b = 0; b < 4; ++b) line[4 * x + b] = static_cast<uint8_t>(px >> (8 * b));
          break;
        }
      }
    }
    v.insert(v.end(), line.begin(), line.end());
  }
  // The AND mask is written even with alpha set, but then holds only zeros, since its size is
  // already counted in imageSize.
  for (uint32_t row = n; row-- > 0;) {
    std::vector<uint8_t> line(andStride, 0);
    for (uint32_t x = 0; x < n; ++x)
      if (transparent[row * n + x] && !alpha) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    v.insert(v.end(), line.begin(), line.end());
  }
  return v;
}

std::vector<uint8_t> IcoWithPng(const std::vector<uint8_t>& png, int32_t size) {
  std::vector<uint8_t> v;
  Put16(v, 0);
  Put16(v, 1);
  Put16(v, 1);
  v.push_back(static_cast<uint8_t>(size));
  v.push_back(static_cast<uint8_t>(size));
  v.push_back(0);
  v.push_back(0);
  Put16(v, 1);
  Put16(v, 32);
  Put32(v, static_cast<uint32_t>(png.size()));
  Put32(v, 22);
  v.insert(v.end(), png.begin(), png.end());
  return v;
}

std::string Picture(const gpi::Surface& s, const gpi::Rect& r, gpi::Color ink) {
  std::string out;
  // Surface y grows upwards, so starting at yTop - 1 prints the top row first.
  for (int32_t y = r.yTop - 1; y >= r.yBottom; --y) {
    for (int32_t x = r.xLeft; x < r.xRight; ++x) out += s.At({x, y}) == ink ? '#' : '.';
    out += '\n';
  }
  return out;
}

}  // namespace gpi_test
