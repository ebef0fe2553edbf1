// Dropped names as program parameters: whatever a name holds (blanks, tabs, double quotes), the
// joined parameters split back into exactly the names, one argument each, and a name quoted for a
// start of its own splits back into itself.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entries.h"
#include "session/session.h"
#include "windows/file_drop.h"

namespace fuzz {

bool DropParameters(std::span<const uint8_t> data) {
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  text = text.substr(0, text.find('\0'));  // a record's names end at their terminator
  const auto names = pallaster::DropPasses(text, false);
  const auto joined = pallaster::BuildDropParameters(text);
  Require(joined.has_value(), "small texts always join");
  const std::vector<std::string> args = session::SplitParameters(*joined);
  Require(args.size() == names.size(), "every name is one argument");
  for (size_t i = 0; i < names.size(); ++i) Require(args[i] == names[i], "each argument is its name");
  bool quotedAll = true;
  for (std::string_view name : names) {
    const auto one = pallaster::QuoteDropName(name);
    if (!one) {
      quotedAll = false;
      continue;
    }
    Require(one->size() < pallaster::kDropNameBytes, "a quoted name fits its slot");
    const std::vector<std::string> single = session::SplitParameters(*one);
    Require(single.size() == 1 && single[0] == name, "a quoted name is one argument, itself");
  }
  return quotedAll;
}

}  // namespace fuzz
