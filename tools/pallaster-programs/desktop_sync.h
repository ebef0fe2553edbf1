// pallaster-programs sync-desktop (import-desktop is its older name): the program list brought in
// line with the desktop's applications.
#pragma once

#include <string>
#include <vector>

#include "programs/programs.h"

namespace programs_tool {

// Runs the command with its arguments ("--dir DIR", many times); answers the exit status.
int SyncDesktop(programs::ProgramListService& service, const std::string& command, const std::vector<std::string>& args);

}  // namespace programs_tool
