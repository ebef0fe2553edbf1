// The kernel services of the platform on Linux: drives and directories, files and their
// attributes, the executable-type query, path search, wildcard name editing, global system
// information, modules and file-system shutdown. Code pages, semaphores and threads, devices and
// shareable memory have headers of their own, included here.
//
// Paths. "X:..." is a drive path: the drive letter names a mapped host directory (docs/drives.md),
// "\" and "/" both separate components, ".." never climbs above the drive's root, and each
// component is matched without regard to case when no exact match exists. A path that begins
// with "/" is a host path and is taken as it stands. Any other path is relative to the current
// directory: a leading "\" starts at the root of the current drive; otherwise both separators
// work as in drive paths.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "base/error_or.h"
#include "kernel/codepage.h"
#include "kernel/device.h"
#include "kernel/error.h"
#include "kernel/settings.h"
#include "kernel/sharedmem.h"
#include "kernel/sync.h"

namespace kernel {

// Longest path text the services answer, without its terminator.
inline constexpr size_t kMaxPath = 259;

// ---- Drives and directories. Drive numbers: 1 is A:, 2 is B:, and so on.

// The current drive's number.
int QueryCurrentDrive();
// Makes a drive current. InvalidDrive when it is not mapped, NotReady when its directory is absent.
ErrorOr<void> SelectDrive(int drive);
// A drive's current directory without drive letter and leading backslash ("" at the root,
// "GAMES\CHESS" below it); drive 0 is the current drive.
ErrorOr<std::string> QueryCurrentDirectory(int drive);
// Changes the current directory of the path's drive (a drive path does not change the current
// drive), or makes a host directory the current directory.
ErrorOr<void> ChangeDirectory(std::string_view path);
// The host directory that relative paths start from.
std::filesystem::path CurrentHostDirectory();
// The host directory of the running program's executable (empty when it cannot be read); the
// files installed with the program are found from it.
std::filesystem::path ExecutableFolder();
// The host path a path names (see above). The last component need not exist.
ErrorOr<std::filesystem::path> ResolvePath(std::string_view path);
// The drive path ("C:\DIR\FILE") for a host path inside a mapped drive; false when none holds it.
bool DrivePathFor(const std::filesystem::path& hostPath, std::string& drivePath);

// ---- Files.

enum class OpenMode { Read, ReadWrite, CreateReadWrite };
enum class SeekFrom { Begin, Current, End };

// An open file; closing happens when the object goes.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Read opens existing files only and shares them with readers. Only ordinary files open:
  // directories, pipes and devices give AccessDenied.
  static ErrorOr<File> Open(std::string_view path, OpenMode mode);
  // Reads up to buffer.size() bytes and answers how many; fewer only at the end of the file.
  ErrorOr<size_t> Read(std::span<uint8_t> buffer);
  // Writes all of data (answering its size) or fails.
  ErrorOr<size_t> Write(std::span<const uint8_t> data);
  // Answers the new position.
  ErrorOr<uint64_t> Seek(int64_t offset, SeekFrom from);
  ErrorOr<uint64_t> QuerySize();
  // What tells one version of one file from any other: device, inode, size and change times.
  struct Identity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const Identity&) const = default;
  };
  ErrorOr<Identity> QueryIdentity();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// ---- Attributes and extended attributes.

inline constexpr uint16_t kAttrReadOnly = 0x01;
inline constexpr uint16_t kAttrHidden = 0x02;
inline constexpr uint16_t kAttrDirectory = 0x10;
inline constexpr uint16_t kAttrArchive = 0x20;

// The kAttr... bits. FileNotFound (or PathNotFound) when nothing exists at the path.
ErrorOr<uint16_t> QueryFileAttributes(std::string_view path);

// The answer of an extended-attribute query is one attribute list:
//   +0 u32 list length, +4 u8 flags (0), +5 u8 name length (without terminator),
//   +6 u16 value length (0 when the file has no such attribute), +8 the name and its terminator,
//   then the value: u16 type (kEaTypeBinary), u16 data length, the data.
// An attribute named ".N" (or "N") is the Linux user attribute "user.N" (".ICON" is "user.ICON"),
// holding the data alone. Answers the bytes of `answer` used; BufferOverflow when it is too small.
inline constexpr uint16_t kEaTypeBinary = 0xFFFE;
ErrorOr<size_t> QueryExtendedAttribute(std::string_view path, std::string_view name, std::span<uint8_t> answer);
// Stores an attribute's data; empty data removes the attribute.
ErrorOr<void> SetExtendedAttribute(std::string_view path, std::string_view name, std::span<const uint8_t> data);

// ---- The executable-type query.

inline constexpr uint16_t kExeNotSpecified = 0;
inline constexpr uint16_t kExeNotWindowCompatible = 1;
inline constexpr uint16_t kExeWindowCompatible = 2;
inline constexpr uint16_t kExeWindowApi = 3;
inline constexpr uint16_t kExeBound = 8;     // added to one of the three above
inline constexpr uint16_t kExeDll = 0x10;    // bit
inline constexpr uint16_t kExeDos = 0x20;    // bit

// The kind of program a file holds, from its content: ELF programs that link a window-system or
// GUI-toolkit library are 3, other ELF programs and "#!" scripts 2, ELF shared libraries 0x10;
// MZ files without a newer header 0x20; segmented (NE) files by their header's application
// type, bound flag and library flag. Fails when the file cannot be read or is none of these.
ErrorOr<uint16_t> QueryExecutableType(std::string_view path);

// ---- Path search and wildcard name editing.

// Finds a file by name in the current directory, then in the directories of the environment
// variable PATH. A name with a drive or a separator is only checked where it points. The answer
// is a drive path when the file lies on a drive, else a host path; at most kMaxPath bytes.
ErrorOr<std::string> SearchPath(std::string_view name);

// Edits a file name with a pattern (docs/drives.md has the rules and examples): "?" copies the
// source character at its place, "*" copies the rest of the source's name or extension, "."
// separates name and extension, other characters stand for themselves. The result may have at most
// maxLength bytes. InvalidName for an empty pattern or one holding a separator, BufferOverflow
// for a result that is too long.
ErrorOr<std::string> EditName(std::string_view source, std::string_view pattern, size_t maxLength);

// ---- System information.

inline constexpr size_t kGlobalInfoSize = 64;
inline constexpr size_t kGlobalInfoDosSupport = 27;  // 0: DOS programs supported
using GlobalInfo = std::array<uint8_t, kGlobalInfoSize>;
GlobalInfo QueryGlobalInfo();

// Major version in the high byte, minor in the low byte (20 and 0: version 2.0).
uint16_t QueryVersion();

// This process's id.
uint32_t QueryProcessId();

// Whether drive and file errors would pop up a notice; the platform never shows one, the switch
// is kept for callers that turn it off.
void SetErrorPopups(bool on);

// Writes everything the file systems hold in memory to disk.
ErrorOr<void> ShutdownFileSystems();

// ---- Modules: named collections of entries. The platform registers the modules it offers; a
// module named in the settings exists too, with no entries.

using ModuleHandle = uint32_t;
void RegisterModule(std::string_view name, std::map<std::string, void*, std::less<>> entries);
// Names compare without regard to case. ModuleNotFound when no such module exists.
ErrorOr<ModuleHandle> LoadModule(std::string_view name);
ErrorOr<void*> QueryEntryAddress(ModuleHandle module, std::string_view entry);
ErrorOr<void> FreeModule(ModuleHandle module);

}  // namespace kernel
