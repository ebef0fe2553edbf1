// Icon names looked up as the freedesktop Icon Theme Specification says: the user's theme, the
// themes it inherits from, then Adwaita (Debian's default theme) and hicolor, each theme's best
// directory for the size, then the unthemed pixmaps folders.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "key_file.h"
#include "xdg/xdg.h"

namespace xdg {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultTheme = "Adwaita";
constexpr const char* kFallbackTheme = "hicolor";
constexpr size_t kMaxThemes = 16;
// How often the themes' time stamps are looked at again: often enough to notice an installed
// package, rarely enough that a refresh of many icons costs no stat calls.
constexpr auto kStampCheckEvery = std::chrono::seconds(2);

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int Number(std::optional<std::string_view> v, int otherwise) {
  if (!v || v->empty() || v->size() > 6) return otherwise;
  int n = 0;
  for (char c : *v) {
    if (c < '0' || c > '9') return otherwise;
    n = n * 10 + (c - '0');
  }
  return n;
}

int64_t Stamp(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string GtkSettingsTheme() {
  std::vector<fs::path> files;
  if (fs::path config = ConfigHome(); !config.empty()) {
    files.push_back(config / "gtk-4.0/settings.ini");
    files.push_back(config / "gtk-3.0/settings.ini");
  }
  files.emplace_back("/etc/gtk-4.0/settings.ini");
  files.emplace_back("/etc/gtk-3.0/settings.ini");
  for (const fs::path& f : files) {
    std::error_code ec;
    if (!fs::is_regular_file(f, ec)) continue;
    std::string text;
    {
      FILE* in = std::fopen(f.c_str(), "rb");
      if (!in) continue;
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, in)) > 0 && text.size() < 65536) text.append(buf, n);
      std::fclose(in);
    }
    auto file = detail::ParseKeyFile(text, nullptr);
    if (!file) continue;
    if (const detail::KeyGroup* g = file->Find("Settings")) {
      std::string name = g->String("gtk-icon-theme-name");
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      if (!name.empty()) return name;
    }
  }
  return "";
}

struct ThemeDir {
  enum Kind { Fixed, Scalable, Threshold } kind = Threshold;
  int size = 0, scale = 1, minSize = 0, maxSize = 0, threshold = 2;

  bool Matches(int want, int wantScale) const {
    if (scale != wantScale) return false;
    switch (kind) {
      case Fixed: return size == want;
      case Scalable: return minSize <= want && want <= maxSize;
      case Threshold: return size - threshold <= want && want <= size + threshold;
    }
    return false;
  }
  int Distance(int want, int wantScale) const {
    const int target = want * wantScale;
    switch (kind) {
      case Fixed: return std::abs(size * scale - target);
      case Scalable:
        if (target < minSize * scale) return minSize * scale - target;
        if (target > maxSize * scale) return target - maxSize * scale;
        return 0;
      case Threshold:
        if (target < (size - threshold) * scale) return (size - threshold) * scale - target;
        if (target > (size + threshold) * scale) return target - (size + threshold) * scale;
        return 0;
    }
    return INT_MAX;
  }
};

// One file of a theme: the folder it lies in and its extension; its path is made again when it is
// the answer, so that listing thousands of files copies no paths.
struct Found {
  uint32_t folder;  // index into Theme::folders
  uint8_t ext;      // index into kIconExtensions
};

struct Folder {
  int dir;           // index into Theme::dirs
  int root;          // which base folder holds it, in their order
  std::string path;  // a base's theme folder and the directory's name
};

// A file of a pixmaps folder, where there are few: kept with its path.
struct Pixmap {
  int root;  // which pixmaps folder holds it, in their order
  uint8_t ext;
  std::string path;
};

// Where an extension (of kIconExtensions) stands among `extensions`; -1 when not among them.
int Rank(uint8_t ext, const std::vector<std::string>& extensions) {
  const auto at = std::find(extensions.begin(), extensions.end(), kIconExtensions[ext]);
  return at == extensions.end() ? -1 : static_cast<int>(at - extensions.begin());
}

