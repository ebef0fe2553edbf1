/*
 * Splits the tool's arguments into its own options and the command, and builds the usage and
 * version texts. ParseCommandLine reads from the left and stops at the first word that is not an
 * option; that word and everything after it are passed on unread. Help, version and errors return
 * at once, so later arguments are not looked at.
 */
#include "command_line.h"

#include "pallaster_version.h"

namespace programs_tool {

std::string Unrecognized(std::string_view option) { return "unrecognized option '" + std::string(option) + "'"; }

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  // Declared outside the loop because it marks where the command starts once the loop ends.
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Ends the options and is itself dropped: after "-- -x" the command is "-x".
    if (a == "--") {
      ++i;
      break;
    }
    // The length test also makes an empty word or a lone "-" the start of the command, and keeps
    // a[0] within the word.
    if (a.size() < 2 || a[0] != '-') break;  // the command
    if (a == "--help" || a == "-h") {
      out.action = CommandLine::Action::Help;
      return out;
    }
    if (a == "--version") {
      out.action = CommandLine::Action::Version;
      return out;
    }
    // Searching backwards from position 0 matches only at the start of the word. The 10 is the
    // length of "--profile=", and nothing after it leaves the profile empty, which means the
    // default.
    if (a.rfind("--profile=", 0) == 0) {
      out.profile = a.substr(10);
    } else if (a == "--profile") {
      if (i + 1 == args.size()) {
        out.action = CommandLine::Action::Bad;
        out.error = "option '--profile' requires an argument";
        return out;
      }
      // Takes the next word whatever it looks like: "--profile --help" names a profile "--help".
      out.profile = args[++i];
    } else {
      out.action = CommandLine::Action::Bad;
      out.error = Unrecognized(a);
      return out;
    }
  }
  // For "--profile p list --json" the loop stops at index 2, so the command is "list" and
  // "--json".
  out.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  // Reached with no arguments at all, with options only, or with nothing after "--".
  if (out.command.empty()) {
    out.action = CommandLine::Action::Bad;
    out.error = "missing command";
  }
  return out;
}

std::string UsageText(std::string_view defaultProfile) {
  std::string out =
      "Usage: pallaster-programs [--profile FILE] COMMAND [ARGUMENTS]\n"
      "List, change, export and import the groups and programs that Pallaster shows.\n"
      "\n"
      "  groups [--json]                     list the groups\n"
      "  list [GROUP] [--json]               list the programs of one group, or of all groups\n"
      "  show GROUP TITLE [--json]           show one program's definition\n"
      "  add GROUP TITLE EXECUTABLE [OPTIONS]\n"
      "  change GROUP TITLE [OPTIONS] [--title NEW] [--executable PATH]\n"
      "      OPTIONS: --parameters TEXT --directory DIR --icon FILE --environment TEXT\n"
      "               --type N (0-4, 7) --hidden --shown\n"
      "  remove GROUP TITLE\n"
      "  group-create TITLE [--protected] [--hidden] [--startup] [--run-on-open]\n"
      "  group-rename OLD NEW\n"
      "  group-flags TITLE [--protected] [--hidden] [--startup] [--run-on-open]   (sets exactly these)\n"
      "  group-delete TITLE\n"
      "  export [FILE]                       the whole list as JSON (standard output without FILE)\n"
      "  import FILE [--replace]             add the groups and programs of a JSON file, or replace all\n"
      "  sync-desktop [--dir DIR]...         bring in the desktop's applications, grouped by main category,\n"
      "                                      and keep them in line with their files (alias: import-desktop)\n"
      "\n"
      "  --profile FILE                      use FILE as the profile (a missing file is created)\n"
      "  --help                              display this help and exit\n"
      "  --version                           output version information and exit\n"
      "\n"
      "The profile, which holds the groups and programs, is\n  ";
  // An empty argument prints the general form of the default path instead of a real one.
  out += defaultProfile.empty() ? "$XDG_CONFIG_HOME/pallaster/profile.db" : defaultProfile;
  out +=
      "\n($XDG_CONFIG_HOME/pallaster/profile.db, else ~/.config/pallaster/profile.db).\n"
      "Exit status: 0 done, 1 the profile could not be opened, read or written, 2 a bad command line\n"
      "or bad input; whatever fails, nothing is written.\n"
      "Full documentation: man pallaster-programs\n";
  return out;
}

std::string VersionText() { return std::string("pallaster-programs (Pallaster) ") + kPallasterVersion + "\n"; }

}  // namespace programs_tool
