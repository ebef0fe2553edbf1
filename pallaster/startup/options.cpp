/*
 * Turns the argument vector into an Options value and builds the --help and --version texts. One
 * constant table drives both jobs: parsing looks a word up there and calls the row's function, and
 * the usage text prints the same rows. Parsing makes two passes, first for words that begin with
 * "/", then for those that begin with "-". Options are applied as they are met, so the later of
 * two conflicting ones wins, and a false return can leave earlier ones already set.
 */
#include "startup/options.h"

#include <algorithm>
#include <charconv>

#include "pallaster_version.h"

namespace pallaster {

namespace {

// Both numbers must fill their side of the first "x" completely: "1024x768" gives 1024 and 768,
// while "1024x", "x768" and "1024x768x2" fail. `out` is written only on success.
bool ParseSize(const std::string& s, vantry::Size& out) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  auto r1 = std::from_chars(s.data(), s.data() + x, w);
  auto r2 = std::from_chars(s.data() + x + 1, s.data() + s.size(), h);
  if (r1.ec != std::errc() || r1.ptr != s.data() + x || r2.ec != std::errc() || r2.ptr != s.data() + s.size())
    return false;
  out = {w, h};
  return true;
}

// The member is a template argument, so each instantiation is a plain function whose address fits
// OptionRow::apply.
template <bool Options::*field>
bool Set(Options& o, const std::string&, std::string&) {
  o.*field = true;
  return true;
}

template <bool Options::*field>
bool Clear(Options& o, const std::string&, std::string&) {
  o.*field = false;
  return true;
}

template <std::string Options::*field>
bool Store(Options& o, const std::string& v, std::string&) {
  o.*field = v;
  return true;
}

bool SetScreen(Options& o, const std::string& v, std::string& error) {
  if (ParseSize(v, o.screen)) {
    // Tells an explicit "--screen 1024x768" from the default, which has the same size.
    o.screenGiven = true;
    return true;
  }
  error = "--screen wants WIDTHxHEIGHT, such as 1024x768";
  return false;
}

bool SetScale(Options& o, const std::string& v, std::string& error) {
  auto r = std::from_chars(v.data(), v.data() + v.size(), o.scale);
  // The end pointer check refuses trailing text: "2.5" stops at the "." and fails, as "9" does by
  // its range.
  if (r.ec == std::errc() && r.ptr == v.data() + v.size() && o.scale >= 1 && o.scale <= 8) return true;
  error = "--scale wants a whole number from 1 to 8";
  return false;
}

bool SetScript(Options& o, const std::string& v, std::string& error) {
  o.headless = true;
  return Store<&Options::script>(o, v, error);
}

// The order is the order of --help.
constexpr OptionRow kOptions[] = {
    {"/d", "", "let Pallaster end: Close stays in the group list window's system menu", Set<&Options::quitAllowed>},
    {"--profile", "FILE", "use FILE as the profile (a missing file is created)", Store<&Options::profile>},
    {"--screen", "WxH", "the single window's screen in pels (default: the X work area; 1024x768 headless)",
     SetScreen},
    {"--scale", "N", "show each pel as NxN pixels of the X display, 1 to 8", SetScale},
    {"--desktop", "", "show each window of Pallaster as a window of the X desktop (the default)",
     Set<&Options::desktopMode>},
    {"--single-window", "", "show the whole Vantry screen in one X window instead", Clear<&Options::desktopMode>},
    {"--no-import", "", "start a new profile empty, not filled from the desktop's applications", Set<&Options::noImport>},
    {"--headless", "", "run without a display, on a screen in memory", Set<&Options::headless>},
    {"--script", "FILE", "run headless, carry out the automation script FILE, end with it", SetScript},
    {"--has-x11-host", "", "exit 0 if an X display can be used, 1 if not", Set<&Options::hasX11HostQuery>},
    {"--help", "", "display this help and exit", Set<&Options::help>},
    {"--version", "", "output version information and exit", Set<&Options::version>},
};

// Matches the whole name, so abbreviations are not found. The result points into the constant
// table and stays valid.
const OptionRow* Find(std::string_view name) {
  for (const OptionRow& row : kOptions)
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  // Pallaster's own switches count wherever they stand, even as another option's value, compared
  // byte for byte ("/D" is not "/d"); other words are ignored.
  for (size_t i = 1; i < args.size(); ++i)
    if (const OptionRow* row = args[i].starts_with('/') ? Find(args[i]) : nullptr) row->apply(out, {}, error);
  bool optionsEnded = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') continue;
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" is "--name value".
    const size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
    // Without a "=", `eq` is npos and substr takes the whole word.
    const std::string name = a.substr(0, eq);
    const OptionRow* row = Find(name);
    if (!row) {
      error = "unrecognized option '" + a + "'";
      return false;
    }
    std::string value;
    if (row->value.empty()) {
      // Tests for the "=" itself, so "--headless=" is refused although its value is empty.
      if (eq != std::string::npos) {
        error = "option '" + name + "' doesn't allow an argument";
        return false;
      }
    } else if (eq != std::string::npos) {
      // Only the first "=" splits: "--profile=a=b" gives "a=b". An empty value after it counts as
      // given.
      value = a.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      // The next word is taken whatever it looks like, even "--help" or "--", and advancing `i`
      // keeps it from being read as an option.
      value = args[++i];
    } else {
      error = "option '" + name + "' requires an argument";
      return false;
    }
    if (!row->apply(out, value, error)) return false;
  }
  return true;
}

std::string UsageText(std::string_view defaultProfile) {
  std::string out =
      "Usage: pallaster [/d] [OPTION]...\n"
      "Show your program groups in Vantry windows on your X desktop, and start their programs.\n"
      "Without /d Pallaster runs for as long as the desktop does.\n\n";
  // Every row counts one space after its name, even a switch, so `width` is never less than a
  // row's text and the unsigned subtraction below cannot wrap. "--single-window" sets it to 16;
  // "/d" then gets 16 - 2 + 2 = 16 spaces.
  size_t width = 0;
  for (const OptionRow& row : kOptions) width = std::max(width, row.name.size() + 1 + row.value.size());
  for (const OptionRow& row : kOptions) {
    std::string left = std::string(row.name);
    if (!row.value.empty()) left += " " + std::string(row.value);
    out += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(row.help) + "\n";
  }
  out += "\nThe profile, which holds the groups, programs and window settings, is\n  ";
  out += defaultProfile.empty() ? "$XDG_CONFIG_HOME/pallaster/profile.db" : defaultProfile;
  out +=
      "\n($XDG_CONFIG_HOME/pallaster/profile.db, else ~/.config/pallaster/profile.db).\n"
      "Exit status: 0 ended normally, 1 the window system could not start or a script command failed,\n"
      "2 a bad command line or script.\n"
      "Full documentation: man pallaster\n";
  return out;
}

std::string VersionText() { return std::string("pallaster (Pallaster) ") + kPallasterVersion + "\n"; }

}  // namespace pallaster