struct Theme {
  std::string name;
  std::vector<std::string> inherits;
  std::vector<ThemeDir> dirs;
  std::vector<Folder> folders;
  std::unordered_map<std::string, std::vector<Found>> icons;  // by name without extension
  std::vector<std::pair<fs::path, int64_t>> roots;             // folders read, with their stamps
};

// Calls take(stem, path) for each icon file of a folder. Read with readdir: the index lists
// thousands of files, and std::filesystem's path objects cost more than the listing itself.
template <typename Take>
void ListIcons(const std::string& folder, Take take) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::string path = folder + "/";
  const size_t base = path.size();
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.size() <= 4) continue;
    const auto listed = std::find_if(kIconExtensions.begin(), kIconExtensions.end(),
                                     [&](const std::string& ext) { return name.ends_with(ext); });
    if (listed == kIconExtensions.end() || name.size() <= listed->size()) continue;
    path.resize(base);
    path.append(name);
    take(name.substr(0, name.size() - listed->size()), path, static_cast<uint8_t>(listed - kIconExtensions.begin()));
  }
  ::closedir(d);
}


class IconIndex {
 public:
  explicit IconIndex(std::string theme) {
    bases_.clear();
    if (std::string home = Env("HOME"); !home.empty()) bases_.push_back(fs::path(home) / ".icons");
    for (const fs::path& d : DataDirs()) bases_.push_back(d / "icons");
    std::vector<std::string> pending = {std::move(theme), kDefaultTheme};
    std::unordered_set<std::string> seen;
    // Breadth first, as the themes' Inherits lists are read; hicolor always comes last.
    for (size_t i = 0; i < pending.size() && themes_.size() < kMaxThemes; ++i) {
      const std::string name = pending[i];
      if (name.empty() || name == kFallbackTheme || !seen.insert(name).second) continue;
      if (Theme t = Load(name); !t.roots.empty()) {
        for (const std::string& p : t.inherits) pending.push_back(p);
        themes_.push_back(std::move(t));
      }
    }
    themes_.push_back(Load(kFallbackTheme));
    for (const fs::path& d : DataDirs()) pixmapRoots_.push_back(d / "pixmaps");
    pixmapRoots_.emplace_back("/usr/share/pixmaps");
    for (size_t i = 0; i < pixmapRoots_.size(); ++i) {
      pixmapStamps_.push_back(Stamp(pixmapRoots_[i]));
      ListIcons(pixmapRoots_[i].string(), [&](std::string_view stem, const std::string& path, uint8_t ext) {
        pixmaps_[std::string(stem)].push_back({static_cast<int>(i), ext, path});
      });
    }
    checked_ = std::chrono::steady_clock::now();
  }

  bool Stale() {
    const auto now = std::chrono::steady_clock::now();
    if (now - checked_ < kStampCheckEvery) return false;
    checked_ = now;
    for (const Theme& t : themes_)
      for (const auto& [root, stamp] : t.roots)
        if (Stamp(root) != stamp) return true;
    for (size_t i = 0; i < pixmapRoots_.size(); ++i)
      if (Stamp(pixmapRoots_[i]) != pixmapStamps_[i]) return true;
    return false;
  }

