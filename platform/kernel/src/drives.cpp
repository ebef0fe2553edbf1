// Drives map letters to host directories; each drive keeps its own current directory, as on DOS.
#include <algorithm>
#include <cctype>
#include <system_error>

#include "kernel/kernel.h"
#include "state.h"

namespace kernel {
namespace fs = std::filesystem;
namespace {

// Turns DOS-style and host paths into host paths, and host paths back into drive paths, from state
// shared behind one mutex. ResolveLocked decides whether a path names a drive, starts at the
// host's root or hangs off a chosen host directory; for a drive path it also builds the list of
// components below the drive's root. ChangeDirectory stores that list as the drive's current
// directory, or stores a host directory that then takes precedence for relative paths. The public
// functions take the mutex and call EnsureConfigured first, while ResolveLocked and DriveRoot rely
// on the lock being held.
struct Resolved {
  bool onDrive = false;
  int drive = 0;
  std::vector<std::string> components;  // below the drive's root
  fs::path host;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

void AppendComponents(std::vector<std::string>& components, std::string_view rest) {
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(0, end);
    if (part == "..") {
      // At the root ".." has nothing to drop and is ignored, so a drive path cannot name anything
      // above its drive's root this way. From {A, B}, "..\C" gives {A, C}.
      if (!components.empty()) components.pop_back();
    } else if (!part.empty() && part != ".") {
      components.emplace_back(part);
    }
    // The separator goes along with the part, except at the end of the text, where removing one
    // more character would be undefined.
    rest.remove_prefix(end == rest.size() ? end : end + 1);
  }
}

// Takes each component's on-disk spelling when only a match without regard to case exists.
void MatchCase(const fs::path& root, std::vector<std::string>& components) {
  fs::path at = root;
  for (std::string& c : components) {
    std::error_code ec;
    // An exact spelling wins, so the directory is listed only when there is none.
    if (!fs::exists(at / c, ec)) {
      bool found = false;
      for (const fs::directory_entry& e : fs::directory_iterator(at, ec)) {
        std::string name = e.path().filename().string();
        if (detail::EqualNoCase(name, c)) {
          c = std::move(name);
          found = true;
          break;
        }
      }
      // Nothing matches here, so this and the later components keep the caller's spelling, which
      // lets a new file get its name as typed.
      if (!found) return;
    }
    at /= c;
  }
}

Error DriveRoot(const detail::KernelState& state, int drive, fs::path& root) {
  if (drive < 1 || drive > 26) return Error::InvalidDrive;
  auto it = state.settings.drives.find(static_cast<char>('A' + drive - 1));
  if (it == state.settings.drives.end()) return Error::InvalidDrive;
  root = it->second;
  std::error_code ec;
  if (fs::is_directory(root, ec)) return Error::None;
  // Only a default drive C has its directory made on demand; a configured root that is missing is
  // reported as not ready.
  if (it->first != 'C' || !state.driveCIsDefault) return Error::NotReady;
  fs::create_directories(root, ec);
  return fs::is_directory(root, ec) ? Error::None : Error::NotReady;
}

std::string JoinDos(const std::vector<std::string>& components) {
  std::string out;
  for (const std::string& c : components) {
    if (!out.empty()) out += '\\';
    out += c;
  }
  return out;
}

// Whether an absolute host path is its own lexically normal form: no empty, "." or ".." part
// (a separator at the end stays in the normal form). Icon and program files are named so; the
// normal form is worked out only for the rest.
bool AlreadyNormal(std::string_view path) {
  // Starts at 1 because the caller passes a path with a leading slash. In "/a//b" the part at 3 is
  // empty, so the path is not normal.
  for (size_t at = 1; at < path.size();) {
    const size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

Error ResolveLocked(detail::KernelState& state, std::string_view path, Resolved& out) {
  if (path.empty()) return Error::PathNotFound;
  // Host calls take null-terminated text, so an embedded null would silently cut the path short.
  if (path.find('\0') != std::string_view::npos) return Error::InvalidName;
  const detail::DriveState& drives = state.drives;
  bool hasDrive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
  if (!hasDrive && path.front() == '/') {
    out.host = AlreadyNormal(path) ? fs::path(path) : fs::path(path).lexically_normal();
    return Error::None;
  }
  // A chosen host directory serves only paths with neither a drive letter nor a leading separator;
  // "\X" still means the current drive's root.
  if (!hasDrive && path.front() != '\\' && drives.hostDirectory) {
    std::string relative(path);
    for (char& c : relative)
      if (c == '\\') c = '/';
    out.host = (*drives.hostDirectory / relative).lexically_normal();
    return Error::None;
  }
  out.onDrive = true;
  out.drive = hasDrive ? std::toupper(static_cast<unsigned char>(path[0])) - 'A' + 1 : drives.current;
  std::string_view rest = hasDrive ? path.substr(2) : path;
  fs::path root;
  if (Error e = DriveRoot(state, out.drive, root); !Ok(e)) return e;
  // Without a leading separator the drive's own current directory comes first: if that is WORK on
  // C, "C:FILE" gives WORK\FILE and "C:\FILE" gives FILE.
  if (rest.empty() || !IsSeparator(rest.front())) out.components = drives.directories[out.drive - 1];
  AppendComponents(out.components, rest);
  // The 3 stands for the "C:\" in front, so {AB, C} counts as 3 + 4 = 7 characters.
  if (3 + JoinDos(out.components).size() > kMaxPath) return Error::NameTooLong;
  MatchCase(root, out.components);
  out.host = root;
  for (const std::string& c : out.components) out.host /= c;
  return Error::None;
}

}  // namespace

int QueryCurrentDrive() {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  return state.drives.current;
}

ErrorOr<void> SelectDrive(int drive) {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  fs::path root;
  // The root itself is not used; the call checks that the drive is usable, and may create the
  // default C directory, before anything changes.
  if (Error e = DriveRoot(state, drive, root); !Ok(e)) return e;
  state.drives.current = drive;
  // Otherwise relative paths would go on resolving against the host directory instead of the drive
  // just selected.
  state.drives.hostDirectory.reset();
  return Error::None;
}

ErrorOr<std::string> QueryCurrentDirectory(int drive) {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  if (drive == 0) drive = state.drives.current;
  // The root is not probed, so a drive that is not ready still reports its directory.
  if (drive < 1 || drive > 26 || !state.settings.drives.contains(static_cast<char>('A' + drive - 1)))
    return Error::InvalidDrive;
  return JoinDos(state.drives.directories[drive - 1]);
}

ErrorOr<void> ChangeDirectory(std::string_view path) {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  Resolved r;
  if (Error e = ResolveLocked(state, path, r); !Ok(e)) return e;
  std::error_code ec;
  if (!fs::is_directory(r.host, ec)) return Error::PathNotFound;
  if (r.onDrive) {
    // Stored only after the directory check, so a failed change leaves the old directory in place.
    state.drives.directories[r.drive - 1] = std::move(r.components);
    // A change on another drive leaves the host directory in force, just as it leaves the current
    // drive alone.
    if (r.drive == state.drives.current) state.drives.hostDirectory.reset();
  } else {
    state.drives.hostDirectory = r.host;
  }
  return Error::None;
}

fs::path CurrentHostDirectory() {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  if (state.drives.hostDirectory) return *state.drives.hostDirectory;
  fs::path root;
  // With no usable drive, the process's own working directory stands in.
  if (!Ok(DriveRoot(state, state.drives.current, root))) {
    std::error_code ec;
    return fs::current_path(ec);
  }
  for (const std::string& c : state.drives.directories[state.drives.current - 1]) root /= c;
  return root;
}

ErrorOr<fs::path> ResolvePath(std::string_view path) {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  Resolved r;
  if (Error e = ResolveLocked(state, path, r); !Ok(e)) return e;
  return std::move(r.host);
}

bool DrivePathFor(const fs::path& hostPath, std::string& drivePath) {
  detail::KernelState& state = detail::State();
  std::lock_guard lock(state.mutex);
  detail::EnsureConfigured(state);
  fs::path target = hostPath.lexically_normal();
  for (const auto& [letter, root] : state.settings.drives) {
    fs::path relative = target.lexically_relative(root.lexically_normal());
    // An empty result or a leading ".." means the file is not below this root. The comparison is
    // purely lexical, so symbolic links are not followed.
    if (relative.empty() || *relative.begin() == "..") continue;
    std::string out = std::string(1, letter) + ":\\";
    for (const fs::path& part : relative) {
      // The root itself comes out as ".", which leaves just "C:\"; a file A/B below it becomes
      // "C:\A\B".
      if (part == ".") continue;
      if (out.back() != '\\') out += '\\';
      out += part.string();
    }
    drivePath = std::move(out);
    return true;
  }
  return false;
}

}  // namespace kernel
