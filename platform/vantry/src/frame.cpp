// Standard frames (being written).
#include "builtin.h"
#include "vantry/frame.h"

namespace vantry::detail {
void RegisterFrameClasses() {}
}  // namespace vantry::detail
