#include "file_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace profile {

namespace {

constexpr size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";  // with its NUL, the first 16 bytes
constexpr size_t kWalHeaderSize = 32;

uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

bool WalHasFrames(const std::string& path) {
  struct stat st{};
  return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > static_cast<off_t>(kWalHeaderSize);
}

FileHeader ReadFileHeader(const std::string& path) {
  FileHeader h;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return h;  // SQLite reports what is wrong with it
  struct stat st{};
  unsigned char b[kHeaderSize] = {};
  const bool statted = ::fstat(fd, &st) == 0;
  const ssize_t got = statted ? ::pread(fd, b, sizeof b, 0) : -1;
  ::close(fd);
  if (got <= 0) return h;
  // A file cut inside the magic bytes is still the start of one: SQLite would take it as empty.
  const size_t magic = std::min(static_cast<size_t>(got), sizeof kMagic);
  if (std::memcmp(b, kMagic, magic) != 0) return h;
  h.sqlite = true;
  const auto size = static_cast<uint64_t>(st.st_size);
  if (got < static_cast<ssize_t>(kHeaderSize)) {
    h.problem = "is cut short inside its header (" + std::to_string(size) + " bytes)";
    return h;
  }
  const uint32_t rawPageSize = (uint32_t{b[16]} << 8) | b[17];
  h.pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
  if (h.pageSize < 512 || (h.pageSize & (h.pageSize - 1)) != 0) {
    h.problem = "has a damaged header (page size " + std::to_string(rawPageSize) + ")";
    return h;
  }
  h.walMode = b[18] == 2 && b[19] == 2;
  h.walFrames = WalHasFrames(path);
  if (size % h.pageSize != 0) {
    h.problem = "is not whole pages: " + std::to_string(size) + " bytes, pages of " + std::to_string(h.pageSize);
    return h;
  }
  // The page count in the header counts only when the change counter it was written with matches;
  // every SQLite since 2010 keeps it so.
  const uint32_t pages = Be32(b + 28);
  const bool countValid = pages != 0 && std::memcmp(b + 24, b + 92, 4) == 0;
  if (countValid && !h.walFrames && size != uint64_t{pages} * h.pageSize)
    h.problem = "is " + std::to_string(size) + " bytes but its header counts " + std::to_string(pages) +
                " pages of " + std::to_string(h.pageSize);
  return h;
}

}  // namespace profile
