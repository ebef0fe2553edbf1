// Divisions rounded toward minus infinity and plus infinity, for rows and cells of positions that
// may lie below zero (C++'s own division rounds toward zero).
#pragma once

#include <cstdint>

namespace base {

inline int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int32_t CeilDiv(int32_t a, int32_t b) { return -FloorDiv(-a, b); }

}  // namespace base
