#include "title_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/cache_file.h"
#include "base/little_endian.h"

namespace programs::detail {

namespace {

// +0 magic, +8 u32 layout version, +12 u32 group, +16 the mark, +24 u32 count, +28 u32 bytes of
// the answer, +32 u64 hash of count and answer (two u32, low first), +40 u32 length of the
// profile's path, then the path and the answer.
constexpr char kMagic[8] = {'P', 'L', 'T', 'I', 'T', 'L', 'E', 'S'};
constexpr uint32_t kLayout = 2;  // 2: the shared cache hash
constexpr size_t kHeader = 44;
constexpr size_t kMaxPath = 4096;
constexpr size_t kMaxAnswer = size_t{1} << 30;

bool ReadWhole(int fd, uint8_t* to, size_t n, off_t at) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, to, n, at);
    if (got <= 0) return false;
    to += got;
    at += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// Removes the files of profiles that are gone (a test's, a deleted or moved profile's), so that
// the folder holds no more files than there are profiles and large groups. Files that are not
// ours, or whose profile cannot be told gone, stay.
void RemoveFilesOfGoneProfiles(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().string();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    uint8_t head[kHeader];
    std::string profile;
    bool older = false;
    if (ReadWhole(fd, head, kHeader, 0) && std::memcmp(head, kMagic, sizeof kMagic) == 0) {
      // An older layout's file is named in an older way too: nothing will read it again.
      older = le::GetU32(std::span<const uint8_t>(head), 8) < kLayout;
      const uint32_t length = le::GetU32(std::span<const uint8_t>(head), 40);
      if (length > 0 && length <= kMaxPath) {
        profile.resize(length);
        if (!ReadWhole(fd, reinterpret_cast<uint8_t*>(profile.data()), length, kHeader)) profile.clear();
      }
    }
    ::close(fd);
    struct stat st {};
    if (older || (!profile.empty() && profile[0] == '/' && profile.find('\0') == std::string::npos &&
                  ::stat(profile.c_str(), &st) != 0 && errno == ENOENT))
      ::unlink(file.c_str());
  }
}

}  // namespace

std::string TitleCachePath(std::string_view profilePath, ProgramHandle group) {
  const auto path = std::span(reinterpret_cast<const uint8_t*>(profilePath.data()), profilePath.size());
  char name[40];
  std::snprintf(name, sizeof name, "titles/%016llx-%u", static_cast<unsigned long long>(cache::Hash(path)),
                static_cast<unsigned>(GroupNumber(group)));
  return cache::FilePath(name);
}

std::optional<CachedTitles> ReadTitleCache(const std::string& path, std::string_view profilePath, ProgramHandle group,
                                           std::span<const uint8_t> mark) {
  if (path.empty() || mark.size() != kTitleMarkSize) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<CachedTitles> answer;
  struct stat st {};
  uint8_t head[kHeader];
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadWhole(fd, head, kHeader, 0)) {
    const std::span<const uint8_t> h(head);
    const uint32_t count = le::GetU32(h, 24), bytes = le::GetU32(h, 28), pathLength = le::GetU32(h, 40);
    const uint64_t hash = le::GetU32(h, 32) | (uint64_t{le::GetU32(h, 36)} << 32);
    const bool fits = pathLength == profilePath.size() && bytes <= kMaxAnswer &&
                      uint64_t{count} * (kTitleRecordSize + 1) <= bytes &&
                      static_cast<uint64_t>(st.st_size) == kHeader + uint64_t{pathLength} + bytes;
    if (fits && std::memcmp(head, kMagic, sizeof kMagic) == 0 && le::GetU32(h, 8) == kLayout &&
        le::GetU32(h, 12) == group && std::memcmp(head + 16, mark.data(), kTitleMarkSize) == 0) {
      std::string kept(pathLength, '\0');
      std::vector<uint8_t> read(bytes);
      if (ReadWhole(fd, reinterpret_cast<uint8_t*>(kept.data()), pathLength, kHeader) && kept == profilePath &&
          ReadWhole(fd, read.data(), read.size(), static_cast<off_t>(kHeader + pathLength)) &&
          cache::Hash(read, count) == hash)
        answer = CachedTitles{count, std::move(read)};
    }
  }
  ::close(fd);
  return answer;
}

void WriteTitleCache(const std::string& path, std::string_view profilePath, ProgramHandle group,
                     std::span<const uint8_t> mark, uint32_t count, std::span<const uint8_t> bytes) {
  if (path.empty() || mark.size() != kTitleMarkSize || profilePath.size() > kMaxPath || bytes.size() > kMaxAnswer)
    return;
  uint8_t head[kHeader] = {};
  const std::span<uint8_t> h(head);
  std::memcpy(head, kMagic, sizeof kMagic);
  le::PutU32(h, 8, kLayout);
  le::PutU32(h, 12, group);
  std::memcpy(head + 16, mark.data(), kTitleMarkSize);
  le::PutU32(h, 24, count);
  le::PutU32(h, 28, static_cast<uint32_t>(bytes.size()));
  const uint64_t hash = cache::Hash(bytes, count);
  le::PutU32(h, 32, static_cast<uint32_t>(hash));
  le::PutU32(h, 36, static_cast<uint32_t>(hash >> 32));
  le::PutU32(h, 40, static_cast<uint32_t>(profilePath.size()));
  // Only a new file can add to the folder, so only then are the gone profiles' files looked for.
  const bool added = ::access(path.c_str(), F_OK) != 0;
  if (!cache::WriteFile(path, {std::span<const uint8_t>(head),
                               std::span(reinterpret_cast<const uint8_t*>(profilePath.data()), profilePath.size()),
                               bytes}))
    return;
  if (added) RemoveFilesOfGoneProfiles(std::filesystem::path(path).parent_path());
}

}  // namespace programs::detail
