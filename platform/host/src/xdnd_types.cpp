// The types an XDND drag offers, apart from the X connection that fetches them, so that what other
// programs send can be checked on its own.
#include <algorithm>

#include "host/file_drop.h"

namespace host {

bool XdndOffersType(std::span<const uint32_t, 5> enter, std::span<const uint32_t> typeList, uint32_t wanted) {
  if (wanted == 0) return false;
  if (!(enter[1] & 1)) return std::ranges::find(enter.subspan(2, 3), wanted) != enter.subspan(2, 3).end();
  return std::ranges::find(typeList, wanted) != typeList.end();
}

}  // namespace host
