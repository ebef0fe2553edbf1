// The minimize-on-use setting of an item window, as the profile holds it now.
#pragma once

#include <cstdint>

#include "vantry/vantry.h"

namespace pallaster {

// 8 when the window minimizes after a program started from it, else 0. The group list window's
// setting is "VY_ProgramStarter"/"MinimizeOnRun", a group window's its group's "MinOnUse". The
// window's table keeps the answer in its flags (0x08) and notes that it is known (0x10).
uint16_t ReadMinimizeOnUse(vantry::Hwnd client);

// Minimizes a frame, keeping its position and size for the restore.
void MinimizeFrame(vantry::Hwnd frame);

}  // namespace pallaster
