// Desktop Entry files as the desktop's applications are read: any text must give an entry or the
// reason there is none, and any Exec line the arguments it means, which the program list stores
// as a parameters text that splits back into exactly those arguments, or the reason it cannot.
#include <string>
#include <string_view>

#include "fuzz_entries.h"
#include "programs/desktop.h"
#include "session/session.h"
#include "xdg/xdg.h"

namespace fuzz {

namespace {

bool StoresExactly(std::string_view exec, std::string_view icon) {
  std::string why;
  const auto command = xdg::ExpandExec(exec, {"Name", icon, "/apps/x.desktop"}, &why);
  if (!command) {
    Require(!why.empty(), "an Exec value that cannot be read says why");
    return false;
  }
  Require(!command->argv.empty() && !command->argv[0].empty() && command->filesWord != 0,
          "a command names a program, not a field code");
  const auto stored = programs::StoreCommand(*command, &why);
  if (!stored) {
    Require(!why.empty(), "a command that cannot be stored says why");
    return false;
  }
  std::vector<std::string> expected(command->argv.begin() + 1, command->argv.end());
  if (command->filesWord > 0) expected[static_cast<size_t>(command->filesWord) - 1] += '%';
  if (!expected.empty() && !stored->parameters.empty() && stored->parameters[0] == '?') expected[0].insert(0, "?");
  Require(session::SplitParameters(stored->parameters) == expected, "the stored parameters split into the Exec words");
  return true;
}

}  // namespace

bool DesktopEntry(std::span<const uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::string error;
  const auto entry = xdg::ParseDesktopEntry(text, {"de_DE@euro", "de_DE", "de@euro", "de"}, &error);
  // The whole text as one Exec line, too.
  (void)StoresExactly(text, "icon");
  if (!entry) {
    Require(!error.empty(), "a text without an entry says why");
    return false;
  }
  bool stored = StoresExactly(entry->exec, entry->icon);
  for (const xdg::DesktopAction& a : entry->actions) stored |= StoresExactly(a.exec, a.icon);
  (void)xdg::ShownIn(*entry, {"XFCE", "GNOME"});
  (void)programs::GroupForCategories(entry->categories);
  return stored;
}

}  // namespace fuzz
