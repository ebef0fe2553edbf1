// The IconDragRecord where it lies: in a block of shareable memory whose first field is its size.
#include "views/icon/icon_view.h"

namespace pallaster {

std::span<uint8_t> DragRecordBytes(void* record) {
  if (!record) return {};
  auto* p = static_cast<uint8_t*>(record);
  const size_t size = le::GetU16(std::span<const uint8_t>(p, 2), 0);
  return {p, std::max(size, kDragHeaderBytes)};
}

}  // namespace pallaster
