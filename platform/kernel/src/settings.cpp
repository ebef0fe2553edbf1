/*
 * Builds a Settings value from built-in defaults, then a text file of key = value lines, then
 * environment variables, so that a later source overwrites an earlier one. The file and the
 * variables both go through ApplySetting, which checks one value and, when it is bad, answers a
 * text and leaves the setting as it was. LoadSettings runs the sequence, puts the source in front
 * of each problem, and last settles DOS support by looking for an emulator when no source has set
 * it.
 */
#include "kernel/settings.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

#include "kernel/codepage.h"
#include "state.h"

namespace kernel {
// An empty HOME counts as unset. The password database entry of the real user id is asked next,
// and /tmp is the last resort.
std::filesystem::path HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

namespace {

std::filesystem::path XdgDir(const char* variable, const char* fallback) {
  // Only an absolute value is taken. A relative or empty one is ignored, and the fallback below
  // the home directory is used instead.
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  return HomeDirectory() / fallback;
}

// The carriage return is stripped only at the end, so files with CRLF line ends parse too. The
// result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool ParseNumber(std::string_view text, unsigned long& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    // The cap is tested before the next digit is added, so the multiplication cannot overflow:
    // "1000000" still passes, because the value is exactly 100000 before its last digit, while
    // "12345678" fails at the 7. After a failure value holds a partial result.
    if (c < '0' || c > '9' || value > 100000) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// Items are trimmed and blank ones dropped, so "a,, b" gives "a" and "b".
std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> items;
  while (!text.empty()) {
    size_t end = text.find(separator);
    std::string_view item = Trim(text.substr(0, end));
    if (!item.empty()) items.emplace_back(item);
    // The last item has no separator after it. Without this break, npos + 1 would wrap to 0,
    // nothing would be removed and the loop would never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return items;
}

// One setting by its key; answers a description of the problem, or an empty text.
std::string ApplySetting(std::string_view key, std::string_view value, Settings& s) {
  std::string k = detail::UpperAscii(key);
  // Seven characters are the six of "DRIVE." and one letter. The key was upper-cased above, so
  // "drive.d" sets drive D.
  if (k.size() == 7 && k.starts_with("DRIVE.") && k[6] >= 'A' && k[6] <= 'Z') {
    if (value.empty()) {
      // An empty value removes the drive, so "drive.c =" takes away even the default drive C.
      s.drives.erase(k[6]);
    } else if (value.front() != '/') {
      return "drive " + std::string(1, k[6]) + ": needs an absolute directory";
    } else {
      s.drives[k[6]] = std::filesystem::path(value);
    }
    return {};
  }
  if (k == "START-DRIVE") {
    if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0]))) return "start-drive needs a letter";
    s.startDrive = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
    return {};
  }
  if (k == "CODEPAGE") {
    unsigned long cp = 0;
    // 0 is accepted without the support test, because Reset in state.cpp takes it as the wish to
    // derive the code page from the locale.
    if (!ParseNumber(value, cp) || (cp != 0 && !IsSupportedCodePage(static_cast<uint16_t>(cp))))
      return "codepage must be 437, 850, 932, 1208 or 0";
    s.codePage = static_cast<uint16_t>(cp);
    return {};
  }
  if (k == "DOS-SUPPORT") {
    std::string v = detail::UpperAscii(value);
    // The byte is inverted: 0 stands for support being on, 1 for off.
    if (v == "ON" || v == "1" || v == "YES") s.dosSupportByte = 0;
    else if (v == "OFF" || v == "0" || v == "NO") s.dosSupportByte = 1;
    else return "dos-support must be on or off";
    return {};
  }
  if (k == "IMPORT-DESKTOP") {
    std::string v = detail::UpperAscii(value);
    if (v == "ON" || v == "1" || v == "YES") s.importDesktop = true;
    else if (v == "OFF" || v == "0" || v == "NO") s.importDesktop = false;
    else return "import-desktop must be on or off";
    return {};
  }
  // The new list replaces the old one as a whole, so an empty value leaves no modules.
  if (k == "MODULES") { s.modules = SplitList(value, ','); return {}; }
  if (k == "TERMINAL") { s.terminal = value; return {}; }
  if (k == "DOSBOX") { s.dosbox = value; return {}; }
  if (k == "SHELL") { s.shell = value; return {}; }
  if (k == "SCREEN-HEIGHT") {
    unsigned long h = 0;
    if (!ParseNumber(value, h) || h > 32767) return "screen-height must be a number of pels";
    s.screenHeight = static_cast<int>(h);
    return {};
  }
  return "unknown setting '" + std::string(key) + "'";
}

