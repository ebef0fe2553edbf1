#include <png.h>

#include "gpi/icon.h"

namespace gpi {

namespace {
constexpr png_uint_32 kMaxPngSide = 4096;
}  // namespace

bool DecodePng(std::span<const uint8_t> data, int32_t& width, int32_t& height, std::vector<uint32_t>& argb) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
  if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide) {
    png_image_free(&image);
    return false;
  }
  // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pels.data(), static_cast<png_int_32>(image.width * 4), nullptr)) {
    png_image_free(&image);
    return false;
  }
  width = static_cast<int32_t>(image.width);
  height = static_cast<int32_t>(image.height);
  argb = std::move(pels);
  return true;
}

IconPtr IconFromPng(std::span<const uint8_t> data, Size wanted) {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> argb;
  if (!DecodePng(data, w, h, argb)) return nullptr;
  return IconFromImage(w, h, argb, {0, h - 1}, wanted);
}

}  // namespace gpi
