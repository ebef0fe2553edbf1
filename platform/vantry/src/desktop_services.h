// What each desktop service forgets when the engine stops (window handles start again with the next
// engine, so nothing that names a window may survive it).
#pragma once

#include <cstdint>

namespace vantry::detail {

// The failure notice's flash ends on a timer of the task-list window, the one window the desktop
// services own.
inline constexpr uint32_t kAlarmFlashTimer = 0x414C;
void EndAlarmFlash();

void ResetEnumerations();
void ResetAlarms();

}  // namespace vantry::detail
