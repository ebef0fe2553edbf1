// Screenshots: a surface written as an RGB PNG file through libpng.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "automation/automation.h"

namespace automation {

bool WritePng(const gpi::Surface& surface, const std::string& path, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // Copes with either pointer still being null, so both failed allocations share this branch.
    png_destroy_write_struct(&png, &info);
    error = "out of memory writing " + path;
    return false;
  }
  const int w = surface.Width(), h = surface.Height();
  // Allocated before setjmp, so that the error branch below still frees it on return.
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  // With no error handlers given above, libpng reports a failure by jumping back here; a failing
  // write in the calls below ends in this branch.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "cannot write " + path;
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  auto pixels = surface.Pixels();  // top row first
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      // The top byte of the pixel is dropped: 0x00112233 becomes the bytes 0x11, 0x22, 0x33, in
      // RGB order.
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Pushes out what stdio still buffers, so that a full disk is reported as an error instead of
  // passing for success.
  if (std::fflush(f.get()) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace automation
