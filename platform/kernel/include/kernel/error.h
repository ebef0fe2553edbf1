// Error codes of the kernel services: the platform's codes (base/error.h) and where they come
// from on Linux.
#pragma once

#include "base/error.h"

namespace kernel {

// The kernel code for a Linux errno value.
Error FromErrno(int err);

}  // namespace kernel
