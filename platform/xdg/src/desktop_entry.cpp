// Desktop Entry files: the [Desktop Entry] group and its actions, localised.
#include "key_file.h"
#include "xdg/xdg.h"

namespace xdg {

// Turns the text of one desktop file into a DesktopEntry and tests such an entry against the
// running desktop. The text is split into groups once; the main group fills the entry, and each
// listed action is looked up in a group of its own. Hidden, NoDisplay and the desktop lists are
// only recorded while parsing, so the caller has to apply them, the lists through ShownIn.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, const std::vector<std::string>& locales,
                                              std::string* error) {
  auto file = detail::ParseKeyFile(text, error);
  if (!file) return std::nullopt;
  const detail::KeyGroup* g = file->Find("Desktop Entry");
  if (!g) {
    if (error) *error = "no [Desktop Entry] group";
    return std::nullopt;
  }
  DesktopEntry e;
  e.type = g->String("Type");
  e.name = g->Localised("Name", locales);
  e.genericName = g->Localised("GenericName", locales);
  e.comment = g->Localised("Comment", locales);
  e.keywords = g->LocalisedList("Keywords", locales);
  e.exec = g->String("Exec");
  e.tryExec = g->String("TryExec");
  e.path = g->String("Path");
  e.icon = g->Localised("Icon", locales);
  e.categories = g->List("Categories");
  e.onlyShowIn = g->List("OnlyShowIn");
  e.notShowIn = g->List("NotShowIn");
  e.terminal = g->Boolean("Terminal");
  e.noDisplay = g->Boolean("NoDisplay");
  e.hidden = g->Boolean("Hidden");
  for (const std::string& id : g->List("Actions")) {
    // The id completes the group name, so new-window is looked up as "Desktop Action new-window".
    const detail::KeyGroup* a = file->Find("Desktop Action " + id);
    if (!a) continue;  // an action the file names but does not describe is not there
    e.actions.push_back({id, a->Localised("Name", locales), a->String("Exec"), a->Localised("Icon", locales)});
  }
  return e;
}

bool ShownIn(const DesktopEntry& entry, const std::vector<std::string>& desktops) {
  auto named = [&](const std::vector<std::string>& list) {
    for (const std::string& d : desktops)
      for (const std::string& l : list)
        if (d == l) return true;
    return false;
  };
  // NotShowIn has the last word, even after OnlyShowIn has matched. With no desktops known, an
  // entry that has OnlyShowIn is refused, and one with only NotShowIn passes.
  if (!entry.onlyShowIn.empty() && !named(entry.onlyShowIn)) return false;
  return !named(entry.notShowIn);
}

}  // namespace xdg
