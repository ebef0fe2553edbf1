/*
 * Turns desktop entry files into program definitions, each with the group it belongs to.
 * ScanDesktopEntries drives the rest: for each file it parses the keys, splits the Exec line into
 * program and parameters, looks up the program and the icon, and picks a group from the
 * categories. A file that fails a step is listed as skipped with the reason, and the scan goes on.
 * Directory order matters throughout, as the first match wins.
 */
#include "desktop_entries.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace programs_tool {

namespace fs = std::filesystem;

namespace {

// Counting '\r' as blank lets files with CRLF line ends parse like others. An all-blank text gives
// an empty string.
std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// The string-level escapes of desktop-entry values.
std::string Unescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    char c = v[++i];
    switch (c) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      // Keeps both characters, so \" reaches SplitExec intact and is undone there, inside quotes.
      default: out += '\\'; out += c; break;  // left for the Exec quoting rules
    }
  }
  return out;
}

// Only the exact word counts: "True" and "1" are false.
bool IsTrue(const std::string& v) { return v == "true"; }

std::string Quote(const std::string& word) {
  // An empty word needs quotes too, or it would vanish when the parameters are split again.
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  // Parameters are split the session starter's way: inside quotes two double quotes stand for one,
  // and a backslash is an ordinary character.
  std::string out = "\"";
  // Example: say "hi" becomes "say ""hi""".
  for (char c : word) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::optional<std::string> FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    fs::path candidate = fs::path(dir) / name;
    // A directory can pass the X_OK test as well, hence the check for a regular file.
    if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate.string();
  }
  return std::nullopt;
}

}  // namespace

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text, std::string* error) {
  DesktopEntry e;
  bool inEntry = false, seen = false;
  std::map<std::string, std::string> keys;
  size_t start = 0;
  // The last line may lack a newline: end is then the size of the text and start moves one past
  // it, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // Any other group header turns reading off, so a Name or Exec in a later group does not mix
      // with the entry's own.
      inEntry = line == "[Desktop Entry]";
      seen |= inEntry;
      continue;
    }
    if (!inEntry) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    if (key.find('[') != std::string::npos) continue;  // a localised value
    // emplace keeps the first value of a repeated key. Trimming comes before unescaping, so a
    // blank written as \s at either end survives.
    keys.emplace(key, Unescape(Trim(line.substr(eq + 1))));
  }
  if (!seen) {
    if (error) *error = "no [Desktop Entry] group";
    return std::nullopt;
  }
  // A missing key reads as empty, so the caller cannot tell it from one without a value.
  auto get = [&](const char* k) { return keys.contains(k) ? keys[k] : std::string(); };
  e.type = get("Type");
  e.name = get("Name");
  e.exec = get("Exec");
  e.path = get("Path");
  e.icon = get("Icon");
  e.categories = get("Categories");
  e.terminal = IsTrue(get("Terminal"));
  e.noDisplay = IsTrue(get("NoDisplay"));
  e.hidden = IsTrue(get("Hidden"));
  return e;
}

