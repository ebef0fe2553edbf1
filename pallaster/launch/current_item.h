// The current group, program and title that commands, dialogs and the open of an item share.
#pragma once

#include "common/state.h"

namespace pallaster {

CurrentItem& Current();
// Copies a title into the current program title, cut to 60 bytes.
void SetCurrentTitle(const char* title);

}  // namespace pallaster
