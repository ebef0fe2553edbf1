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
#include <cstring>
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

// A hash of a cache file's part, to tell a damaged file from a sound one (not a guard against
// forgery: the file is the user's own). Four lanes of eight bytes a step keep it cheap on a large
// answer; the seed keeps parts that must not be taken for each other apart.
inline uint64_t Hash(std::span<const uint8_t> bytes, uint64_t seed = 0) {
  auto mix = [](uint64_t h, uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  };
  uint64_t lane[4] = {seed ^ 0x6A09E667F3BCC908ull, seed ^ 0xBB67AE8584CAA73Bull, seed ^ 0x3C6EF372FE94F82Bull,
                      seed ^ 0xA54FF53A5F1D36F1ull};
  size_t i = 0;
  for (; i + 32 <= bytes.size(); i += 32) {
    uint64_t w[4];
    std::memcpy(w, bytes.data() + i, 32);
    for (int k = 0; k < 4; ++k) lane[k] = mix(lane[k], w[k]);
  }
  uint64_t h = mix(mix(mix(lane[0], lane[1]), lane[2]), lane[3]);
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = mix(h, w);
  }
  uint64_t tail = 0;
  for (size_t s = 0; i < bytes.size(); ++i, s += 8) tail |= uint64_t{bytes[i]} << s;
  return mix(mix(h, tail), bytes.size());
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
