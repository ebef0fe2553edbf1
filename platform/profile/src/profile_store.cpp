#include "profile/profile.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fault_vfs.h"
#include "file_header.h"
#include "integrity_check.h"
#include "sql.h"
#include "profile/statement.h"

namespace profile {
namespace {

// "PLST" in the database header marks a file as one of our profiles.
constexpr int64_t kApplicationId = 0x504C5354;

bool ValidName(std::string_view name) { return !name.empty(); }

std::optional<int64_t> PragmaInt(sqlite3* db, const char* sql, int* rcOut = nullptr) {
  Statement st(db, sql);
  int rc = st.Step();
  if (rcOut) *rcOut = st.Ok() ? rc : sqlite3_errcode(db);
  if (rc != SQLITE_ROW) return std::nullopt;
  return st.Int(0);
}

// Whether the database passes SQLite's quick structural check (which only reads); a check that
// cannot say counts as damage here, where the answer is needed now.
bool Intact(sqlite3* db) { return QuickCheck(db) == CheckAnswer::Sound; }

// Whether this process can change the file: its permission bits (honoured even for a superuser, so
// that a profile made read-only stays unchanged), the file system, and the folder, where the
// write-ahead log and its index are made beside it.
bool Writable(const std::string& path, const struct stat& st) {
  if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) return false;
  const std::string dir = std::filesystem::path(path).parent_path().string();
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

// A file: URI for the path, every byte that is not plainly safe percent-encoded.
std::string FileUri(std::string_view path, std::string_view query) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kDigits[c >> 4];
      uri += kDigits[c & 15];
    }
  }
  uri += '?';
  uri += query;
  return uri;
}

constexpr std::string_view kProfileColumns[] = {"app", "key", "value"};

bool IsWal(sqlite3* db) {
  Statement st(db, "PRAGMA journal_mode");
  return st.Step() == SQLITE_ROW && st.Text(0) == "wal";
}

// SQLite keeps memory statistics under one process-wide mutex taken at every allocation, and
// every statement allocates (this build has no lookaside): the integrity check's thread, the
// watcher's and the start-up's would take turns at it. Nothing here reads those statistics. The
// setting must come before SQLite's first use; when something used it first, it stays on.
void LeaveOutMemoryStatistics() {
  static const bool done = [] {
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)done;
}

}  // namespace

std::string DefaultProfilePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  if (config && *config) {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    base = std::filesystem::path(home) / ".config";
  }
  return (base / "pallaster" / "profile.db").string();
}

namespace detail {

kernel::Error FromSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kernel::Error::None;
    case SQLITE_FULL:
      return kernel::Error::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kernel::Error::AccessDenied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kernel::Error::SharingViolation;
    case SQLITE_NOMEM:
      return kernel::Error::NotEnoughMemory;
    default:
      return kernel::Error::StoreFailed;
  }
}

kernel::Error LastFailure(sqlite3* db) {
  const kernel::Error e = FromSqlite(sqlite3_extended_errcode(db));
  return e == kernel::Error::None ? kernel::Error::StoreFailed : e;
}

