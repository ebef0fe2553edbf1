// The About dialog (1010): the program's icon, its name and the maker's notices.
#pragma once

#include "vantry/vantry.h"

namespace pallaster {

vantry::MResult ZELLOGODLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);

}  // namespace pallaster
