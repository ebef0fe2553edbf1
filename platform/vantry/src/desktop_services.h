// What the desktop services share among their sources. Their records are parts of the engine (see
// Part), so nothing that names a window outlives the engine whose handles it holds.
#pragma once

#include <cstdint>

namespace vantry::detail {

// The failure notice's flash ends on a timer of the task-list window, the one window the desktop
// services own.
inline constexpr uint32_t kAlarmFlashTimer = 0x414C;
void EndAlarmFlash();

}  // namespace vantry::detail
