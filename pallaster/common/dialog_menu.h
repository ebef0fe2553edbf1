// The one touch every dialog of the program gives its system menu: only Move and Close stay.
#pragma once

#include "vantry/vantry.h"

namespace pallaster {

void PrepareDialogMenu(vantry::Hwnd dialog);

}  // namespace pallaster
