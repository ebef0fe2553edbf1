// The XDG base directories and the program search path.
#include <unistd.h>

#include <cstdlib>

#include "key_file.h"
#include "xdg/xdg.h"

namespace xdg {

namespace fs = std::filesystem;

namespace {

// Turns environment variables into the folders for data, applications and configuration, and finds
// programs along the search path. Variables are read afresh on each call, and an unset one counts
// the same as an empty one, so either leads to the fallback.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The access test alone would also accept a directory that can be entered, hence the check for a
// regular file; the error code keeps that check from throwing.
bool IsExecutableFile(const fs::path& p) {
  std::error_code ec;
  return ::access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p, ec);
}

}  // namespace

std::vector<fs::path> DataDirs() {
  std::vector<fs::path> dirs;
  // Without XDG_DATA_HOME and HOME there is no user folder, and the list starts with the system
  // ones.
  if (std::string home = Env("XDG_DATA_HOME"); !home.empty()) dirs.emplace_back(home);
  else if (std::string h = Env("HOME"); !h.empty()) dirs.push_back(fs::path(h) / ".local" / "share");
  std::string rest = Env("XDG_DATA_DIRS");
  if (rest.empty()) rest = "/usr/local/share:/usr/share";
  for (const std::string& d : detail::SplitList(rest, ':')) dirs.emplace_back(d);
  return dirs;
}

std::vector<fs::path> ApplicationDirs() {
  std::vector<fs::path> dirs = DataDirs();
  for (fs::path& d : dirs) d /= "applications";
  return dirs;
}

fs::path ConfigHome() {
  if (std::string c = Env("XDG_CONFIG_HOME"); !c.empty()) return c;
  if (std::string h = Env("HOME"); !h.empty()) return fs::path(h) / ".config";
  return {};
}

std::optional<std::string> FindProgram(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    if (IsExecutableFile(fs::path(name))) return std::string(name);
    return std::nullopt;
  }
  std::string path = Env("PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  // The first match wins: with PATH=/a:/b and the program in both, the answer is the one in /a.
  for (const std::string& dir : detail::SplitList(path, ':')) {
    fs::path candidate = fs::path(dir) / name;
    if (IsExecutableFile(candidate)) return candidate.string();
  }
  return std::nullopt;
}

std::vector<std::string> CurrentDesktops() { return detail::SplitList(Env("XDG_CURRENT_DESKTOP"), ':'); }

}  // namespace xdg
