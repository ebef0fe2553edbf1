// The libFuzzer entry point of every fuzz target: each input goes to the target's entry function,
// named by PALLASTER_FUZZ_ENTRY when the target is built.
#include <cstddef>
#include <cstdint>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PALLASTER_FUZZ_ENTRY(std::span<const uint8_t>(data, size));
  return 0;
}