kernel::ErrorOr<void> Exec(sqlite3* db, const char* sql) {
  return FromSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

std::vector<std::string> MissingColumns(sqlite3* db, std::string_view table, std::span<const std::string_view> columns) {
  // The usual answer, nothing missing, is found in the schema SQLite has already parsed, without
  // compiling a statement per table; anything else is worked out by the pragma below.
  const std::string name(table);
  const bool all = std::all_of(columns.begin(), columns.end(), [&](std::string_view c) {
    return sqlite3_table_column_metadata(db, "main", name.c_str(), std::string(c).c_str(), nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
  });
  if (all) return {};
  std::vector<std::string> have;
  // The pragma itself, not its table-valued form: that one is compiled as a query on a virtual
  // table, several times the work at every open. The name goes in quoted (%w), never as SQL.
  const std::unique_ptr<char, decltype(&sqlite3_free)> sql(
      sqlite3_mprintf("PRAGMA table_info(\"%w\")", name.c_str()), &sqlite3_free);
  if (!sql) return {columns.begin(), columns.end()};
  Statement st(db, sql.get());
  while (st.Step() == SQLITE_ROW) have.push_back(st.Text(1));
  std::vector<std::string> missing;
  for (std::string_view c : columns)
    if (std::find(have.begin(), have.end(), c) == have.end()) missing.emplace_back(c);
  return missing;
}

}  // namespace detail


OpenResult ProfileStore::Open(std::string_view pathView, OpenOptions options) {
  LeaveOutMemoryStatistics();
  OpenResult result;
  std::string path(pathView);
  if (path.empty()) {
    result.message = "no profile path";
    return result;
  }
  std::unique_ptr<ProfileStore> store(new ProfileStore());
  // Absolute, because starting a program changes the current directory for a while and the
  // signal file and watchers open this path later.
  std::error_code absEc;
  auto absolute = std::filesystem::absolute(path, absEc);
  if (!absEc) path = absolute.string();
  store->path_ = path;

  struct stat st{};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    result.status = OpenStatus::NotAProfile;
    result.message = path + " is not a regular file";
    return result;
  }
  // A file cut short or grown since its last write: SQLite would read the missing part as zeros
  // and its quick check can miss that. Checked on the bytes, before SQLite opens the file.
  FileHeader header;
  if (exists && st.st_size > 0) {
    header = ReadFileHeader(path);
    if (!header.problem.empty()) {
      result.status = OpenStatus::Damaged;
      result.message = path + " " + header.problem;
      return result;
    }
  }
  int flags = SQLITE_OPEN_READWRITE;
  std::string target = path;
  if (!exists) {
    std::error_code ec;
    auto dir = std::filesystem::path(path).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (ec) {
      result.message = "cannot create " + dir.string() + ": " + ec.message();
      return result;
    }
    flags |= SQLITE_OPEN_CREATE;
  } else if (!Writable(path, st)) {
    flags = SQLITE_OPEN_READONLY;
    store->readOnly_ = true;
    // Reading a database in WAL mode needs its log and index, which cannot be made where the
    // folder or the file system takes no new file. With no log left beside it the file is the
    // whole database, and nobody here can change it: it is read as immutable.
    if (header.walMode && !header.walFrames) {
      const std::string dir = std::filesystem::path(path).parent_path().string();
      if (::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) != 0) {
        flags |= SQLITE_OPEN_URI;
        target = FileUri(path, "immutable=1");
      }
    }
  }

  const char* vfsName = nullptr;
  if (options.writeFault) {
    store->faultVfs_ = std::make_unique<FaultVfsState>(std::move(options.writeFault));
    if (!store->faultVfs_->registered) {
      result.message = "cannot register the fault VFS";
      return result;
    }
    vfsName = store->faultVfs_->name.c_str();
  }
  if (sqlite3_open_v2(target.c_str(), &store->db_, flags, vfsName) != SQLITE_OK) {
    result.message = "cannot open " + path + ": " + (store->db_ ? sqlite3_errmsg(store->db_) : "out of memory");
    return result;
  }
  store->statements_ = std::make_unique<StatementCache>(store->db_);
  sqlite3_busy_timeout(store->db_, options.busyTimeoutMs);
  sqlite3_extended_result_codes(store->db_, 1);

  // Only reads happen until the file is known to be ours or empty.
  int rc = SQLITE_OK;
  auto appId = PragmaInt(store->db_, "PRAGMA application_id", &rc);
  if (!appId) {
    bool notDb = (rc & 0xff) == SQLITE_NOTADB;
    result.status = notDb ? OpenStatus::NotAProfile : OpenStatus::CannotOpen;
    result.message = path + (notDb ? " is not a profile" : std::string(": ") + sqlite3_errmsg(store->db_));
    return result;
  }
  if (*appId != kApplicationId) {
    auto objects = PragmaInt(store->db_, "SELECT count(*) FROM sqlite_schema");
    if (*appId != 0 || !objects || *objects != 0) {
      result.status = OpenStatus::NotAProfile;
      result.message = path + " is not a profile";
      return result;
    }
    // A damaged file can look empty; making it a profile would write to it before failing.
    if (!Intact(store->db_)) {
      result.status = OpenStatus::NotAProfile;
      result.message = path + " is a damaged database, not a profile";
      return result;
    }
    if (store->readOnly_) {
      result.message = path + " is empty and read-only";
      return result;
    }
    store->integrity_ = Integrity::Sound;
  } else {
    if (auto problem = store->Refusal()) {
      result.status = problem->first;
      result.message = path + " " + problem->second;
      return result;
    }
  }
  store->fresh_ = *appId != kApplicationId;
  if (!store->Initialise(result.message)) {
    return result;
  }
  // The full check runs beside whatever comes next (at 50,000 programs it reads for some 30 ms);
  // the first write, and Damaged(), wait for its answer.
  if (store->integrity_ == Integrity::Unknown) {
    store->checkVersion_ = PragmaInt(store->db_, "PRAGMA data_version");
    store->check_ = std::make_unique<BackgroundCheck>(target, flags);
  }
  result.status = OpenStatus::Ok;
  result.store = std::move(store);
  return result;
}