// Works in two passes: it cuts the text into words, then replaces the field codes, and finally
// joins all but the first word again with Quote. For example, app --open %U "my dir" gives the
// executable app and the parameters --open % "my dir".
std::optional<SplitCommand> SplitExec(std::string_view exec, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<SplitCommand> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Words by the quoting rules: double quotes group, and inside them a backslash escapes
  // '"', '`', '$' and '\'.
  std::vector<std::string> words;
  // Runs parallel to words: a word with a quoted part follows other rules in the second pass, and
  // an empty quoted word is kept.
  std::vector<bool> quoted;
  size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i == exec.size()) break;
    std::string word;
    bool wasQuoted = false;
    while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
      if (exec[i] == '"') {
        wasQuoted = true;
        ++i;
        while (i < exec.size() && exec[i] != '"') {
          // Steps over the backslash so that the next line adds the escaped character, which also
          // keeps \" from ending the quotes. Before other characters the backslash stays.
          if (exec[i] == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) ++i;
          word += exec[i++];
        }
        if (i == exec.size()) return fail("unterminated quote in Exec");
        ++i;
      } else {
        word += exec[i++];
      }
    }
    words.push_back(std::move(word));
    quoted.push_back(wasQuoted);
  }
  // Field codes.
  std::vector<std::string> out;
  for (size_t w = 0; w < words.size(); ++w) {
    const std::string& word = words[w];
    if (quoted[w]) {
      if (word.find('%') != std::string::npos) return fail("a percent sign inside quotes cannot be stored");
      out.push_back(word);
      continue;
    }
    std::string result;
    bool dropWord = false;
    for (size_t k = 0; k < word.size(); ++k) {
      if (word[k] != '%') {
        result += word[k];
        continue;
      }
      if (k + 1 == word.size()) return fail("a lone percent sign in Exec");
      char code = word[++k];
      switch (code) {
        case 'f': case 'F': case 'u': case 'U':
          // All four file codes become a plain '%', the stored file marker: --file=%f turns into
          // --file=%.
          result += '%';
          break;
        case 'i': case 'c': case 'k': case 'd': case 'D': case 'n': case 'N': case 'v': case 'm':
          // A code standing alone takes its word with it; inside a longer word only the code goes,
          // so --name=%c becomes --name=.
          if (word.size() == 2) dropWord = true;
          break;
        case '%':
          return fail("a literal percent sign (%%) would become a file marker");
        default:
          return fail(std::string("unknown field code %") + code);
      }
    }
    // The second test drops words made only of removed codes, such as %i%c, which are too long for
    // dropWord to be set.
    if (!dropWord && !(result.empty() && !word.empty())) out.push_back(result);
  }
  if (out.empty() || out[0].empty()) return fail("empty command in Exec");
  SplitCommand cmd;
  cmd.executable = out[0];
  // Any '%' still here came from a file code, as the other percent signs were refused or removed
  // above.
  if (cmd.executable.find('%') != std::string::npos) return fail("a field code in place of the program");
  for (size_t w = 1; w < out.size(); ++w) {
    if (!cmd.parameters.empty()) cmd.parameters += ' ';
    cmd.parameters += out[w] == "%" ? out[w] : Quote(out[w]);
  }
  return cmd;
}

// The first known category in the entry's own order decides, not the order of the table:
// "Qt;Network;Office;" gives "Internet". Unknown names are passed over.
std::string GroupForCategories(std::string_view categories) {
  static const std::map<std::string, std::string, std::less<>> kMain = {
      {"AudioVideo", "Sound & Video"}, {"Audio", "Sound & Video"},  {"Video", "Sound & Video"},
      {"Development", "Programming"},  {"Education", "Education"},  {"Game", "Games"},
      {"Graphics", "Graphics"},        {"Network", "Internet"},     {"Office", "Office"},
      {"Science", "Science"},          {"Settings", "Settings"},    {"System", "System Tools"},
      {"Utility", "Accessories"},
  };
  size_t start = 0;
  while (start < categories.size()) {
    size_t end = categories.find(';', start);
    if (end == std::string_view::npos) end = categories.size();
    auto it = kMain.find(categories.substr(start, end - start));
    if (it != kMain.end()) return it->second;
    start = end + 1;
  }
  return "Other";
}

// The user's directory comes first, so its files win over the system's in searches that go in
// order. A variable that is set but empty counts as unset.
std::vector<fs::path> DataDirs() {
  std::vector<fs::path> dirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && *home) {
    dirs.emplace_back(home);
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dirs.push_back(fs::path(h) / ".local" / "share");
  }
  const char* data = std::getenv("XDG_DATA_DIRS");
  std::stringstream list(data && *data ? data : "/usr/local/share:/usr/share");
  std::string dir;
  while (std::getline(list, dir, ':')) {
    if (!dir.empty()) dirs.emplace_back(dir);
  }
  return dirs;
}

