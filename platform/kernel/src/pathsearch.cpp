// Finding a program or file by name: the current directory first, then the PATH directories.
#include <cstdlib>
#include <system_error>

#include "kernel/kernel.h"

namespace kernel {
namespace fs = std::filesystem;
namespace {

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

ErrorOr<std::string> Answer(std::string text) {
  if (text.size() > kMaxPath) return Error::BufferOverflow;
  return text;
}

// A drive path for files on drives, so that callers keep working in drive terms.
std::string Spelling(const fs::path& host) {
  std::string drivePath;
  return DrivePathFor(host, drivePath) ? drivePath : host.string();
}

}  // namespace

ErrorOr<std::string> SearchPath(std::string_view name) {
  if (name.empty()) return Error::FileNotFound;
  bool direct = name.find_first_of("\\/:") != std::string_view::npos;
  const auto host = ResolvePath(name);
  if (!host) return direct ? host.Failure() : Error::FileNotFound;
  if (IsFile(*host)) return Answer(Spelling(*host));
  if (direct) return Error::FileNotFound;

  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (true) {
    size_t end = dirs.find(':');
    std::string_view dir = dirs.substr(0, end);
    fs::path candidate = dir.empty() ? CurrentHostDirectory() / name : fs::path(dir) / name;
    if (IsFile(candidate)) return Answer(dir.empty() ? Spelling(candidate) : candidate.string());
    if (end == std::string_view::npos) break;
    dirs.remove_prefix(end + 1);
  }
  return Error::FileNotFound;
}

}  // namespace kernel
