// Files kept across starts in the user's cache folder ($XDG_CACHE_HOME/pallaster, else
// ~/.cache/pallaster): what this process worked out once and may take from there next time. Such a
// file is outside input; its reader checks all of it. Writing one never fails visibly: the cache
// stays as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gpi {

// The path of the cache file `name`; empty without a home folder.
std::string CacheFilePath(std::string_view name);

// Writes the whole file to a temporary one beside it and renames that over it, making the folder
// first, so a reader sees the old file or the new one, never a part. False when it did not happen.
bool WriteCacheFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace gpi
