// Scroll bars hold 16-bit positions. A view whose range passes them keeps its own 32-bit position
// and shows it on the bar scaled onto 0..32767, so that the thumb still travels the whole range and
// its end is the range's end; positions the bar sends back are scaled up again.
#pragma once

#include <algorithm>
#include <cstdint>

#include "vantry/scrollbar.h"

namespace pallaster {

inline constexpr int32_t kBarLimit = 32767;

// A position in 0..last as the bar holds it.
inline int16_t ToBar(int32_t pos, int32_t last) {
  if (last <= kBarLimit) return static_cast<int16_t>(std::clamp<int32_t>(pos, -32768, kBarLimit));
  const int64_t scaled = static_cast<int64_t>(pos) * kBarLimit / last;
  return static_cast<int16_t>(std::clamp<int64_t>(scaled, 0, kBarLimit));
}

// The position a bar's position stands for; the bar's end is last.
inline int32_t FromBar(int32_t barPos, int32_t last) {
  if (last <= kBarLimit) return barPos;
  return static_cast<int32_t>((static_cast<int64_t>(barPos) * last + kBarLimit / 2) / kBarLimit);
}

// Sets the bar's position and range 0..last (last >= 0), scaled when last passes 16 bits.
inline void SetScaledBar(vantry::Hwnd bar, int32_t pos, int32_t last) {
  vantry::SetScrollBar(bar, ToBar(pos, last), 0, static_cast<int16_t>(std::clamp<int32_t>(last, 0, kBarLimit)));
}

// The bar's last position in the view's units: kept, the last that the view set, while the bar
// still shows it; else what the bar holds (another view set the range since).
inline int32_t ScaledLast(vantry::Hwnd bar, int32_t kept) {
  const int16_t shown = vantry::QueryScrollRange(bar).last;
  return shown == std::clamp<int32_t>(kept, 0, kBarLimit) ? kept : shown;
}

// Sizes the thumb as visible of total; both are divided alike to fit the message's 16-bit words.
inline void SetScaledThumb(vantry::Hwnd bar, int32_t visible, int32_t total) {
  visible = std::max<int32_t>(0, visible);
  total = std::max<int32_t>(0, total);
  const int32_t divisor = total / 65536 + 1;
  vantry::SetScrollThumbSize(bar, static_cast<uint16_t>(std::min<int32_t>(visible / divisor, 65535)),
                             static_cast<uint16_t>(total / divisor));
}

}  // namespace pallaster
