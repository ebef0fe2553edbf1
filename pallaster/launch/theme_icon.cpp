#include "launch/theme_icon.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "kernel/kernel.h"
#include "launch/program_icon.h"

namespace pallaster {

namespace {

namespace fs = std::filesystem;

// The size the window system shows icons at; a larger image scales down better than a smaller up.
constexpr int kWantedSize = 32;
constexpr int kMaxInherits = 8;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::vector<std::string> SplitList(std::string_view text, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) end = text.size();
    std::string item(text.substr(start, end - start));
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.erase(0, 1);
    if (!item.empty()) out.push_back(std::move(item));
    start = end + 1;
  }
  return out;
}

// $XDG_DATA_HOME (or ~/.local/share), then $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
std::vector<fs::path> DataDirs() {
  std::vector<fs::path> dirs;
  const std::string home = Env("HOME");
  const std::string dataHome = Env("XDG_DATA_HOME");
  if (!dataHome.empty()) dirs.emplace_back(dataHome);
  else if (!home.empty()) dirs.push_back(fs::path(home) / ".local/share");
  std::string rest = Env("XDG_DATA_DIRS");
  if (rest.empty()) rest = "/usr/local/share:/usr/share";
  for (const std::string& d : SplitList(rest, ':')) dirs.emplace_back(d);
  return dirs;
}

// The key/value lines of one [group] of an ini-style text; localised keys ("Name[de]") are left out.
std::unordered_map<std::string, std::string> ReadGroup(std::istream& in, std::string_view group) {
  std::unordered_map<std::string, std::string> keys;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (inside) break;
      inside = line == "[" + std::string(group) + "]";
      continue;
    }
    if (!inside) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (key.find('[') != std::string::npos) continue;
    size_t v = eq + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    keys.emplace(std::move(key), line.substr(v));
  }
  return keys;
}

// Every [group] of a file with its keys.
std::unordered_map<std::string, std::unordered_map<std::string, std::string>> ReadGroups(const fs::path& file) {
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> groups;
  std::ifstream in(file);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      current = close == std::string::npos ? "" : line.substr(1, close - 1);
      continue;
    }
    const size_t eq = line.find('=');
    if (current.empty() || eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    size_t v = eq + 1;
    while (v < line.size() && line[v] == ' ') ++v;
    groups[current].emplace(std::move(key), line.substr(v));
  }
  return groups;
}

// The first word of an Exec value, unquoted; "env" and its assignments are stepped over.
std::string ExecProgram(std::string_view exec) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (size_t i = 0; i < exec.size() && words.size() < 16; ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) word += exec[++i];
      else if (c == '"') quoted = false;
      else word += c;
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ' ' || c == '\t') {
      if (any) words.push_back(std::move(word));
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(std::move(word));
  size_t i = 0;
  if (i < words.size() && fs::path(words[i]).filename() == "env") {
    ++i;
    while (i < words.size() && (words[i].find('=') != std::string::npos || words[i].starts_with("-"))) ++i;
  }
  return i < words.size() ? words[i] : "";
}

// The theme the user chose, from the toolkit settings that desktops write; empty when none.
std::string ConfiguredTheme() {
  std::vector<fs::path> files;
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() && !Env("HOME").empty()) config = Env("HOME") + "/.config";
  if (!config.empty()) {
    files.push_back(fs::path(config) / "gtk-3.0/settings.ini");
    files.push_back(fs::path(config) / "gtk-4.0/settings.ini");
  }
  files.emplace_back("/etc/gtk-3.0/settings.ini");
  for (const fs::path& f : files) {
    std::ifstream in(f);
    if (!in) continue;
    auto keys = ReadGroup(in, "Settings");
    if (auto it = keys.find("gtk-icon-theme-name"); it != keys.end() && !it->second.empty()) {
      std::string name = it->second;
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      return name;
    }
  }
  return "";
}

struct Candidate {
  int rank = 0;   // lower is better: the theme's place, then the context
  int score = 0;  // lower is better: how far the size is from the wanted one
  std::string path;
};

// A folder's image size as its score: the wanted size, then larger ones, then smaller.
int SizeScore(int size) { return size >= kWantedSize ? size - kWantedSize : 1000 + (kWantedSize - size); }

