// pallaster-programs' own command line: the options before the command (--profile, --help,
// --version), the usage text and the messages for a bad command line. The commands' own options
// are parsed where the commands are (main.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace programs_tool {

struct CommandLine {
  enum class Action { Run, Help, Version, Bad } action = Action::Run;
  std::string profile;               // --profile FILE; empty: the default profile
  std::vector<std::string> command;  // the command and its arguments (Run)
  std::string error;                 // one line (Bad)
};

// Parses the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText(std::string_view defaultProfile);
std::string VersionText();
// The message for an option no command knows; the hint to --help follows it on a line of its own.
std::string Unrecognized(std::string_view option);
inline constexpr std::string_view kUsageHint = "Try 'pallaster-programs --help' for more information.";

}  // namespace programs_tool