std::optional<std::pair<OpenStatus, std::string>> ProfileStore::Refusal() {
  auto version = PragmaInt(db_, "PRAGMA user_version");
  if (!version) return std::pair{OpenStatus::CannotOpen, std::string(": ") + sqlite3_errmsg(db_)};
  if (*version > kFormatVersion)
    return std::pair{OpenStatus::Newer, "is a profile of format " + std::to_string(*version) +
                                            ", newer than this program's " + std::to_string(kFormatVersion)};
  if (auto missing = detail::MissingColumns(db_, "profile_records", kProfileColumns); !missing.empty())
    return std::pair{OpenStatus::Damaged, std::string("is a profile without its records table (or its column ") +
                                              missing.front() + ")"};
  // With a write-ahead log left beside it (a process was killed after writing, or is writing now)
  // the newest pages are in the log, where the file's header tells nothing: that is left to the
  // full check, which every open begins.
  return std::nullopt;
}

void ProfileStore::TakeCheckAnswer() {
  if (!check_) return;
  const CheckAnswer answer = check_->Answer();
  check_.reset();
  if (integrity_ != Integrity::Unknown) return;
  if (answer == CheckAnswer::Damaged) integrity_ = Integrity::Damaged;
  if (answer == CheckAnswer::Sound) integrity_ = Integrity::Sound;
}

bool ProfileStore::Damaged() {
  std::lock_guard guard(mutex_);
  TakeCheckAnswer();
  return integrity_ == Integrity::Damaged;
}

bool ProfileStore::CheckedBeforeWrite() {
  std::lock_guard guard(mutex_);
  TakeCheckAnswer();
  // The check read the database as it was at open; if another connection has committed since,
  // what this write builds on is checked again, now under the write lock.
  if (integrity_ == Integrity::Sound && checkVersion_ && PragmaInt(db_, "PRAGMA data_version") != checkVersion_)
    integrity_ = Integrity::Unknown;
  checkVersion_.reset();
  if (integrity_ == Integrity::Unknown) integrity_ = Intact(db_) ? Integrity::Sound : Integrity::Damaged;
  return integrity_ == Integrity::Sound;
}