int LeadingNumber(std::string_view s) {
  int n = 0;
  size_t i = 0;
  for (; i < s.size() && i < 5 && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + (s[i] - '0');
  return i ? n : -1;
}

class ThemeIndex {
 public:
  ThemeIndex() {
    bases_ = DataDirs();
    iconBases_.clear();
    if (!Env("HOME").empty()) iconBases_.push_back(fs::path(Env("HOME")) / ".icons");
    for (const fs::path& d : bases_) iconBases_.push_back(d / "icons");

    std::vector<std::string> themes;
    std::set<std::string> seen;
    std::vector<std::string> pending;
    if (std::string t = ConfiguredTheme(); !t.empty()) pending.push_back(t);
    while (!pending.empty() && themes.size() < kMaxInherits) {
      std::string t = pending.front();
      pending.erase(pending.begin());
      if (t == "hicolor" || !seen.insert(t).second) continue;
      themes.push_back(t);
      for (const fs::path& b : iconBases_) {
        auto groups = ReadGroups(b / t / "index.theme");
        if (auto g = groups.find("Icon Theme"); g != groups.end())
          if (auto in = g->second.find("Inherits"); in != g->second.end())
            for (const std::string& parent : SplitList(in->second, ',')) pending.push_back(parent);
      }
    }
    themes.push_back("hicolor");
    for (size_t i = 0; i < themes.size(); ++i) AddTheme(themes[i], static_cast<int>(i) * 2);
    const int pixmapRank = static_cast<int>(themes.size()) * 2;
    for (const fs::path& d : bases_) AddFolder(d / "pixmaps", pixmapRank, SizeScore(kWantedSize));

    for (const fs::path& d : bases_) AddEntries(d / "applications");
  }

  // The icon file an Icon value names: a PNG path as it stands, else the theme's file for the name.
  std::string Resolve(const std::string& icon) const {
    if (icon.empty()) return "";
    if (icon[0] == '/') {
      std::error_code ec;
      return fs::path(icon).extension() == ".png" && fs::is_regular_file(icon, ec) ? icon : "";
    }
    std::string name = icon;
    for (const char* ext : {".png", ".svg", ".xpm"})
      if (name.size() > 4 && name.ends_with(ext)) name.resize(name.size() - 4);
    auto it = icons_.find(name);
    return it == icons_.end() ? "" : it->second.path;
  }

  std::string ForExecutable(const fs::path& hostPath) const {
    if (auto it = byPath_.find(hostPath.string()); it != byPath_.end())
      if (std::string f = Resolve(it->second); !f.empty()) return f;
    const std::string name = hostPath.filename().string();
    if (auto it = byName_.find(name); it != byName_.end())
      if (std::string f = Resolve(it->second); !f.empty()) return f;
    if (std::string f = Resolve(name); !f.empty()) return f;
    // "tool.sh" or "tool.py": the icon may be named for the tool alone.
    const std::string stem = hostPath.stem().string();
    return stem != name ? Resolve(stem) : "";
  }

 private:
  void Offer(const std::string& name, Candidate c) {
    auto [it, added] = icons_.try_emplace(name, c);
    if (!added && (c.rank < it->second.rank || (c.rank == it->second.rank && c.score < it->second.score)))
      it->second = std::move(c);
  }

  void AddFolder(const fs::path& folder, int rank, int score) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (p.extension() != ".png") continue;
      Offer(p.stem().string(), {rank, score, p.string()});
    }
  }

  void AddTheme(const std::string& theme, int rank) {
    for (const fs::path& base : iconBases_) {
      const fs::path root = base / theme;
      std::error_code ec;
      if (!fs::is_directory(root, ec)) continue;
      auto groups = ReadGroups(root / "index.theme");
      auto header = groups.find("Icon Theme");
      if (header != groups.end()) {
        std::string dirs;
        for (const char* key : {"Directories", "ScaledDirectories"})
          if (auto d = header->second.find(key); d != header->second.end()) dirs += d->second + ",";
        for (const std::string& dir : SplitList(dirs, ',')) {
          auto g = groups.find(dir);
          if (g == groups.end()) continue;
          auto& keys = g->second;
          if (auto s = keys.find("Scale"); s != keys.end() && s->second != "1") continue;
          auto size = keys.find("Size");
          if (size == keys.end()) continue;
          const int n = LeadingNumber(size->second);
          if (n <= 0) continue;
          auto context = keys.find("Context");
          const bool apps = context != keys.end() && context->second == "Applications";
          AddFolder(root / dir, rank + (apps ? 0 : 1), SizeScore(n));
        }
      } else {
        // Without an index the folders are named by size: "32x32/apps".
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
          const int n = LeadingNumber(it->path().filename().string());
          if (n <= 0) continue;
          std::error_code ec2;
          for (fs::directory_iterator sub(it->path(), ec2), e2; !ec2 && sub != e2; sub.increment(ec2))
            AddFolder(sub->path(), rank + (sub->path().filename() == "apps" ? 0 : 1), SizeScore(n));
        }
      }
    }
  }

  // Desktop entries by the executable they run; an entry ID found first hides later ones.
  void AddEntries(const fs::path& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& p = it->path();
      if (p.extension() != ".desktop") continue;
      const std::string id = fs::relative(p, folder, ec).string();
      if (ec || !ids_.insert(id).second) {
        ec.clear();
        continue;
      }
      std::ifstream in(p);
      auto keys = ReadGroup(in, "Desktop Entry");
      auto type = keys.find("Type");
      auto icon = keys.find("Icon");
      auto exec = keys.find("Exec");
      if (type == keys.end() || type->second != "Application" || icon == keys.end() || exec == keys.end()) continue;
      if (auto h = keys.find("Hidden"); h != keys.end() && h->second == "true") continue;
      const std::string program = ExecProgram(exec->second);
      // A launcher that runs something else says nothing about the program it names.
      static const std::set<std::string> kLaunchers = {"sh", "bash", "dash", "flatpak", "snap", "xdg-open"};
      if (program.empty() || kLaunchers.count(fs::path(program).filename().string())) continue;
      if (program[0] == '/') byPath_.try_emplace(program, icon->second);
      byName_.try_emplace(fs::path(program).filename().string(), icon->second);
    }
  }

  std::vector<fs::path> bases_, iconBases_;
  std::unordered_map<std::string, Candidate> icons_;
  std::unordered_map<std::string, std::string> byPath_, byName_;
  std::set<std::string> ids_;
};

std::unique_ptr<ThemeIndex>& Index() {
  static std::unique_ptr<ThemeIndex> index;
  return index;
}

}  // namespace

std::string ThemeIconFile(const fs::path& hostPath) {
  if (!Index()) Index() = std::make_unique<ThemeIndex>();
  return Index()->ForExecutable(hostPath);
}

gpi::IconPtr IconFromTheme(std::string_view executable, std::span<uint8_t> scratch) {
  fs::path host;
  if (executable.empty() || !kernel::Ok(kernel::ResolvePath(executable, host))) return nullptr;
  const std::string file = ThemeIconFile(host);
  return file.empty() ? nullptr : IconFromFile(file, scratch);
}

void ForgetThemeIndex() { Index().reset(); }

}  // namespace pallaster
