// Real image files for the tests, encoded with libpng or laid out byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gpi/gpi.h"

namespace gpi_test {

// A PNG of the pels (0xAARRGGBB, rows top first).
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint32_t>& argb);

// An ICO with one 4-bit bitmap image: the pels come from a 16-colour palette by index, the AND
// mask from `transparent` (rows top first).
std::vector<uint8_t> Ico4Bit(int32_t size, const std::vector<uint8_t>& indices, const std::vector<bool>& transparent);
// An ICO whose single image is a PNG.
std::vector<uint8_t> IcoWithPng(const std::vector<uint8_t>& png, int32_t size);

// Surface pels as rows of characters for readable failures: '#' for `ink`, '.' otherwise.
std::string Picture(const gpi::Surface& s, const gpi::Rect& r, gpi::Color ink);

}  // namespace gpi_test
