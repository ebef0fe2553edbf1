/*
 * Turns the applications of a desktop scan into program definitions, each paired with its file's
 * id, its action and the group it goes to. Each application passes through the command conversion,
 * the lookups of program and icon, and the list's own check. One that fails at any of these adds a
 * line with its reason to the skipped list, and the scan's other applications go on. With a main
 * group named, a last pass moves the picked programs to the front.
 */
#include "programs/desktop.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>

namespace programs {

namespace {

// Icons are stored as files the run time reads, found for the window system's icon size.
constexpr int kStoredIconSize = 32;

}  // namespace

std::string GroupForCategories(const std::vector<std::string>& categories) {
  static const std::map<std::string, std::string, std::less<>> kMain = {
      {"AudioVideo", "Sound & Video"}, {"Audio", "Sound & Video"},  {"Video", "Sound & Video"},
      {"Development", "Programming"},  {"Education", "Education"},  {"Game", "Games"},
      {"Graphics", "Graphics"},        {"Network", "Internet"},     {"Office", "Office"},
      {"Science", "Science"},          {"Settings", "Settings"},    {"System", "System Tools"},
      {"Utility", "Accessories"},
  };
  // The order of the application's own list decides, not the table's: {"GNOME", "Utility",
  // "System"} gives "Accessories", since GNOME is not in the table and Utility comes before
  // System.
  for (const std::string& c : categories)
    if (auto it = kMain.find(c); it != kMain.end()) return it->second;
  return "Other";
}

namespace {

// An empty word is quoted too, since a bare one would vanish between the blanks around it. The
// word say "hi" becomes "say ""hi""".
std::string Quote(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string out = "\"";
  for (char c : word) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::optional<StoredCommand> StoreCommand(const xdg::Command& command, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<StoredCommand> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (command.argv.empty() || command.argv[0].empty()) return fail("no program in Exec");
  StoredCommand out;
  out.executable = command.argv[0];
  for (size_t w = 1; w < command.argv.size(); ++w) {
    const std::string& word = command.argv[w];
    // Checked before the file marker is added below, so the only percent sign that can reach the
    // parameters is that marker.
    if (word.find('%') != std::string::npos)
      return fail("a percent sign in an argument, which the parameters would take for the file marker");
    if (word.find('[') != std::string::npos)
      return fail("a \"[\" in an argument, which the parameters would take for a prompt");
    std::string stored;
    if (static_cast<int>(w) == command.filesWord) {
      if (command.filesAt != word.size()) return fail("text after the file field code in its argument");
      // Quote serves as the test here: a word it returns unchanged has no blanks or quotes and can
      // take the marker at its end. So "--open=" becomes "--open=%". The empty word comes back as
      // a pair of quotes, so it has to be handled first and becomes a plain "%".
      stored = Quote(word);
      if (word.empty()) stored = "%";
      else if (stored != word) return fail("a file field code in an argument with blanks or quotes");
      else stored += '%';
    } else {
      stored = Quote(word);
    }
    if (!out.parameters.empty()) out.parameters += ' ';
    // A question mark first would ask for the parameters at each start; two stand for one.
    else if (stored[0] == '?') out.parameters += '?';
    out.parameters += stored;
  }
  return out;
}

namespace {

std::optional<ProgramDefinition> Definition(const xdg::Application& app,
                                            std::unordered_map<std::string, std::string>& located, std::string* error) {
  auto command = StoreCommand(app.command, error);
  if (!command) return std::nullopt;
  ProgramDefinition def;
  def.type = app.terminal ? kTypeWindowedText : kTypeVantry;
  def.title = app.name;
  // The map is keyed by the name as the command gives it. A name not found is stored as itself, so
  // a failed search is not repeated either.
  auto [at, fresh] = located.try_emplace(command->executable);
  if (fresh) at->second = xdg::FindProgram(command->executable).value_or(command->executable);
  def.executable = at->second;
  if (!command->parameters.empty()) def.parameters = command->parameters;
  if (!app.path.empty()) def.directory = app.path;
  // A missing icon does not fail the conversion; the definition just has none.
  if (std::string icon = xdg::FindIcon(app.icon, kStoredIconSize, 1, xdg::kIconExtensions); !icon.empty())
    def.icon = icon;
  if (Error e = CheckProgram(def); e != Error::None) {
    if (error) *error = std::string(e == Error::InvalidTitle ? "the name is longer than 60 bytes" : ErrorText(e));
    return std::nullopt;
  }
  return def;
}

}  // namespace

std::optional<ProgramDefinition> DefinitionFor(const xdg::Application& app, std::string* error) {
  std::unordered_map<std::string, std::string> located;
  return Definition(app, located, error);
}

DesktopPrograms FindDesktopPrograms(const std::vector<std::filesystem::path>& folders, const std::string& mainGroup) {
  DesktopPrograms out;
  xdg::ApplicationScan scan = xdg::ScanApplications(folders.empty() ? xdg::ApplicationDirs() : folders, {});
  out.skipped = std::move(scan.skipped);
  // Many entries run the same program: look each name up along PATH once.
  std::unordered_map<std::string, std::string> located;
  // What the main group holds, where found: the desktop's registered categories for them.
  static constexpr const char* kMainKinds[] = {"TerminalEmulator", "FileManager", "TextEditor"};
  size_t mainPicks[std::size(kMainKinds)] = {};
  out.programs.reserve(scan.applications.size());
  for (const xdg::Application& app : scan.applications) {
    std::string why;
    auto def = Definition(app, located, &why);
    if (!def) {
      out.skipped.push_back(app.file.string() + (app.action.empty() ? "" : " (" + app.action + ")") + ": " + why);
      continue;
    }
    out.programs.push_back({app.id, app.action, GroupForCategories(app.categories), std::move(*def)});
    // Only an application's main entry can be picked; its extra actions stay in their category's
    // group.
    if (mainGroup.empty() || !app.action.empty()) continue;
    for (size_t k = 0; k < std::size(kMainKinds); ++k) {
      // The first application found keeps a kind. The break below lets an application fill one
      // kind at most, the first still free in the order of kMainKinds.
      if (mainPicks[k] || std::find(app.categories.begin(), app.categories.end(), kMainKinds[k]) == app.categories.end())
        continue;
      mainPicks[k] = out.programs.size();  // one past it, so that 0 means none
      out.programs.back().group = mainGroup;
      break;
    }
  }
  if (!mainGroup.empty()) {
    // The main group's programs first, so that it is the first group made.
    std::vector<ProgramListService::Sourced> ordered;
    ordered.reserve(out.programs.size());
    std::vector<bool> picked(out.programs.size());
    // Picks come out in the order of kMainKinds, not of the scan: with mainPicks {5, 0, 2}, the
    // entries at 4 and 1 go first, then the rest in scan order. The picked marks keep the second
    // loop from adding the moved-from entries again.
    for (size_t pick : mainPicks)
      if (pick) {
        picked[pick - 1] = true;
        ordered.push_back(std::move(out.programs[pick - 1]));
      }
    for (size_t i = 0; i < out.programs.size(); ++i)
      if (!picked[i]) ordered.push_back(std::move(out.programs[i]));
    out.programs = std::move(ordered);
  }
  return out;
}

}  // namespace programs
