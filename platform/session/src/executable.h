// Whether a program can run, checked before anything is started for it (a terminal would otherwise
// be left to deal with a program that cannot run), and the cause of a failed start in the words a
// Linux user knows: "Permission denied: /home/u/notes.txt".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "kernel/error.h"

namespace session::detail {

// The text of an errno value with the file it concerns and, when the file is not the program
// itself, what it is to the start ("the terminal", "the interpreter of /d/run.py").
std::string Cause(int error, std::string_view file, std::string_view role = {});

// The same for a kernel error code.
std::string CodeCause(kernel::Error code, std::string_view file, std::string_view role = {});

// None when the host file is a program this user may run and, for a script, its "#!" line names an
// interpreter that is there and may be run; else the error, with `cause` filled.
kernel::Error CheckExecutable(const std::filesystem::path& program, std::string& cause, std::string_view role = {});

}  // namespace session::detail
