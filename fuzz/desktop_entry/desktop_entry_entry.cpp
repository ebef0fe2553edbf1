// Freedesktop desktop entries as the program-list tool imports them: any text must give an entry
// or the reason there is none, and any Exec value a command or the reason it cannot be stored.
#include <string>
#include <string_view>

#include "desktop_entries.h"
#include "fuzz_entries.h"

namespace fuzz {

bool DesktopEntry(std::span<const uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::string error;
  const auto entry = programs_tool::ParseDesktopEntry(text, &error);
  if (!entry) {
    Require(!error.empty(), "a text without an entry says why");
    return false;
  }
  // The Exec value, and the whole text as one, as the import splits them.
  bool stored = false;
  for (std::string_view exec : {std::string_view(entry->exec), text}) {
    std::string why;
    const auto command = programs_tool::SplitExec(exec, &why);
    if (!command) {
      Require(!why.empty(), "an Exec value that cannot be stored says why");
      continue;
    }
    Require(!command->executable.empty() && command->executable.find('%') == std::string::npos,
            "a command names a program, not a field code");
    stored = true;
  }
  (void)programs_tool::GroupForCategories(entry->categories);
  return stored;
}

}  // namespace fuzz