bool ProfileStore::Initialise(std::string& message) {
  if (readOnly_) {
    return true;
  }
  // Switching a database that is not yet in WAL mode writes its header: a damaged one is refused
  // first, so that it keeps every byte.
  const bool wal = !fresh_ && IsWal(db_);
  if (!fresh_ && !wal && !CheckedBeforeWrite()) {
    message = path_ + " is a damaged profile";
    return false;
  }
  // WAL keeps readers off the writer's back and makes an interrupted commit vanish on recovery
  // (a file in WAL mode stays in it: asking again changes nothing); FULL synchronisation makes a
  // commit durable once it answers.
  auto mode = wal ? std::string("wal") : [&] {
    Statement st(db_, "PRAGMA journal_mode=WAL");
    return st.Step() == SQLITE_ROW ? st.Text(0) : std::string();
  }();
  if (mode != "wal" || !detail::Exec(db_, "PRAGMA synchronous=FULL")) {
    message = path_ + ": cannot switch to WAL: " + sqlite3_errmsg(db_);
    return false;
  }
  if (!fresh_) return true;  // opening an existing profile writes nothing
  WriteTransaction tx(*this);
  if (!tx.Begun()) {
    message = path_ + ": " + sqlite3_errmsg(db_);
    return false;
  }
  // Another process may have made the profile between our check and our transaction.
  auto appId = PragmaInt(db_, "PRAGMA application_id");
  if (appId && *appId == kApplicationId) return tx.Commit().Ok();
  bool ok = detail::Exec(db_, "PRAGMA application_id=1347179348") &&  // kApplicationId
            detail::Exec(db_,
                 "CREATE TABLE IF NOT EXISTS profile_records("
                 " app BLOB NOT NULL, key BLOB NOT NULL, value BLOB NOT NULL,"
                 " PRIMARY KEY(app, key)) WITHOUT ROWID") &&
            detail::Exec(db_, "PRAGMA user_version=1");
  static_assert(kApplicationId == 1347179348 && kFormatVersion == 1);
  if (!ok || !tx.Commit()) {
    message = path_ + ": cannot create the profile: " + sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

ProfileStore::~ProfileStore() {
  check_.reset();  // its connection goes first, and its thread with it
  if (db_) {
    // The last connection to close copies the log into the file: not into one that is damaged or
    // was never checked, whose bytes stay as they are (the log stays beside it).
    if (integrity_ != Integrity::Sound && !readOnly_ && WalHasFrames(path_))
      sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (lockDepth_ > 0) (void)detail::Exec(db_, "ROLLBACK");
    statements_.reset();  // every statement goes before the connection
    sqlite3_close_v2(db_);
  }
  db_ = nullptr;
  if (signalFd_ >= 0) ::close(signalFd_);
  faultVfs_.reset();  // after the connection that used it
}

std::optional<uint32_t> ProfileStore::QuerySize(std::string_view app, std::string_view key) {
  std::lock_guard guard(mutex_);
  Statement st(db_, "SELECT length(value) FROM profile_records WHERE app=?1 AND key=?2");
  st.Bind(1, app);
  st.Bind(2, key);
  if (st.Step() != SQLITE_ROW) return std::nullopt;
  return static_cast<uint32_t>(st.Int(0));
}

std::optional<std::vector<uint8_t>> ProfileStore::Read(std::string_view app, std::string_view key) {
  std::lock_guard guard(mutex_);
  Statement st(*statements_, "SELECT value FROM profile_records WHERE app=?1 AND key=?2");
  st.Bind(1, app);
  st.Bind(2, key);
  if (st.Step() != SQLITE_ROW) return std::nullopt;
  auto b = st.Blob(0);
  return std::vector<uint8_t>(b.begin(), b.end());
}

std::optional<size_t> ProfileStore::ReadBinary(std::string_view app, std::string_view key, std::span<uint8_t> buffer) {
  auto value = Read(app, key);
  if (!value) return std::nullopt;
  size_t n = std::min(buffer.size(), value->size());
  if (n) std::memcpy(buffer.data(), value->data(), n);
  return n;
}

kernel::ErrorOr<void> ProfileStore::WriteBinary(std::string_view app, std::string_view key, std::span<const uint8_t> data) {
  if (!ValidName(app) || !ValidName(key)) return kernel::Error::InvalidName;
  if (readOnly_) return kernel::Error::AccessDenied;
  WriteTransaction tx(*this);
  if (auto begun = tx.Begun(); !begun) return begun;
  if (data.empty()) {
    Statement st(db_, "DELETE FROM profile_records WHERE app=?1 AND key=?2");
    st.Bind(1, app);
    st.Bind(2, key);
    if (!st.Run()) return detail::LastFailure(db_);
  } else {
    Statement st(db_, "INSERT OR REPLACE INTO profile_records(app, key, value) VALUES(?1, ?2, ?3)");
    st.Bind(1, app);
    st.Bind(2, key);
    st.Bind(3, data);
    if (!st.Run()) return detail::LastFailure(db_);
  }
  return tx.Commit();
}

std::string ProfileStore::ReadText(std::string_view app, std::string_view key, std::string_view fallback) {
  auto value = Read(app, key);
  if (!value) return std::string(fallback);
  std::string text(value->begin(), value->end());
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

int64_t ProfileStore::ReadInt(std::string_view app, std::string_view key, int64_t fallback) {
  auto value = Read(app, key);
  if (!value) return fallback;
  std::string text = ReadText(app, key, "");
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  int64_t out = 0;
  auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), out);
  if (ec != std::errc() || end == text.data() + i) return fallback;
  return out;
}

kernel::ErrorOr<void> ProfileStore::WriteText(std::string_view app, std::string_view key, std::string_view text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return WriteBinary(app, key, bytes);
}

std::vector<std::string> ProfileStore::Keys(std::string_view app) {
  std::lock_guard guard(mutex_);
  std::vector<std::string> keys;
  Statement st(db_, "SELECT key FROM profile_records WHERE app=?1 ORDER BY key");
  st.Bind(1, app);
  while (st.Step() == SQLITE_ROW) keys.push_back(st.Text(0));
  return keys;
}

kernel::ErrorOr<void> ProfileStore::Lock() {
  std::lock_guard guard(mutex_);
  if (lockDepth_ > 0) {
    ++lockDepth_;
    return {};
  }
  // Nothing can be changed in a read-only store anyway; a read transaction still keeps the view
  // stable.
  if (auto begun = detail::Exec(db_, readOnly_ ? "BEGIN DEFERRED" : "BEGIN EXCLUSIVE"); !begun) return begun;
  if (!readOnly_ && !CheckedBeforeWrite()) {
    (void)detail::Exec(db_, "ROLLBACK");
    return kernel::Error::StoreFailed;
  }
  lockDepth_ = 1;
  return {};
}

kernel::ErrorOr<void> ProfileStore::Unlock() {
  std::lock_guard guard(mutex_);
  if (lockDepth_ == 0) return kernel::Error::InvalidFunction;
  if (--lockDepth_ > 0) return {};
  auto committed = detail::Exec(db_, "COMMIT");
  if (committed) {
    SignalCommit();
    return {};
  }
  (void)detail::Exec(db_, "ROLLBACK");
  return committed;
}

void ProfileStore::SignalCommit() {
  std::lock_guard guard(mutex_);
  if (readOnly_) return;
  if (signalFd_ < 0) signalFd_ = ::open(SignalPath(path_).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  // Best effort: watchers also look again shortly after the WAL changes.
  if (signalFd_ >= 0 && ::pwrite(signalFd_, "\n", 1, 0) < 0) return;
}

Statement ProfileStore::Prepare(const char* sql) { return Statement(db_, sql); }
Statement ProfileStore::Kept(const char* sql) { return Statement(*statements_, sql); }
kernel::ErrorOr<void> ProfileStore::Exec(const char* sql) { return detail::Exec(db_, sql); }
int64_t ProfileStore::Changes() const { return sqlite3_changes64(db_); }
bool ProfileStore::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }
std::string ProfileStore::SqlError() const { return sqlite3_errmsg(db_); }
std::vector<std::string> ProfileStore::MissingColumns(std::string_view table, std::span<const std::string_view> columns) {
  return detail::MissingColumns(db_, table, columns);
}

std::unique_ptr<ProfileReader> ProfileReader::Open(std::string_view path, int busyTimeoutMs) {
  LeaveOutMemoryStatistics();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(std::string(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, busyTimeoutMs);
  return std::unique_ptr<ProfileReader>(new ProfileReader(db));
}
ProfileReader::~ProfileReader() { sqlite3_close_v2(db_); }
Statement ProfileReader::Prepare(const char* sql) { return Statement(db_, sql); }
kernel::ErrorOr<void> ProfileReader::Exec(const char* sql) { return detail::Exec(db_, sql); }

ReadTransaction::ReadTransaction(ProfileStore& store) : guard_(store.Mutex()), db_(store.db_) {
  begun_ = sqlite3_get_autocommit(db_) != 0 && detail::Exec(db_, "BEGIN DEFERRED").Ok();
}

ReadTransaction::~ReadTransaction() {
  if (begun_ && !detail::Exec(db_, "COMMIT")) (void)detail::Exec(db_, "ROLLBACK");
}

WriteTransaction::WriteTransaction(ProfileStore& store)
    : guard_(store.Mutex()), store_(store), db_(store.db_) {
  if (store.ReadOnly()) {
    failure_ = kernel::Error::AccessDenied;
    return;
  }
  savepoint_ = sqlite3_get_autocommit(db_) == 0;
  if (auto begun = detail::Exec(db_, savepoint_ ? "SAVEPOINT write_tx" : "BEGIN IMMEDIATE"); !begun) {
    failure_ = begun.Failure();
    return;
  }
  // The first write of the process checks the whole database first, under the write lock; a
  // damaged one takes nothing.
  if (!store.CheckedBeforeWrite()) {
    (void)detail::Exec(db_, savepoint_ ? "RELEASE write_tx" : "ROLLBACK");
    return;
  }
  state_ = State::Open;
  failure_ = kernel::Error::None;
}

WriteTransaction::~WriteTransaction() {
  if (state_ != State::Open) return;
  if (savepoint_) {
    (void)detail::Exec(db_, "ROLLBACK TO write_tx");
    (void)detail::Exec(db_, "RELEASE write_tx");
  } else {
    (void)detail::Exec(db_, "ROLLBACK");
  }
}

kernel::ErrorOr<void> WriteTransaction::Commit() {
  if (state_ == State::Done) return kernel::Error::InvalidFunction;
  if (state_ != State::Open) return failure_;
  auto committed = detail::Exec(db_, savepoint_ ? "RELEASE write_tx" : "COMMIT");
  if (!committed) return committed;  // the destructor rolls back
  state_ = State::Done;
  if (!savepoint_) store_.SignalCommit();
  return {};
}

std::optional<WindowPos> ReadWindowPos(std::span<const uint8_t> b) {
  if (b.size() < WindowPos::kSize) return std::nullopt;
  WindowPos p;
  p.flags = le::GetU16(b, 0);
  p.cy = static_cast<int16_t>(le::GetU16(b, 2));
  p.cx = static_cast<int16_t>(le::GetU16(b, 4));
  p.y = static_cast<int16_t>(le::GetU16(b, 6));
  p.x = static_cast<int16_t>(le::GetU16(b, 8));
  std::memcpy(p.unused, b.data() + 10, 8);
  p.xIcon = static_cast<int16_t>(le::GetU16(b, 18));
  p.yIcon = static_cast<int16_t>(le::GetU16(b, 20));
  return p;
}

bool WriteWindowPos(const WindowPos& p, std::span<uint8_t> b) {
  if (b.size() < WindowPos::kSize) return false;
  le::PutU16(b, 0, p.flags);
  le::PutU16(b, 2, static_cast<uint16_t>(p.cy));
  le::PutU16(b, 4, static_cast<uint16_t>(p.cx));
  le::PutU16(b, 6, static_cast<uint16_t>(p.y));
  le::PutU16(b, 8, static_cast<uint16_t>(p.x));
  std::memcpy(b.data() + 10, p.unused, 8);
  le::PutU16(b, 18, static_cast<uint16_t>(p.xIcon));
  le::PutU16(b, 20, static_cast<uint16_t>(p.yIcon));
  return true;
}

}  // namespace profile
