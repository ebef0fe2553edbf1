// The applications of the XDG application folders: each desktop-file id once, the earliest
// folder's file winning, and only what a launcher shows.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "xdg/xdg.h"

namespace xdg {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxEntryBytes = 1 << 20;  // larger files are not desktop entries
// Reading threads: a few, and only for folders large enough to be worth them.
constexpr size_t kMaxReaders = 4;
constexpr size_t kFilesPerReader = 256;

bool ReadSmallFile(const std::string& file, std::string& text) {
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

// One file's applications (the application, then its actions), or why it gives none.
struct FileResult {
  std::vector<Application> applications;
  std::vector<std::string> skipped;
};

// TryExec answers, per reading thread: many entries name the same program.
using TryExecCache = std::unordered_map<std::string, bool>;

void ReadEntry(const std::string& path, const std::string& id, const ScanOptions& options, TryExecCache& tried,
               std::string& text, FileResult& out) {
  auto skip = [&](const std::string& why) { out.skipped.push_back(path + ": " + why); };
  if (!ReadSmallFile(path, text)) return skip("cannot be read");
  std::string error;
  auto entry = ParseDesktopEntry(text, options.locales, &error);
  if (!entry) return skip(error);
  if (entry->type != "Application") return skip("not an application");
  if (entry->hidden) return skip("hidden (deleted)");
  if (entry->noDisplay) return skip("not shown in menus");
  if (!ShownIn(*entry, options.desktops)) return skip("not shown in this desktop");
  if (!entry->tryExec.empty()) {
    auto [at, fresh] = tried.try_emplace(entry->tryExec, false);
    if (fresh) at->second = FindProgram(entry->tryExec).has_value();
    if (!at->second) return skip("TryExec " + entry->tryExec + " not found");
  }
  if (entry->name.empty() || entry->exec.empty()) return skip("no Name or no Exec");
  auto command = ExpandExec(entry->exec, {entry->name, entry->icon, path}, &error);
  if (!command) return skip(error);
  Application app;
  app.id = id;
  app.file = path;
  app.name = entry->name;
  app.genericName = std::move(entry->genericName);
  app.comment = std::move(entry->comment);
  app.keywords = std::move(entry->keywords);
  app.categories = std::move(entry->categories);
  app.command = std::move(*command);
  app.path = entry->path;
  app.icon = entry->icon;
  app.terminal = entry->terminal;
  if (entry->actions.empty()) {
    out.applications.push_back(std::move(app));
    return;
  }
  out.applications.push_back(app);
  for (const DesktopAction& a : entry->actions) {
    if (a.name.empty() || a.exec.empty()) {
      skip("action " + a.id + ": no Name or no Exec");
      continue;
    }
    const std::string& icon = a.icon.empty() ? entry->icon : a.icon;
    auto actionCommand = ExpandExec(a.exec, {entry->name, icon, path}, &error);
    if (!actionCommand) {
      skip("action " + a.id + ": " + error);
      continue;
    }
    Application action = app;
    action.action = a.id;
    action.name = entry->name + " \u2013 " + a.name;
    action.command = std::move(*actionCommand);
    action.icon = icon;
    out.applications.push_back(std::move(action));
  }
}

}  // namespace

ApplicationScan ScanApplications(const std::vector<fs::path>& folders, const ScanOptions& options) {
  // The files, each id once: listing is cheap, reading and parsing is what takes the time.
  std::vector<std::pair<std::string, std::string>> todo;  // file, id
  std::unordered_set<std::string> seenIds;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) continue;
    std::vector<std::pair<std::string, std::string>> files;
    const size_t prefix = (folder / "").string().size();
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::string p = it->path().string();
      if (!p.ends_with(".desktop") || p.size() <= prefix || !it->is_regular_file(ec)) continue;
      std::string id = p.substr(prefix);
      std::replace(id.begin(), id.end(), '/', '-');
      files.emplace_back(std::move(p), std::move(id));
    }
    // Name order, byte by byte, so that the same folder gives the same programs in the same order.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& f : files)
      if (seenIds.insert(f.second).second) todo.push_back(std::move(f));
  }

  // A few threads read the files; the results are put together in the files' order.
  std::vector<FileResult> results(todo.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    TryExecCache tried;
    std::string text;
    for (size_t i; (i = next.fetch_add(1)) < todo.size();) ReadEntry(todo[i].first, todo[i].second, options, tried, text, results[i]);
  };
  const size_t threads = std::min<size_t>({kMaxReaders, std::max(1u, std::thread::hardware_concurrency()),
                                          todo.size() / kFilesPerReader + 1});
  {
    std::vector<std::jthread> readers;
    for (size_t t = 1; t < threads; ++t) readers.emplace_back(work);
    work();
  }
  ApplicationScan scan;
  scan.files = todo.size();
  for (FileResult& r : results) {
    for (Application& a : r.applications) scan.applications.push_back(std::move(a));
    for (std::string& why : r.skipped) scan.skipped.push_back(std::move(why));
  }
  return scan;
}

}  // namespace xdg
