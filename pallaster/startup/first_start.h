// The first start: a new profile (one without groups) is filled from the desktop's applications,
// the way an installer fills a new system's groups: "Main Group" with a terminal, the file
// manager, the shell and the text editor where found, and one group per main category.
#pragma once

#include <string>

#include "programs/programs.h"

namespace pallaster {

// Does nothing for a profile that has groups, or when no Desktop Entry file gives a program (the
// first start then goes on as it always did). False when the list could not be written; nothing
// is then changed.
bool FillNewProfile(programs::ProgramListService& list, const std::string& mainGroup);

}  // namespace pallaster
