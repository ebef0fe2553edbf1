// Which reader a file's first bytes call for.
#include <cstring>

#include "bytes.h"
#include "gpi/icon.h"

namespace gpi {

IconPtr IconFromData(std::span<const uint8_t> data, Size wanted) {
  // Each test checks the size first, so short or empty data falls through to null and is not read
  // past its end.
  if (data.size() >= 2 && ((data[0] == 'C' && data[1] == 'I') || (data[0] == 'B' && data[1] == 'A')))
    return IconFromPointerData(data, wanted);
  if (data.size() >= 8 && std::memcmp(data.data(), bytes::kPngSignature, 8) == 0) return IconFromPng(data, wanted);
  // Two little-endian words: 0, then 1 or 2.
  if (data.size() >= 4 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0)
    return IconFromIco(data, wanted);
  return nullptr;
}

}  // namespace gpi
