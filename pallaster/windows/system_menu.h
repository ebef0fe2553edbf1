// The two menu touches start-up makes: Close leaves the group list window's system menu unless
// quitting is allowed, and the window's view carries the check mark in the View menu.
#pragma once

#include <cstdint>

#include "vantry/vantry.h"

namespace pallaster {

void RemoveCloseFromSystemMenu(vantry::Hwnd frame);
void CheckViewMenuItem(vantry::Hwnd frame, uint16_t view, bool checked);

}  // namespace pallaster
