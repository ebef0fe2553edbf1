// Completing a program's parameters template: the prompt marker "[...]" is replaced by a typed
// answer, and each "%" by the extra text (the names of dropped files), optionally reshaped by a
// wildcard pattern. Texts live in 260-byte areas and never grow past them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pallaster {

inline constexpr size_t kParametersBytes = 260;

// Rewrites params (a kParametersBytes area) in place: "%" markers take the extra text, or the
// extra text is appended after a blank when there is no marker. The extra text holds the names of
// dropped files, one per line (nullptr or empty: none); each reaches the program whole and as it
// is (launch/inserted_names.h): in a command for the command processor ("/c ...", "/k ...") the
// markers become references to the shell's arguments, which are the names left in `values`.
// Answers false, with params unchanged, when the names do not fit: the program must not start.
// When the executable is empty (the command processor), parameters that only say "/c" or "/k"
// are dropped.
bool SubstituteParameters(const char* executable, char* params, const char* extra,
                          std::vector<std::string>& values);

// The parameters with the first prompt marker replaced by the typed text, into result (a
// kParametersBytes area).
void ComposePrompted(const char* params, const char* typed, char* result);

}  // namespace pallaster
