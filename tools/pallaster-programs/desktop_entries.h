// Freedesktop desktop entries (the .desktop files of the XDG application directories) turned into
// program definitions, grouped by main category.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "programs/programs.h"

namespace programs_tool {

// The keys of a [Desktop Entry] group that the import uses; localised keys are ignored.
struct DesktopEntry {
  std::string type, name, exec, path, icon, categories;
  bool terminal = false;
  bool noDisplay = false;
  bool hidden = false;
};

// None (with the reason) when the text has no [Desktop Entry] group.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, std::string* error);

struct SplitCommand {
  std::string executable;  // the first word, unquoted
  std::string parameters;  // the rest, re-quoted with double quotes where a word needs it
};

// Splits an Exec value by the desktop-entry quoting rules. File and URL field codes (%f %F %u %U)
// become the "%" substitution marker; the other field codes are removed. None (with the reason)
// for an unterminated quote, an unknown field code, an empty command or a literal "%%", which the
// parameters cannot hold.
std::optional<SplitCommand> SplitExec(std::string_view exec, std::string* error);

// The group title for a Categories value: the first registered main category it names, as a
// readable title ("Accessories" for Utility, ...), or "Other".
std::string GroupForCategories(std::string_view categories);

// $XDG_DATA_HOME (default ~/.local/share) followed by $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
std::vector<std::filesystem::path> DataDirs();

// An Icon value as a file: an absolute path that exists; otherwise the name looked up in the
// hicolor theme of each data directory (sizes from 48 pixels down, then larger, then scalable) and
// in /usr/share/pixmaps. None when no file is found.
std::optional<std::string> ResolveIcon(std::string_view icon, const std::vector<std::filesystem::path>& dataDirs);

// A program found in the entries, and the group it belongs in.
struct DesktopProgram {
  std::string group;
  programs::ProgramDefinition definition;
  std::string source;  // the file it came from
};

struct DesktopScan {
  std::vector<DesktopProgram> programs;
  std::vector<std::string> skipped;  // one line per entry left out, with the reason
};

// Reads every .desktop file under each application directory (recursively, in name order). A
// desktop file ID found in an earlier directory hides the same ID in later ones, as the XDG rules
// say. Entries that are not applications, are hidden or not shown, or cannot be represented are
// skipped with a reason.
DesktopScan ScanDesktopEntries(const std::vector<std::filesystem::path>& applicationDirs,
                               const std::vector<std::filesystem::path>& dataDirs);

}  // namespace programs_tool
