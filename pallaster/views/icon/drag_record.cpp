// The IconDragRecord where it lies: in a block of shareable memory whose first field is its size.
#include "views/icon/icon_view.h"

namespace pallaster {

std::span<uint8_t> DragRecordBytes(void* record) {
  if (!record) return {};
  auto* p = static_cast<uint8_t*>(record);
  const size_t size = static_cast<size_t>(p[0] | (p[1] << 8));
  return {p, std::max(size, kDragHeaderBytes)};
}

}  // namespace pallaster
