// Scroll bars: the class "#scrollbar" (kScrollBarClass in frame.h), horizontal or vertical.
//
// A bar has a position within a range (first..last, signed 16 bits) and a thumb whose length shows
// the visible part of a total. The mouse on an arrow, on the shaft or on the thumb makes the bar send
// VM_VSCROLL or VM_HSCROLL to its owner: mp1 = MakeParam(bar id, 0), mp2 = MakeParam(position,
// SB_* command). Holding the button repeats arrow and shaft commands (the first repeat after
// SysValue::FirstScrollRate, then every SysValue::ScrollRate). Every press ends with SB_ENDSCROLL.
// The owner answers by setting the new position itself: the bar moves on its own only while the
// thumb is dragged (SB_SLIDERTRACK with the dragged position, SB_SLIDERPOSITION at release).
// A disabled bar is drawn greyed, without a thumb, and takes no input.
#pragma once

#include <cstdint>

#include "vantry/frame.h"
#include "vantry/vantry.h"

namespace vantry {

// Styles (the class's low 16 bits).
enum : uint32_t {
  SBS_HORZ = 0x0000,
  SBS_VERT = 0x0001,
};

// Messages of scroll bars (0x01A0 to 0x01AF).
enum : Msg {
  // mp1: lo position; mp2: lo first, hi last of the range. The position is kept within the range.
  SBM_SETSCROLLBAR = 0x01A0,
  // mp1: lo position (kept within the range).
  SBM_SETPOS = 0x01A1,
  // Answers the position (signed 16 bits in the low word).
  SBM_QUERYPOS = 0x01A2,
  // Answers the range: lo first, hi last.
  SBM_QUERYRANGE = 0x01A3,
  // mp1: lo visible part, hi total. The thumb is visible/total of the shaft (at least a minimum).
  SBM_SETTHUMBSIZE = 0x01A4,
};

// Convenience wrappers over the messages above.
inline bool SetScrollBar(Hwnd bar, int16_t pos, int16_t first, int16_t last) {
  return SendMsg(bar, SBM_SETSCROLLBAR, static_cast<uint16_t>(pos),
                 MakeParam(static_cast<uint16_t>(first), static_cast<uint16_t>(last))) != 0;
}
inline bool SetScrollPos(Hwnd bar, int16_t pos) { return SendMsg(bar, SBM_SETPOS, static_cast<uint16_t>(pos)) != 0; }
inline int16_t QueryScrollPos(Hwnd bar) { return static_cast<int16_t>(ParamLo(SendMsg(bar, SBM_QUERYPOS))); }
struct ScrollRange {
  int16_t first = 0;
  int16_t last = 0;
};
inline ScrollRange QueryScrollRange(Hwnd bar) {
  MResult r = SendMsg(bar, SBM_QUERYRANGE);
  return {static_cast<int16_t>(ParamLo(r)), static_cast<int16_t>(ParamHi(r))};
}
inline bool SetScrollThumbSize(Hwnd bar, uint16_t visible, uint16_t total) {
  return SendMsg(bar, SBM_SETTHUMBSIZE, MakeParam(visible, total)) != 0;
}

// The scroll bar's procedure (for subclasses).
MResult ScrollBarWndProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2);

}  // namespace vantry
