// Completing a program's parameters template: the prompt marker "[...]" is replaced by a typed
// answer, and each "%" by the extra text (the names of dropped files), optionally reshaped by a
// wildcard pattern. Texts live in 260-byte areas and never grow past them.
#pragma once

#include <cstddef>

namespace pallaster {

inline constexpr size_t kParametersBytes = 260;

// Rewrites params (a kParametersBytes area) in place: "%" markers take the extra text (nullptr or
// empty: none), or the extra text is appended after a blank when there is no marker. When the
// executable is empty (the command processor), parameters that only say "/c" or "/k" are dropped.
void SubstituteParameters(const char* executable, char* params, const char* extra);

// The parameters with the first prompt marker replaced by the typed text, into result (a
// kParametersBytes area).
void ComposePrompted(const char* params, const char* typed, char* result);

}  // namespace pallaster
