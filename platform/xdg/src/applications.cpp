// The applications of the XDG application folders: each desktop-file id once, the earliest
// folder's file winning, and only what a launcher shows.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "xdg/xdg.h"

namespace xdg {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxEntryBytes = 1 << 20;  // larger files are not desktop entries

bool ReadSmallFile(const fs::path& file, std::string& text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  text.clear();
  char buf[16384];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kMaxEntryBytes) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

ApplicationScan ScanApplications(const std::vector<fs::path>& folders, const ScanOptions& options) {
  ApplicationScan scan;
  std::unordered_set<std::string> seenIds;
  std::unordered_map<std::string, bool> tried;  // TryExec answers: many entries name the same program
  std::string text;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<std::pair<std::string, fs::path>> files;  // id, file
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& p = it->path();
      if (p.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
      std::string id = p.lexically_relative(folder).string();
      std::replace(id.begin(), id.end(), '/', '-');
      files.emplace_back(std::move(id), p);
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (auto& [id, file] : files) {
      if (!seenIds.insert(id).second) continue;
      ++scan.files;
      auto skip = [&](const std::string& why) { scan.skipped.push_back(file.string() + ": " + why); };
      if (!ReadSmallFile(file, text)) {
        skip("cannot be read");
        continue;
      }
      std::string error;
      auto entry = ParseDesktopEntry(text, options.locales, &error);
      if (!entry) {
        skip(error);
        continue;
      }
      if (entry->type != "Application") {
        skip("not an application");
        continue;
      }
      if (entry->hidden) {
        skip("hidden (deleted)");
        continue;
      }
      if (entry->noDisplay) {
        skip("not shown in menus");
        continue;
      }
      if (!ShownIn(*entry, options.desktops)) {
        skip("not shown in this desktop");
        continue;
      }
      if (!entry->tryExec.empty()) {
        auto [at, fresh] = tried.try_emplace(entry->tryExec, false);
        if (fresh) at->second = FindProgram(entry->tryExec).has_value();
        if (!at->second) {
          skip("TryExec " + entry->tryExec + " not found");
          continue;
        }
      }
      if (entry->name.empty() || entry->exec.empty()) {
        skip("no Name or no Exec");
        continue;
      }
      const std::string location = file.string();
      auto command = ExpandExec(entry->exec, {entry->name, entry->icon, location}, &error);
      if (!command) {
        skip(error);
        continue;
      }
      Application app;
      app.id = id;
      app.file = file;
      app.name = entry->name;
      app.genericName = entry->genericName;
      app.comment = entry->comment;
      app.keywords = entry->keywords;
      app.categories = entry->categories;
      app.command = std::move(*command);
      app.path = entry->path;
      app.icon = entry->icon;
      app.terminal = entry->terminal;
      scan.applications.push_back(app);  // the application before its actions
      for (const DesktopAction& a : entry->actions) {
        if (a.name.empty() || a.exec.empty()) {
          skip("action " + a.id + ": no Name or no Exec");
          continue;
        }
        const std::string& icon = a.icon.empty() ? entry->icon : a.icon;
        auto actionCommand = ExpandExec(a.exec, {entry->name, icon, location}, &error);
        if (!actionCommand) {
          skip("action " + a.id + ": " + error);
          continue;
        }
        Application action = app;
        action.action = a.id;
        action.name = entry->name + " \u2013 " + a.name;
        action.command = std::move(*actionCommand);
        action.icon = icon;
        scan.applications.push_back(std::move(action));
      }
    }
  }
  return scan;
}

}  // namespace xdg
