// The Position dialogs: where a program's window starts (1015) and where a group window opens
// (1016). Both edit the 22-byte initial-position area of a ProgramDetails record.
#pragma once

#include "vantry/vantry.h"

namespace pallaster {

// Flag values of the two variants.
struct PositionFlagValues {
  uint16_t manual;
  uint16_t maximized;
  uint16_t minimized;
};
inline constexpr PositionFlagValues kProgramPositionFlags{0x8000, 0x0002, 0x0004};
inline constexpr PositionFlagValues kGroupPositionFlags{0x0003, 0x0800, 0x0400};

// Creation data: the address of the record (its position area begins 36 bytes in). Ends with 1.
vantry::MResult POSITIONDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);

// Lets the user point at a window (windowMode) or drag a rectangle on the screen, and shows the
// result in the dialog's fields. Esc leaves everything as it was.
void TrackPosition(vantry::Hwnd dlg, bool windowMode);

}  // namespace pallaster
