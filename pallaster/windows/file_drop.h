// Files that other programs drop on a window that shows items. Programs dropped on a group, or
// between the programs of a group window, become new programs through the program properties
// dialog, prefilled with the file's name; files dropped on a program start it with their names as
// parameters, once per file or once with all of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantry/vantry.h"

namespace pallaster {

// The file drag-over query (768): mp1's low word is the file kind, mp2 the desktop point. Answers
// whether the client takes the files there, showing the insertion mark.
vantry::MResult QueryFileDrop(vantry::Hwnd frame, vantry::MParam mp1, vantry::MParam mp2);

// The file drop message (769): mp1 refers to the FileDrop record, released here in every case.
// Answers 1, or 0 when the joined names could not be allocated.
vantry::MResult AcceptFileDrop(vantry::Hwnd frame, vantry::MParam mp1);

// The names of a drop (separated by newlines) as the extra text of one start: one name per line,
// each exactly as it is (the parameter substitution passes each as one argument). None when there
// is no memory for it.
std::optional<std::string> BuildDropParameters(std::string_view text);

// The texts of the passes of one drop, in order: each name alone, or with `whole` the rest of the
// text at once (newlines included). Only the last may end the text.
std::vector<std::string_view> DropPasses(std::string_view names, bool whole);

}  // namespace pallaster
