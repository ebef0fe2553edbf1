// Files and their attributes on the host file system.
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "base/little_endian.h"
#include "kernel/kernel.h"

namespace kernel {

// Wraps host descriptors in File objects and reads or changes file attributes by path, with host
// failures turned into the kernel's own error codes. Functions that take a path send it through
// ResolvePath first, so drive paths and host paths both work. A File owns its descriptor, with -1
// meaning none, and its operations answer InvalidHandle in that state. Extended attributes are
// kept in the host's "user." namespace as bare data; the query wraps them in a packed record,
// while the setter takes the data alone.
Error FromErrno(int err) {
  switch (err) {
    case 0: return Error::None;
    case ENOENT: return Error::FileNotFound;
    case ENOTDIR: return Error::PathNotFound;
    case EACCES: case EPERM: case EISDIR: case EROFS: return Error::AccessDenied;
    case EBADF: return Error::InvalidHandle;
    case ENOMEM: return Error::NotEnoughMemory;
    case EMFILE: case ENFILE: return Error::TooManyOpenFiles;
    case ENOSPC: case EDQUOT: return Error::DiskFull;
    case ENAMETOOLONG: return Error::NameTooLong;
    case ENOEXEC: return Error::BadExecutableFormat;
    case EINVAL: case E2BIG: return Error::InvalidParameter;
    case ERANGE: return Error::BufferOverflow;
    case EBUSY: case ETXTBSY: return Error::SharingViolation;
    case EIO: return Error::ReadFault;
    default: return Error::GeneralFailure;
  }
}

File::~File() { Close(); }

// The source gives up the descriptor, or its destructor would close the one now owned here.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  // Moving a file onto itself would otherwise close its descriptor and lose it.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

ErrorOr<File> File::Open(std::string_view path, OpenMode mode) {
  const auto host = ResolvePath(path);
  if (!host) return host.Failure();
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    // There is no O_TRUNC, so an existing file is opened with its content intact.
    case OpenMode::CreateReadWrite: flags |= O_RDWR | O_CREAT; break;
  }
  // Opened without blocking so that a named pipe cannot hang the caller; only ordinary files are
  // files here.
  int fd = ::open(host->c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) return FromErrno(errno);
  struct stat st {};
  // Checked on the open descriptor rather than the path, so the answer is about the very file that
  // was opened.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error::AccessDenied;
  }
  // Only the non-blocking flag is cleared; the other status flags are read back and kept.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  File file;
  file.fd_ = fd;
  return file;
}

