// Segmented executables as a program's executable may hold them: the resource walk reads only
// inside the file, and what it chooses is a pointer resource inside the file, smaller than the
// scratch area, that begins with an icon signature.
#include <cstring>
#include <vector>

#include "fuzz_entries.h"
#include "launch/exe_resources.h"

namespace fuzz {

bool ExeResources(std::span<const uint8_t> data) {
  size_t reads = 0;
  const pallaster::ReadAt read = [&](uint64_t at, std::span<uint8_t> into) {
    ++reads;
    if (at > data.size() || into.size() > data.size() - at) return false;
    std::memcpy(into.data(), data.data() + at, into.size());
    return true;
  };
  std::vector<uint8_t> scratch(64 * 1024);
  const auto found = pallaster::FindIconResource(read, scratch);
  if (!found) return false;
  Require(found->type == pallaster::kResourcePointer, "the choice is a pointer resource");
  Require(found->length > 0 && found->length < pallaster::kMaxIconBytes, "the choice fits the scratch area");
  Require(found->offset < data.size(), "the choice begins inside the file");
  Require(pallaster::HasIconSignature(data.subspan(found->offset)), "the choice begins with an icon signature");
  Require(reads >= 5, "the walk read the headers, the tables and a head");
  return true;
}

}  // namespace fuzz