// An absolute path is taken as it is or not at all, and a relative one with a slash is refused.
// For a bare name the directory weighs most, then the size, then the extension: a 48x48 .svg is
// chosen before a 32x32 .png.
std::optional<std::string> ResolveIcon(std::string_view icon, const std::vector<fs::path>& dataDirs) {
  if (icon.empty()) return std::nullopt;
  fs::path given(icon);
  std::error_code ec;
  if (given.is_absolute()) {
    if (fs::is_regular_file(given, ec)) return given.string();
    return std::nullopt;
  }
  if (icon.find('/') != std::string_view::npos) return std::nullopt;
  static constexpr const char* kSizes[] = {"48x48", "32x32", "64x64", "128x128", "256x256",
                                           "24x24", "22x22", "16x16", "scalable"};
  static constexpr const char* kExtensions[] = {".png", ".xpm", ".svg"};
  std::string name(icon);
  for (const auto& base : dataDirs) {
    for (const char* size : kSizes) {
      for (const char* ext : kExtensions) {
        fs::path p = base / "icons" / "hicolor" / size / "apps" / (name + ext);
        if (fs::is_regular_file(p, ec)) return p.string();
      }
    }
  }
  std::vector<fs::path> pixmaps;
  for (const auto& base : dataDirs) pixmaps.push_back(base / "pixmaps");
  pixmaps.emplace_back("/usr/share/pixmaps");
  for (const auto& dir : pixmaps) {
    // Tried without an extension first, since the given name may already carry one.
    if (fs::is_regular_file(dir / name, ec)) return (dir / name).string();
    for (const char* ext : kExtensions) {
      if (fs::is_regular_file(dir / (name + ext), ec)) return (dir / (name + ext)).string();
    }
  }
  return std::nullopt;
}

DesktopScan ScanDesktopEntries(const std::vector<fs::path>& applicationDirs, const std::vector<fs::path>& dataDirs) {
  DesktopScan scan;
  // Shared by all directories, and filled before a file is read: an entry that is itself skipped,
  // say as hidden, still masks a later one with the same ID.
  std::set<std::string> seenIds;
  for (const auto& dir : applicationDirs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    std::vector<fs::path> files;
    // With ec an error does not throw but ends the walk of this directory; the files found so far
    // are still used.
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".desktop") files.push_back(it->path());
    }
    // The iterator gives no fixed order. Sorting makes the result repeatable, including which file
    // wins when two in one directory share an ID.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      // The desktop file ID: the path below the directory with '/' turned into '-'.
      std::string id = fs::relative(file, dir, ec).string();
      // For example, kde/foo.desktop has the ID kde-foo.desktop.
      std::replace(id.begin(), id.end(), '/', '-');
      if (!seenIds.insert(id).second) continue;
      auto skip = [&](const std::string& why) { scan.skipped.push_back(file.string() + ": " + why); };
      std::ifstream in(file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::string error;
      auto entry = ParseDesktopEntry(text.str(), &error);
      if (!entry) {
        skip(error);
        continue;
      }
      if (entry->type != "Application") {
        skip("not an application");
        continue;
      }
      if (entry->hidden || entry->noDisplay) {
        skip("not shown in menus");
        continue;
      }
      if (entry->name.empty() || entry->exec.empty()) {
        skip("no Name or no Exec");
        continue;
      }
      if (!programs::ValidTitle(entry->name)) {
        skip("the name is longer than 60 bytes");
        continue;
      }
      auto cmd = SplitExec(entry->exec, &error);
      if (!cmd) {
        skip(error);
        continue;
      }
      programs::ProgramDefinition def;
      def.type = entry->terminal ? programs::kTypeWindowedText : programs::kTypeVantry;
      def.title = entry->name;
      // Only a bare name is looked up in PATH; if it is not found there, the name itself is
      // stored.
      if (cmd->executable.find('/') == std::string::npos) {
        def.executable = FindInPath(cmd->executable).value_or(cmd->executable);
      } else {
        def.executable = cmd->executable;
      }
      if (!cmd->parameters.empty()) def.parameters = cmd->parameters;
      if (!entry->path.empty()) def.directory = entry->path;
      // A missing icon is no reason to skip the program; the field just stays unset.
      if (auto icon = ResolveIcon(entry->icon, dataDirs)) def.icon = *icon;
      // Comes last because it judges the finished definition, which is moved into the result only
      // once it has passed.
      if (auto e = programs::CheckProgram(def); e != programs::Error::None) {
        skip(std::string(programs::ErrorText(e)));
        continue;
      }
      scan.programs.push_back({GroupForCategories(entry->categories), std::move(def), file.string()});
    }
  }
  return scan;
}

}  // namespace programs_tool