ErrorOr<size_t> File::Read(std::span<uint8_t> buffer) {
  size_t got = 0;
  if (fd_ < 0) return Error::InvalidHandle;
  // A single read may return less than asked, so a count below the buffer's size means the end of
  // the file was reached.
  while (got < buffer.size()) {
    ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // The bytes already read are not reported, though the file position has moved past them.
    if (n < 0) return Error::ReadFault;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

ErrorOr<size_t> File::Write(std::span<const uint8_t> data) {
  size_t written = 0;
  if (fd_ < 0) return Error::InvalidHandle;
  while (written < data.size()) {
    ssize_t n = ::write(fd_, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // As with reading, earlier progress is not reported: part of the data may be in the file even
    // though the call fails.
    if (n < 0) return errno == ENOSPC || errno == EDQUOT ? Error::DiskFull : Error::WriteFault;
    written += static_cast<size_t>(n);
  }
  return written;
}

ErrorOr<uint64_t> File::Seek(int64_t offset, SeekFrom from) {
  if (fd_ < 0) return Error::InvalidHandle;
  int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
  off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) return FromErrno(errno);
  return static_cast<uint64_t>(at);
}

ErrorOr<uint64_t> File::QuerySize() {
  if (fd_ < 0) return Error::InvalidHandle;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return FromErrno(errno);
  return static_cast<uint64_t>(st.st_size);
}

ErrorOr<File::Identity> File::QueryIdentity() {
  if (fd_ < 0) return Error::InvalidHandle;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return FromErrno(errno);
  Identity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<uint64_t>(st.st_size);
  // Widened before multiplying, so the product is 64 bits wide: 5 s and 20 ns give 5000000020.
  id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  // The host also moves this time when attributes change, so it can show a change that the
  // modification time does not.
  id.changedNs = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return id;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second Close, or the destructor after Close, do nothing.
  fd_ = -1;
}

ErrorOr<uint16_t> QueryFileAttributes(std::string_view path) {
  const auto host = ResolvePath(path);
  if (!host) return host.Failure();
  struct stat st {};
  if (::stat(host->c_str(), &st) != 0) return FromErrno(errno);
  uint16_t attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
  else attributes |= kAttrArchive;
  // Looks only at the owner's write bit, not at whether this process may write the file.
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (host->filename().string().starts_with('.')) attributes |= kAttrHidden;
  return attributes;
}

namespace {

constexpr size_t kEaHeader = 8;   // list length, flags, name length, value length
constexpr size_t kEaPrefix = 4;   // value type and data length

// ".ICON" is "user.ICON": the leading period of the name gives way to the namespace's.
std::string LinuxName(std::string_view name) {
  if (name.starts_with('.')) name.remove_prefix(1);
  return "user." + std::string(name);
}

}  // namespace

// Builds a record of header, name, null, value type, data length and data. For ".ICON" with 10
// bytes of data the value takes 4 + 10 = 14 bytes and the whole 8 + 5 + 1 + 14 = 28.
ErrorOr<size_t> QueryExtendedAttribute(std::string_view path, std::string_view name, std::span<uint8_t> answer) {
  if (name.empty() || name == "." || name.size() > 255 || name.find('\0') != std::string_view::npos)
    return Error::InvalidName;
  const auto resolved = ResolvePath(path);
  if (!resolved) return resolved.Failure();
  const std::filesystem::path& host = *resolved;
  std::string linuxName = LinuxName(name);
  ssize_t size = ::getxattr(host.c_str(), linuxName.c_str(), nullptr, 0);
  // An attribute that is missing, or a file system without support for them, yields a record with
  // an empty value rather than an error.
  bool absent = size < 0 && (errno == ENODATA || errno == ENOTSUP);
  if (size < 0 && !absent) return FromErrno(errno);
  size_t dataSize = absent ? 0 : static_cast<size_t>(size);
  // The value length is a 16-bit field that includes the 4-byte prefix, which leaves 65531 bytes
  // for data.
  if (dataSize > 0xFFFF - kEaPrefix) return Error::BufferOverflow;
  size_t valueSize = dataSize == 0 ? 0 : kEaPrefix + dataSize;
  size_t total = kEaHeader + name.size() + 1 + valueSize;
  if (answer.size() < total) return Error::BufferOverflow;
  size_t dataAt = kEaHeader + name.size() + 1 + kEaPrefix;
  if (dataSize > 0) {
    // The data goes straight to its final place; the header is written afterwards, once the real
    // size is known.
    ssize_t got = ::getxattr(host.c_str(), linuxName.c_str(), answer.data() + dataAt, dataSize);
    // The attribute changed between the two calls: report what is there now only if it fits.
    if (got < 0) return errno == ERANGE ? Error::BufferOverflow : FromErrno(errno);
    dataSize = static_cast<size_t>(got);
    // The data may have shrunk since it was measured, so the lengths are worked out again; if it
    // is now empty, the prefix goes too.
    valueSize = dataSize == 0 ? 0 : kEaPrefix + dataSize;
    total = kEaHeader + name.size() + 1 + valueSize;
  }
  le::PutU32(answer, 0, static_cast<uint32_t>(total));
  answer[4] = 0;
  // Counts the name as the caller gave it, leading period included and closing null left out. The
  // 255 limit above makes it fit one byte.
  answer[5] = static_cast<uint8_t>(name.size());
  le::PutU16(answer, 6, static_cast<uint16_t>(valueSize));
  std::memcpy(answer.data() + kEaHeader, name.data(), name.size());
  answer[kEaHeader + name.size()] = 0;
  if (valueSize > 0) {
    le::PutU16(answer, dataAt - kEaPrefix, kEaTypeBinary);
    le::PutU16(answer, dataAt - 2, static_cast<uint16_t>(dataSize));
  }
  return total;
}

ErrorOr<void> SetExtendedAttribute(std::string_view path, std::string_view name, std::span<const uint8_t> data) {
  if (name.empty() || name == "." || name.size() > 255 || name.find('\0') != std::string_view::npos)
    return Error::InvalidName;
  // The same limit as in the query, so the length of stored data fits the record's 16-bit field.
  if (data.size() > 0xFFFF - kEaPrefix) return Error::BufferOverflow;
  const auto resolved = ResolvePath(path);
  if (!resolved) return resolved.Failure();
  const std::filesystem::path& host = *resolved;
  std::string linuxName = LinuxName(name);
  if (data.empty()) {
    // Empty data deletes the attribute, and deleting one that is not there counts as success.
    if (::removexattr(host.c_str(), linuxName.c_str()) != 0 && errno != ENODATA) return FromErrno(errno);
    return Error::None;
  }
  if (::setxattr(host.c_str(), linuxName.c_str(), data.data(), data.size(), 0) != 0) return FromErrno(errno);
  return Error::None;
}

}  // namespace kernel
