// What the listing commands print: groups, list and show, as text for people or as JSON for
// scripts.
//
// The text forms are tab-separated lines with every control character escaped (terminal_text.h),
// so no title or path can break a line or reach the terminal as an escape sequence. The JSON forms
// (--json) use the export's objects (json_io.h), one document on one line, in plain ASCII: every
// text is exact, non-ASCII characters are \u escapes and a text that is not UTF-8 is {"hex": ...}.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "programs/programs.h"

namespace programs_tool {

// "protected,hidden,startup,run-on-open" for the bits set, "-" for none.
std::string FlagText(uint8_t flags);

// groups: title, flags and number of programs of each group; JSON: a list of
// {"title", "flags", "programs": count}.
void PrintGroups(std::ostream& out, const std::vector<programs::GroupContent>& groups, bool json);
// list: each group's title, then a line per program (two blanks, title, executable, parameters);
// JSON: a list of the export's group objects.
void PrintPrograms(std::ostream& out, const std::vector<const programs::GroupContent*>& groups, bool json);
// show: the program's definition, one field a line; JSON: the export's program object.
void PrintProgram(std::ostream& out, const programs::ProgramDefinition& def, bool json);

}  // namespace programs_tool
