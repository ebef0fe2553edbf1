// ProfileStore: the user's settings records, addressed by an application name and a key name, kept
// in one SQLite database per user.
//
// Names compare byte for byte (they are stored as blobs). Values are bytes. Every write is a
// transaction in WAL mode with full synchronisation, so a process killed in the middle of a write
// leaves the old or the new value, never a torn one. A file that is not a profile is never written
// to: Open reports it and gives no store.
//
// The ProgramListService (programs/programs.h) keeps its tables in the same database and works
// through the same connection: the store runs its SQL for it (statements with bound values,
// transactions, the schema questions), so that no one outside this library holds the connection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error_or.h"
#include "base/little_endian.h"

struct sqlite3;

namespace profile {

// Where the user's profile lives: $XDG_CONFIG_HOME/pallaster/profile.db, else
// ~/.config/pallaster/profile.db. Empty when neither variable gives a directory.
std::string DefaultProfilePath();

enum class OpenStatus {
  Ok,
  CannotOpen,   // missing directory that cannot be made, unreadable file, I/O error
  NotAProfile,  // the file exists and holds something else; it was left untouched
  Damaged,      // a profile whose size disagrees with its header or whose tables are missing; untouched
  Newer,        // a profile in a newer format than this program knows; untouched
};

// The profile format this program reads and writes (the database's user_version). A profile of a
// higher version is refused: whatever changed in it cannot be kept by a program that does not
// know it.
inline constexpr int64_t kFormatVersion = 1;

// Called before every write the database makes to any of its files (database, journal, WAL,
// shared memory). Answering true makes that write fail as it would on a full disk. Tests use it to
// stand in for a full disk; production code passes nothing.
using WriteFault = std::function<bool()>;

struct OpenOptions {
  WriteFault writeFault;
  // How long a write, or Lock, waits for another process that holds the database.
  int busyTimeoutMs = 5000;
};

class ProfileStore;
class Statement;
class StatementCache;
class BackgroundCheck;
struct FaultVfsState;

struct OpenResult {
  std::unique_ptr<ProfileStore> store;  // null unless status is Ok
  OpenStatus status = OpenStatus::CannotOpen;
  std::string message;  // what went wrong, for logs and tools
};

class ProfileStore {
 public:
  // Opens the profile at path, creating it (and its directory) when it does not exist. An empty
  // file is taken as a new profile. A profile that can be read but not written (permission bits
  // without write, a folder where the journal cannot be made, a read-only file system) is opened
  // read-only: reads work, writes fail.
  //
  // Opening checks only what costs next to nothing: the file's size against its header, the tables
  // and the format version. The full integrity check begins at open on a read-only connection of
  // its own in a thread, and the first write transaction waits for its answer (or runs it itself
  // when it could not say, or when another process wrote in the meantime); a profile that fails it
  // takes no write at all (Damaged() then answers true). Reads before the answer read what is
  // there; on a damaged file they may fail, never write.
  static OpenResult Open(std::string_view path, OpenOptions options = {});

  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  // The absolute path the store was opened on.
  const std::string& Path() const { return path_; }
  bool ReadOnly() const { return readOnly_; }
  // Waits for the integrity check begun at open and answers whether it found the database damaged;
  // every write then fails and the file stays as it is. False while no check has said so (none
  // was needed, it could not say, or it found the database sound).
  bool Damaged();

  // Size of the record in bytes; none when the record does not exist or cannot be read.
  std::optional<uint32_t> QuerySize(std::string_view app, std::string_view key);

  // Copies the record into buffer and answers the number of bytes copied: the record's size, or
  // the buffer's size when the buffer is smaller (compare with QuerySize to see that). None when
  // the record does not exist or cannot be read.
  std::optional<size_t> ReadBinary(std::string_view app, std::string_view key, std::span<uint8_t> buffer);

  // The whole record; none when it does not exist or cannot be read.
  std::optional<std::vector<uint8_t>> Read(std::string_view app, std::string_view key);

  // Writes the record; empty data removes the key. A failure, and the old value stands, when a
  // name is empty (InvalidName) or the store cannot be written: read-only (AccessDenied), full disk
  // (DiskFull), another process holding it past the time-out (SharingViolation), damaged or any
  // other fault (StoreFailed).
  kernel::ErrorOr<void> WriteBinary(std::string_view app, std::string_view key, std::span<const uint8_t> data);

  // Reads a text record: the bytes up to the first NUL. The default when missing or unreadable.
  std::string ReadText(std::string_view app, std::string_view key, std::string_view fallback);

  // Reads a text record as a decimal integer ("1" reads as 1; leading blanks and a sign are
  // allowed). The default when missing, unreadable or not a number.
  int64_t ReadInt(std::string_view app, std::string_view key, int64_t fallback);

  // Writes text with its terminating NUL, as text records have always been stored.
  kernel::ErrorOr<void> WriteText(std::string_view app, std::string_view key, std::string_view text);

  // Keys of one application, in byte order; for tools.
  std::vector<std::string> Keys(std::string_view app);

  // Exclusive use of the whole database until Unlock: other processes wait (up to the busy
  // time-out) and then fail. Calls nest; the outermost Unlock commits. A failure when the lock could
  // not be had in time (SharingViolation) or the database is damaged (StoreFailed). Writes made
  // through this store while locked belong to the lock's transaction.
  kernel::ErrorOr<void> Lock();
  // Commits what was written under the lock. A failure when nothing was locked (InvalidFunction)
  // or the commit failed, with the commit's reason (the changes are then rolled back).
  kernel::ErrorOr<void> Unlock();
  bool Locked() const { return lockDepth_ > 0; }

