// The desktop's applications (Desktop Entry files) as program definitions of the list, and the
// sync that keeps the list in line with them. Used by pallaster-programs and by Pallaster's first
// start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "programs/programs.h"
#include "xdg/xdg.h"

namespace programs {

// The group for a Categories list: the first registered main category it names, as a readable
// title ("Accessories" for Utility, ...), or "Other".
std::string GroupForCategories(const std::vector<std::string>& categories);

// An application's command as an executable and a parameters text that the session starter's
// quoting rules split into exactly the application's arguments: a word with blanks or double
// quotes goes in double quotes (a double quote doubled inside them); the file field code becomes
// the "%" file marker. None (with the reason) for what the parameters cannot hold: a percent sign
// or "[" of the application's own (the parameters would take them for the file marker or a
// prompt), text after the file marker in its word, or a file marker inside a quoted word.
struct StoredCommand {
  std::string executable, parameters;
};
std::optional<StoredCommand> StoreCommand(const xdg::Command& command, std::string* error);

// The definition for an application: the title, the command (a program name found along PATH),
// the working directory, the icon file found for the Icon value, and the type (a windowed text
// program for Terminal=true, else a Vantry program). None (with the reason) when it cannot be
// stored.
std::optional<ProgramDefinition> DefinitionFor(const xdg::Application& app, std::string* error);

struct DesktopPrograms {
  std::vector<ProgramListService::Sourced> programs;
  std::vector<std::string> skipped;  // the scan's and the conversion's reasons
};
// Reads the application folders (xdg::ApplicationDirs() when none are given) and converts what
// they hold. With a main group, the first terminal emulator, file manager and text editor found go
// to that group instead of their category's, and come first.
DesktopPrograms FindDesktopPrograms(const std::vector<std::filesystem::path>& folders = {},
                                    const std::string& mainGroup = {});

}  // namespace programs
