// A group's title answer kept across starts in the user's cache folder
// ($XDG_CACHE_HOME/pallaster/titles, else ~/.cache/pallaster/titles), one file per profile and
// group. Reading a large group's rows is most of a start-up's SQLite work; a file whose mark is
// the group's mark in the profile now (program_title_marks, set to a fresh random value by
// triggers at every change of the group's items or order record, by whoever writes) holds exactly
// what the query would answer.
//
// The file is outside input: a damaged, foreign or older one is ignored whole and written again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "programs/programs.h"

namespace programs::detail {

inline constexpr size_t kTitleMarkSize = 8;

// The cache file of a profile's group; empty without a home folder.
std::string TitleCachePath(std::string_view profilePath, ProgramHandle group);

struct CachedTitles {
  uint32_t count = 0;
  std::vector<uint8_t> bytes;  // the answer as QueryTitles gives it
};

// The answer kept at path for this profile, group and mark; none when the file is missing or
// does not hold exactly that.
std::optional<CachedTitles> ReadTitleCache(const std::string& path, std::string_view profilePath, ProgramHandle group,
                                           std::span<const uint8_t> mark);

// Writes the answer to a temporary file renamed over path; failures change nothing and are not
// reported.
void WriteTitleCache(const std::string& path, std::string_view profilePath, ProgramHandle group,
                     std::span<const uint8_t> mark, uint32_t count, std::span<const uint8_t> bytes);

}  // namespace programs::detail
