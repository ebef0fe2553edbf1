// Start-up gives the lower layers what they ask of the upper ones (common/seams.h).
#pragma once

#include "common/context.h"

namespace pallaster {

void InstallSeams(StarterContext& sc);

}  // namespace pallaster
