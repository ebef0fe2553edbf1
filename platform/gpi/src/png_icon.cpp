#include <png.h>

#include <cstring>

#include "gpi/icon.h"

namespace gpi {

namespace {

constexpr png_uint_32 kMaxPngSide = 4096;

uint32_t Big32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// libpng accepts a file that stops after its image data; a file cut short is damaged all the same,
// so the chunks must run whole up to the end chunk.
bool ChunksComplete(std::span<const uint8_t> data) {
  size_t at = 8;
  while (data.size() - at >= 12) {
    const uint32_t length = Big32(data.data() + at);
    const bool end = std::memcmp(data.data() + at + 4, "IEND", 4) == 0;
    if (length > data.size() - at - 12) return false;
    at += 12 + length;
    if (end) return true;
  }
  return false;
}

}  // namespace

bool DecodePng(std::span<const uint8_t> data, int32_t& width, int32_t& height, std::vector<uint32_t>& argb) {
  if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0 || !ChunksComplete(data)) return false;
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

std::string IconDecoderVersion() { return std::string("libpng-") + png_get_libpng_ver(nullptr); }

IconPtr IconFromPng(std::span<const uint8_t> data, Size wanted) {
  int32_t w = 0, h = 0;
  std::vector<uint32_t> argb;
  if (!DecodePng(data, w, h, argb)) return nullptr;
  return IconFromImage(w, h, argb, {0, h - 1}, wanted);
}

}  // namespace gpi
