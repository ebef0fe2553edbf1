// The program types the properties dialog offers for an executable, and the one it prefers.
#pragma once

#include <cstdint>
#include <vector>

#include "text/dbcs.h"

namespace pallaster {

// The executable kind of a path: the kernel's answer, or from the extension when the file cannot
// be examined (".COM" and ".BAT" are DOS programs, ".CMD" and "*" windowed text programs).
uint16_t PathKind(const char* path);
uint16_t PathKind(const DbcsInfo& info, const char* path);

// Version 2 and later systems run DOS programs in a window too.
bool IsVersion2(uint16_t systemVersion);

// The types offered for a kind, in list order.
std::vector<uint8_t> OfferedTypes(uint16_t kind, bool version2);

// The type a kind asks for.
uint8_t PreferredType(uint16_t kind);

}  // namespace pallaster
