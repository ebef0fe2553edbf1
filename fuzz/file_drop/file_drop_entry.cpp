// FileDrop records as other programs send them: a record is read or refused with a reason; a read
// one writes back to the same bytes up to its terminator, and the names split into passes that are
// never empty and, one name each, hold no newline.
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "host/file_drop.h"
#include "windows/file_drop.h"

namespace fuzz {

bool FileDropRecord(std::span<const uint8_t> data) {
  host::FileDrop drop;
  std::string error;
  if (!host::ReadFileDrop(data, drop, error)) {
    Require(!error.empty(), "a refused record says why");
    return false;
  }
  Require(drop.names.find('\0') == std::string::npos, "names end at the terminator");
  const std::vector<uint8_t> again = host::WriteFileDrop(drop);
  Require(again.size() <= data.size() && std::equal(again.begin(), again.end(), data.begin()),
          "a read record writes back as the same bytes");

  size_t total = 0;
  for (std::string_view pass : pallaster::DropPasses(drop.names, false)) {
    Require(!pass.empty() && pass.find('\n') == std::string_view::npos, "a pass of one name is one non-empty name");
    total += pass.size();
  }
  Require(total <= drop.names.size(), "passes are parts of the names");
  const auto whole = pallaster::DropPasses(drop.names, true);
  Require(whole.size() == (drop.names.empty() ? 0u : 1u), "one start on a program is one pass");
  return true;
}

}  // namespace fuzz