  // Takes the answer of the integrity check the first time it is asked, inside an open write
  // transaction, and runs the check there when the answer is not known to hold for what this
  // connection now sees. False when the database is damaged.
  bool CheckedBeforeWrite();

  // ---- SQL on the store's connection, for the program-list service that keeps its tables here.
  // Hold Mutex() for as long as a statement of the store lives (profile/statement.h has the
  // statement: values are always bound, never spliced into the SQL text).
  std::recursive_mutex& Mutex() const { return mutex_; }
  // A statement prepared for this use alone.
  Statement Prepare(const char* sql);
  // A statement kept prepared for the next use of the same text; sql must live as long as the
  // store (a literal, or a static string).
  Statement Kept(const char* sql);
  // Runs SQL without parameters (schema and transaction control only).
  kernel::ErrorOr<void> Exec(const char* sql);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int64_t Changes() const;
  // True while a transaction is open on the connection (the lock's, a WriteTransaction's, a read).
  bool InTransaction() const;
  // SQLite's text for the last failure, for messages in logs and tools.
  std::string SqlError() const;
  // The columns of `columns` that the table lacks, all of them when the table does not exist;
  // empty when it has them all (more columns are fine: a later version may add some).
  std::vector<std::string> MissingColumns(std::string_view table, std::span<const std::string_view> columns);

  // After every commit the store touches a file beside the database (its path plus "-changed"),
  // so that watchers in other processes wake once the commit is visible. The WAL file changes
  // too, but before the commit can be read.
  static std::string SignalPath(std::string_view databasePath) { return std::string(databasePath) + "-changed"; }
  void SignalCommit();

 private:
  friend class WriteTransaction;
  friend class ReadTransaction;
  ProfileStore() = default;
  bool Initialise(std::string& message);
  // Why an existing profile cannot be used (its format version, its tables), checked on open.
  std::optional<std::pair<OpenStatus, std::string>> Refusal();
  enum class Integrity { Unknown, Sound, Damaged };
  // Waits for the check begun at open, when one is running, and keeps what it found.
  void TakeCheckAnswer();

  std::string path_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  bool fresh_ = false;
  Integrity integrity_ = Integrity::Unknown;
  int lockDepth_ = 0;
  int signalFd_ = -1;
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<FaultVfsState> faultVfs_;
  std::unique_ptr<StatementCache> statements_;
  // The check begun at open, until its answer is taken; the data version the connection read
  // just before it began.
  std::unique_ptr<BackgroundCheck> check_;
  std::optional<int64_t> checkVersion_;
};

// A write transaction on the store's connection: BEGIN IMMEDIATE when none is open, otherwise a
// savepoint inside the open one (the lock's, or an outer WriteTransaction's). Rolls back unless
// Commit succeeds. Holds the store's mutex for its lifetime. Failures carry the reason as the
// store's writes do (AccessDenied on a read-only store, SharingViolation, DiskFull, StoreFailed).
class WriteTransaction {
 public:
  explicit WriteTransaction(ProfileStore& store);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  // Whether it began, and why not.
  kernel::ErrorOr<void> Begun() const { return failure_; }
  // A transaction that did not begin answers why; one already committed, InvalidFunction.
  kernel::ErrorOr<void> Commit();

 private:
  enum class State { Failed, Open, Done };
  std::unique_lock<std::recursive_mutex> guard_;
  ProfileStore& store_;
  sqlite3* db_;
  bool savepoint_ = false;
  State state_ = State::Failed;
  kernel::Error failure_ = kernel::Error::StoreFailed;
};

// A read transaction on the store's connection, so that several statements see one state of the
// database, when none is open (inside an open one they see that one's). Holds the store's mutex
// for its lifetime; writes nothing.
class ReadTransaction {
 public:
  explicit ReadTransaction(ProfileStore& store);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> guard_;
  sqlite3* db_;
  bool begun_ = false;
};

// A read-only connection of its own on a profile's file, for a reader on another thread (the
// program list's change watcher), so that it never waits for the store's mutex.
class ProfileReader {
 public:
  // None when the file cannot be opened.
  static std::unique_ptr<ProfileReader> Open(std::string_view path, int busyTimeoutMs);
  ~ProfileReader();
  ProfileReader(const ProfileReader&) = delete;
  ProfileReader& operator=(const ProfileReader&) = delete;

  Statement Prepare(const char* sql);
  kernel::ErrorOr<void> Exec(const char* sql);

 private:
  explicit ProfileReader(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// The 22-byte "WindowPos" record, little-endian. The same bytes are the initial position inside
// a ProgramDetails record.
struct WindowPos {
  static constexpr size_t kSize = 22;
  // Flag bits as the window system reports a window's position.
  static constexpr uint16_t kFlagSize = 0x0001, kFlagMove = 0x0002, kFlagZOrder = 0x0004,
                            kFlagShow = 0x0008, kFlagHide = 0x0010, kFlagNoRedraw = 0x0020,
                            kFlagNoAdjust = 0x0040, kFlagActivate = 0x0080,
                            kFlagMinimized = 0x0400, kFlagMaximized = 0x0800;
  uint16_t flags = 0;
  int16_t cy = 0;  // height
  int16_t cx = 0;  // width
  int16_t y = 0;   // lower-left corner
  int16_t x = 0;
  uint8_t unused[8] = {};  // window handles of the position record; ignored when read
  int16_t xIcon = 0;       // minimized window's icon
  int16_t yIcon = 0;
  friend bool operator==(const WindowPos&, const WindowPos&) = default;
};

// None when fewer than 22 bytes are given.
std::optional<WindowPos> ReadWindowPos(std::span<const uint8_t> bytes);
// Writes exactly 22 bytes; false when out is shorter.
bool WriteWindowPos(const WindowPos& pos, std::span<uint8_t> out);

}  // namespace profile
