// Real image files for the tests, encoded with libpng or laid out byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gpi/gpi.h"

namespace gpi_test {

// A PNG of the pels (0xAARRGGBB, rows top first).
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint32_t>& argb);

// An ICO with one bitmap image of 1, 4, 8, 24 or 32 bits per pel (rows top first). Low depths
// get a palette of the distinct colours (at most 2^bits of them); 32-bit images carry the
// transparency in alpha when `alpha` is set, else only in the AND mask.
std::vector<uint8_t> IcoDib(int32_t size, uint32_t bits, const std::vector<gpi::Color>& pels,
                            const std::vector<bool>& transparent, bool alpha = false);
// An ICO whose single image is a PNG.
std::vector<uint8_t> IcoWithPng(const std::vector<uint8_t>& png, int32_t size);

// Surface pels as rows of characters for readable failures: '#' for `ink`, '.' otherwise.
std::string Picture(const gpi::Surface& s, const gpi::Rect& r, gpi::Color ink);

}  // namespace gpi_test
