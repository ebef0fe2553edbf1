/*
 * Turns a failed check into a message on stderr and an abort.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_entries.h"

namespace fuzz {

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
  std::abort();
}

}  // namespace fuzz