  std::string Find(const std::string& name, int size, int scale, const std::vector<std::string>& extensions) const {
    for (const Theme& t : themes_) {
      auto it = t.icons.find(name);
      if (it == t.icons.end()) continue;
      // A directory that matches the size, else the nearest (between two as far off the larger: a
      // reduced image looks better than an enlarged one); then the directories' order, the base
      // folders' order, the extensions' order.
      const Found* best = nullptr;
      std::tuple<bool, int, int, int, int, int> bestKey;
      for (const Found& f : it->second) {
        const int rank = Rank(f.ext, extensions);
        if (rank < 0) continue;
        const Folder& folder = t.folders[f.folder];
        const ThemeDir& d = t.dirs[static_cast<size_t>(folder.dir)];
        const bool matches = d.Matches(size, scale);
        const std::tuple<bool, int, int, int, int, int> key{!matches, matches ? 0 : d.Distance(size, scale),
                                                            matches ? 0 : -d.size * d.scale, folder.dir, folder.root, rank};
        if (!best || key < bestKey) {
          best = &f;
          bestKey = key;
        }
      }
      if (best) return t.folders[best->folder].path + "/" + name + kIconExtensions[best->ext];
    }
    if (auto it = pixmaps_.find(name); it != pixmaps_.end()) {
      const Pixmap* best = nullptr;
      std::pair<int, int> bestKey;
      for (const Pixmap& p : it->second) {
        const int rank = Rank(p.ext, extensions);
        if (rank >= 0 && (!best || std::pair(p.root, rank) < bestKey)) {
          best = &p;
          bestKey = {p.root, rank};
        }
      }
      if (best) return best->path;
    }
    return "";
  }

 private:
  Theme Load(const std::string& name) {
    Theme t;
    t.name = name;
    // The first base folder with an index.theme describes the theme; every base may hold icons.
    std::string text;  // what index points into
    std::optional<detail::KeyFile> index;
    for (const fs::path& base : bases_) {
      const fs::path root = base / name;
      const int64_t stamp = Stamp(root);
      if (stamp < 0) continue;
      t.roots.emplace_back(root, stamp);
      if (!index) {
        if (FILE* in = std::fopen((root / "index.theme").c_str(), "rb")) {
          char buf[16384];
          size_t n;
          while ((n = std::fread(buf, 1, sizeof buf, in)) > 0 && text.size() < (4u << 20)) text.append(buf, n);
          std::fclose(in);
          index = detail::ParseKeyFile(text, nullptr);
        }
      }
    }
    const detail::KeyGroup* header = index ? index->Find("Icon Theme") : nullptr;
    if (!header) {
      LoadUnindexed(t);
      return t;
    }
    t.inherits = detail::SplitList(header->String("Inherits"), ',');
    std::vector<std::string> dirNames = detail::SplitList(header->String("Directories"), ',');
    for (std::string& d : detail::SplitList(header->String("ScaledDirectories"), ',')) dirNames.push_back(std::move(d));
    // A theme names a hundred directories or more, each a group of its index: found by name in
    // one hash rather than by a walk of the groups for each.
    std::unordered_map<std::string_view, const detail::KeyGroup*> groups;
    groups.reserve(index->groups.size());
    for (const detail::KeyGroup& g : index->groups) groups.emplace(g.name, &g);
    std::unordered_set<std::string> listed;
    for (const std::string& dirName : dirNames) {
      if (!listed.insert(dirName).second) continue;
      const auto found = groups.find(dirName);
      const detail::KeyGroup* g = found == groups.end() ? nullptr : found->second;
      if (!g) continue;
      ThemeDir d;
      d.size = Number(g->Raw("Size"), 0);
      if (d.size <= 0) continue;
      d.scale = std::max(1, Number(g->Raw("Scale"), 1));
      const std::string type = g->String("Type");
      d.kind = type == "Fixed" ? ThemeDir::Fixed : type == "Scalable" ? ThemeDir::Scalable : ThemeDir::Threshold;
      d.minSize = Number(g->Raw("MinSize"), d.size);
      d.maxSize = Number(g->Raw("MaxSize"), d.size);
      d.threshold = Number(g->Raw("Threshold"), 2);
      AddDir(t, d, dirName);
    }
    return t;
  }

