// pallaster-programs add checks a new program as the Program Properties dialog does.
#pragma once

#include <string>

#include "programs/programs.h"

namespace programs_tool {

// Refuses a title or path the dialog refuses, with the dialog's message (false, and the message
// in *message); a path of "*" becomes the command processor as the dialog stores it, and without
// typeGiven the type is the one the dialog selects for the path. *note gets the dialog's question
// for a path that does not exist, which the tool answers yes to.
bool CheckNewProgram(programs::ProgramDefinition& def, bool typeGiven, std::string* message, std::string* note);

}  // namespace programs_tool
