// Finding a help file: through the drive map first, then in the folders where the build and the
// installation put the compiled help files.
#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "help/help.h"
#include "kernel/kernel.h"

namespace help {

namespace {

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The last component of a drive or host path ("\" and "/" both separate).
std::string_view FileName(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::optional<std::filesystem::path> FindIn(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
  std::filesystem::path exact = folder / std::string(name);
  if (std::filesystem::is_regular_file(exact, ec)) return exact;
  std::string want = Folded(name);
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && Folded(entry.path().filename().string()) == want) return entry.path();
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> LocateHelpFile(std::string_view drivePath) {
  std::error_code ec;
  if (auto mapped = kernel::ResolvePath(drivePath); mapped && std::filesystem::is_regular_file(*mapped, ec))
    return *mapped;
  std::string_view name = FileName(drivePath);
  if (name.empty()) return std::nullopt;
  std::vector<std::filesystem::path> folders;
  if (const char* dir = std::getenv("PALLASTER_HELP_DIR")) folders.emplace_back(dir);
  // Beside the executable first, so that an installed tree uses its own file even while the build
  // tree that made it still exists (build/bin/pallaster finds build/share the same way).
  if (auto exe = kernel::ExecutableFolder(); !exe.empty()) folders.push_back(exe.parent_path() / "share/pallaster/help");
  folders.emplace_back(PALLASTER_BUILD_HELP_DIR);
  folders.emplace_back(PALLASTER_INSTALL_HELP_DIR);
  for (const auto& folder : folders)
    if (auto found = FindIn(folder, name)) return found;
  return std::nullopt;
}

}  // namespace help