  static void AddDir(Theme& t, const ThemeDir& d, const std::string& dirName) {
    const int at = static_cast<int>(t.dirs.size());
    t.dirs.push_back(d);
    std::string key;
    for (size_t r = 0; r < t.roots.size(); ++r) {
      const auto folder = static_cast<uint32_t>(t.folders.size());
      t.folders.push_back({at, static_cast<int>(r), (t.roots[r].first / dirName).string()});
      ListIcons(t.folders.back().path, [&](std::string_view stem, const std::string&, uint8_t ext) {
        key.assign(stem);
        t.icons[key].push_back({folder, ext});
      });
    }
  }

  // A theme folder without its index.theme (hicolor where its package is missing, say): the
  // folders named by size ("48x48/apps", "scalable/apps") are taken for what their names say.
  static void LoadUnindexed(Theme& t) {
    std::set<std::string> dirNames;
    for (const auto& [root, stamp] : t.roots) {
      std::error_code ec;
      for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string size = it->path().filename().string();
        std::error_code ec2;
        for (fs::directory_iterator sub(it->path(), ec2), e2; !ec2 && sub != e2; sub.increment(ec2))
          if (sub->is_directory(ec2)) dirNames.insert(size + "/" + sub->path().filename().string());
      }
    }
    for (const std::string& dirName : dirNames) {
      ThemeDir d;
      const std::string size = dirName.substr(0, dirName.find('/'));
      if (size == "scalable") {
        d.kind = ThemeDir::Scalable;
        d.size = 48;
        d.minSize = 1;
        d.maxSize = 512;
      } else {
        d.size = Number(std::string_view(size).substr(0, size.find('x')), 0);
        if (d.size <= 0) continue;
      }
      AddDir(t, d, dirName);
    }
  }

  std::vector<fs::path> bases_;
  std::vector<Theme> themes_;
  std::vector<fs::path> pixmapRoots_;
  std::vector<int64_t> pixmapStamps_;
  std::unordered_map<std::string, std::vector<Pixmap>> pixmaps_;
  std::chrono::steady_clock::time_point checked_;
};

struct Shared {
  std::mutex mu;
  std::string xsettingsTheme;
  std::unique_ptr<IconIndex> index;
};

Shared& State() {
  static Shared s;
  return s;
}

std::string ThemeNameLocked(Shared& s) {
  if (!s.xsettingsTheme.empty()) return s.xsettingsTheme;
  if (std::string t = GtkSettingsTheme(); !t.empty()) return t;
  return kDefaultTheme;
}

}  // namespace

std::string IconThemeName() {
  Shared& s = State();
  std::lock_guard lk(s.mu);
  return ThemeNameLocked(s);
}

void SetXSettingsTheme(std::string_view theme) {
  Shared& s = State();
  std::lock_guard lk(s.mu);
  if (s.xsettingsTheme == theme) return;
  s.xsettingsTheme = std::string(theme);
  s.index.reset();
}

void ForgetIconIndex() {
  Shared& s = State();
  std::lock_guard lk(s.mu);
  s.index.reset();
}

std::string FindIcon(std::string_view icon, int size, int scale, const std::vector<std::string>& extensions) {
  if (icon.empty()) return "";
  if (icon[0] == '/') {
    std::error_code ec;
    for (const std::string& e : extensions)
      if (icon.ends_with(e) && fs::is_regular_file(fs::path(icon), ec)) return std::string(icon);
    return "";
  }
  if (icon.find('/') != std::string_view::npos) return "";  // a name, never a path below the themes
  std::string name(icon);
  // Some entries write the file name; the themes hold the name.
  for (const std::string& ext : kIconExtensions)
    if (name.size() > ext.size() && name.ends_with(ext)) name.resize(name.size() - ext.size());
  Shared& s = State();
  std::lock_guard lk(s.mu);
  if (s.index && s.index->Stale()) s.index.reset();
  if (!s.index) s.index = std::make_unique<IconIndex>(ThemeNameLocked(s));
  return s.index->Find(name, size, std::max(1, scale), extensions);
}

}  // namespace xdg
