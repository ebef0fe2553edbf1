// The command line: Pallaster's own "/d", and the options that choose the host, the profile and an
// automation script. The options are one table (options.cpp): a new option is one row there, and
// --help lists it from the same row.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vantry/vantry.h"

namespace pallaster {

struct Options {
  bool quitAllowed = false;  // "/d": the message loop may end on the quit message
  bool headless = false;
  bool hasX11HostQuery = false;  // --has-x11-host: answer by exit status whether the X11 host can open
  bool help = false;             // --help: print the usage and end
  bool version = false;          // --version: print the version and end
  std::string profile;           // empty: the user's default profile
  std::string script;
  vantry::Size screen{1024, 768};
  bool screenGiven = false;  // --screen: without it the X11 host's screen fills the work area
  bool desktopMode = true;  // the X11 host's desktop mode; --single-window: the whole screen in one X window
  int scale = 0;
  bool noImport = false;  // --no-import: a new profile starts empty, not filled from the desktop
};

// One option. `value` names the option's value in the usage ("FILE"); empty for a switch. `apply`
// sets the option in Options; a bad value answers false with a message.
struct OptionRow {
  std::string_view name;
  std::string_view value;
  std::string_view help;
  bool (*apply)(Options& out, const std::string& value, std::string& error);
};

std::span<const OptionRow> OptionTable();

// Parses argv. "/d" counts anywhere after the program name, byte for byte. Other arguments that
// do not begin with "-" are ignored, as they always were, and so is everything after "--". An
// unknown option or a bad value answers false with a one-line message.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// --help's text: the synopsis, every option of the table, and where the profile lives.
std::string UsageText(std::string_view defaultProfile);
std::string VersionText();
// The line that follows a command-line error.
inline constexpr std::string_view kUsageHint = "Try 'pallaster --help' for more information.";

}  // namespace pallaster
