// The copy program dialog (1003): copies the current program into a group chosen from a list,
// under a new title when one is typed. Creation data: a DetailsBuffer. Ends with 1.
#pragma once

#include "vantry/vantry.h"

namespace pallaster {

vantry::MResult COPYPROGRAMDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);

}  // namespace pallaster
