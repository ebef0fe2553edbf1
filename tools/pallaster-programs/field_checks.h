// Checks of a program definition that say what is wrong in words a user can act on: which field,
// how long it is and how long it may be; which environment entry cannot be used.
#pragma once

#include <optional>
#include <string>

#include "programs/programs.h"

namespace programs_tool {

// None when the definition can be stored and started as far as its texts go; else what is wrong,
// naming the field ("parameters is 300 bytes long; at most 259 bytes are allowed").
std::optional<std::string> ProgramProblem(const programs::ProgramDefinition& def);

// None when every entry of an environment text is NAME=VALUE (entries are separated by line feeds
// or carriage returns, empty ones are skipped); else the first entry that is not, and why.
std::optional<std::string> EnvironmentProblem(std::string_view environment);

}  // namespace programs_tool
