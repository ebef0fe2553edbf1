/*
 * Builds the path of a per-user cache file and replaces such a file as a whole: the bytes go to a
 * temporary file beside it, which is renamed over the old one only once complete.
 */
#include "gpi/cache_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace gpi {

std::string CacheFilePath(std::string_view name) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::string base = cache ? cache : "";
  // A relative XDG_CACHE_HOME is ignored like an unset one; without HOME either, the empty path
  // makes WriteCacheFile return false.
  if (base.empty() || base[0] != '/') {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return "";
    base = std::string(home) + "/.cache";
  }
  return base + "/pallaster/" + std::string(name);
}

bool WriteCacheFile(const std::string& path, std::span<const uint8_t> bytes) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) return false;
  const std::string temp = path + "." + std::to_string(::getpid()) + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool whole = done == bytes.size();
  // The order matters: close runs even after a short write, and rename only when everything before
  // it succeeded.
  if (::close(fd) != 0 || !whole || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace gpi
