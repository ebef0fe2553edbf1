// The end of a Close all or a Shutdown: the outcome reaches the group list window, which makes the
// two commands usable again or, after a shutdown that went through, covers the screen with the
// "Fake Desktop" window and leaves the final notice on it.
#pragma once

#include <cstdint>

#include "vantry/vantry.h"

namespace pallaster {

// result: 0 when every program ended. Answers 1.
vantry::MResult ShutdownFinished(vantry::MParam result);

}  // namespace pallaster
