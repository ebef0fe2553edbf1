// The program list as JSON, as the program-list tool imports it: any text must be refused with a
// reason or give groups that the export writes back to the same JSON, which imports the same.
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "json_io.h"

namespace fuzz {

bool ProgramJson(std::span<const uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
  if (doc.is_discarded()) return false;
  std::string error;
  const auto groups = programs_tool::FromJson(doc, &error);
  if (!groups) {
    Require(!error.empty(), "a refused document says why");
    return false;
  }
  const nlohmann::ordered_json written = programs_tool::ToJson(*groups);
  std::string again;
  const auto back = programs_tool::FromJson(written, &again);
  Require(back.has_value(), "an exported list imports again");
  Require(*back == *groups, "an exported list imports as the same list");
  Require(programs_tool::ToJson(*back) == written, "an exported list exports the same again");
  return true;
}

}  // namespace fuzz
