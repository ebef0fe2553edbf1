// Files kept across starts in the user's cache folder ($XDG_CACHE_HOME/pallaster, else
// ~/.cache/pallaster): what this process worked out once and may take from there next time (font
// measures, decoded icons, title answers). Such a file is outside input; its reader checks all of
// it. Writing one never fails visibly: the cache stays as it was.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace cache {

// The path of the cache file `name` (which may name a folder below the cache's own); empty
// without a home folder.
inline std::string FilePath(std::string_view name) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::string base = xdg ? xdg : "";
  if (base.empty() || base[0] != '/') {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    base = std::string(home) + "/.cache";
  }
  return base + "/pallaster/" + std::string(name);
}

// Writes the parts, one after the other, to a temporary file beside path and renames that over
// it, making the folder first, so a reader sees the old file or the new one, never a part. Only the
// user reads it: titles and icon files' paths are the user's own. False when it did not happen.
inline bool WriteFile(const std::string& path, std::initializer_list<std::span<const uint8_t>> parts) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) return false;
  const std::string temp = path + "." + std::to_string(::getpid()) + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool whole = true;
  for (std::span<const uint8_t> part : parts) {
    while (whole && !part.empty()) {
      const ssize_t n = ::write(fd, part.data(), part.size());
      if (n <= 0) whole = false;
      else part = part.subspan(static_cast<size_t>(n));
    }
  }
  if (::close(fd) != 0 || !whole || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace cache