bool OnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  // SplitList drops empty PATH entries, so they do not stand for the current directory here.
  for (const std::string& dir : SplitList(path, ':')) {
    std::filesystem::path p = std::filesystem::path(dir) / program;
    if (access(p.c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

std::filesystem::path DefaultDriveC() { return XdgDir("XDG_DATA_HOME", ".local/share") / "pallaster/drives/c"; }

std::filesystem::path ConfigFilePath() {
  // Unlike the XDG variables, this one is taken as it is, even when relative.
  if (const char* p = std::getenv("PALLASTER_PLATFORM_CONF"); p && *p) return p;
  return XdgDir("XDG_CONFIG_HOME", ".config") / "pallaster/platform.conf";
}

// A bad line is reported and skipped while the rest still apply. When a key occurs twice, the
// later valid line wins.
std::vector<std::string> ApplyConfigText(std::string_view text, Settings& settings) {
  std::vector<std::string> problems;
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // The text moves on before the line is examined, so the continue statements below cannot stall
    // the loop. The line stays valid, since only the view shrinks.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank and comment lines are counted too, which keeps the reported numbers in step with the
    // file.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line, so a value may itself contain '='.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problems.push_back("line " + std::to_string(number) + ": expected 'key = value'");
      continue;
    }
    if (std::string p = ApplySetting(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), settings); !p.empty())
      problems.push_back("line " + std::to_string(number) + ": " + p);
  }
  return problems;
}

Settings LoadSettings(std::vector<std::string>* problems) {
  Settings s;
  s.drives['C'] = DefaultDriveC();
  // A marker that ApplySetting never stores, as it writes only 0 or 1. It tells "not set" from an
  // explicit choice once all sources are read.
  constexpr uint8_t kUnset = 0xFF;
  s.dosSupportByte = kUnset;
  std::vector<std::string> found;

  std::filesystem::path file = ConfigFilePath();
  // A file that cannot be opened is not a problem; the defaults simply stay.
  if (std::ifstream in(file); in) {
    std::stringstream text;
    text << in.rdbuf();
    for (std::string& p : ApplyConfigText(text.str(), s)) found.push_back(file.string() + ": " + p);
  }

  // The environment overrides the file.
  struct Variable { const char* name; const char* key; };
  static constexpr Variable kVariables[] = {
      {"PALLASTER_CODEPAGE", "codepage"}, {"PALLASTER_DOS_SUPPORT", "dos-support"},
      {"PALLASTER_MODULES", "modules"},   {"PALLASTER_TERMINAL", "terminal"},
      {"PALLASTER_DOSBOX", "dosbox"},     {"PALLASTER_SHELL", "shell"},
      {"PALLASTER_START_DRIVE", "start-drive"}, {"PALLASTER_SCREEN_HEIGHT", "screen-height"},
      {"PALLASTER_IMPORT_DESKTOP", "import-desktop"}};
  for (const Variable& v : kVariables) {
    // A variable that is set but empty still counts: it clears a text setting such as the
    // terminal, and is reported for a number.
    if (const char* value = std::getenv(v.name)) {
      if (std::string p = ApplySetting(v.key, Trim(value), s); !p.empty()) found.push_back(std::string(v.name) + ": " + p);
    }
  }
  if (const char* drives = std::getenv("PALLASTER_DRIVES")) {
    for (const std::string& item : SplitList(drives, ';')) {
      size_t eq = item.find('=');
      // Exactly one character must precede the '='. "D=/srv/d" becomes the key "drive.D" with the
      // value "/srv/d", and "D=" removes drive D.
      std::string p = eq == 1 ? ApplySetting("drive." + item.substr(0, 1), Trim(std::string_view(item).substr(2)), s)
                              : "expected 'X=/directory'";
      if (!p.empty()) found.push_back("PALLASTER_DRIVES: " + p);
    }
  }
  // Without an emulator there is no DOS support, unless the settings say otherwise.
  if (s.dosSupportByte == kUnset) {
    std::string emulator = s.dosbox.empty() ? "dosbox" : s.dosbox;
    // An absolute path is tested directly, while a bare name is searched for on PATH. front() is
    // valid because an empty setting was replaced by "dosbox".
    bool present = emulator.front() == '/' ? access(emulator.c_str(), X_OK) == 0 : OnPath(emulator);
    s.dosSupportByte = present ? 0 : 1;
  }
  // The caller's list is replaced, not extended, and becomes empty when nothing went wrong.
  if (problems) *problems = std::move(found);
  return s;
}

}  // namespace kernel
