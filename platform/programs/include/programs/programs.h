// ProgramListService: the user's program groups and program definitions, kept in the profile
// database beside the settings records, with change notices to one registered starter window.
//
// Handles: a group's number (1 to 999) sits in the high 16 bits with the low 16 bits clear; a
// program's handle is its group's number in the high 16 bits and the program's number (1 to 65535)
// in the low 16 bits. All bits set names the list of groups; 0 names nothing and means failure.
// Numbers come from counters that only grow, so a handle is not handed out again soon after its
// item went away.
//
// The listed order of a group's programs is the group's order record, "VY_ProgramList###" /
// "ProgramEntry" in the profile: 67-byte entries, each beginning with a program's handle. Anyone
// may rewrite that record (between Lock and Unlock) to reorder the group; programs the record does
// not name follow in the order of their handles, and entries naming no program of the group are
// ignored.
//
// Records that cross to callers keep their byte layouts, little-endian. Where a record holds the
// address of a text, it holds the text's offset from the start of the buffer the record is in;
// the readers below turn those into texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error_or.h"
#include "base/program_types.h"
#include "profile/profile.h"

namespace programs {

using ProgramHandle = uint32_t;
inline constexpr ProgramHandle kNoHandle = 0;
inline constexpr ProgramHandle kGroupList = 0xFFFFFFFFu;

inline constexpr uint32_t GroupNumber(ProgramHandle h) { return h >> 16; }
inline constexpr bool IsGroupHandle(ProgramHandle h) {
  return h != kGroupList && GroupNumber(h) != 0 && (h & 0xFFFFu) == 0;
}
inline constexpr bool IsProgramHandle(ProgramHandle h) {
  return h != kGroupList && GroupNumber(h) != 0 && (h & 0xFFFFu) != 0;
}
inline constexpr ProgramHandle GroupOf(ProgramHandle program) { return program & 0xFFFF0000u; }

// Flags byte.
enum : uint8_t {
  kFlagOpenAtStartup = 0x80,
  kFlagRunOnOpen = 0x40,
  kFlagProtected = 0x02,
  kFlagHidden = 0x01,
};

// Change codes of ProgramListChange notices; the group handle names the group concerned.
enum ChangeCode : uint32_t {
  kChangeProgramChanged = 1,  // a program's definition changed (its icon may have, too)
  kChangeProgramAdded = 2,    // a program was added, or the group's order record was rewritten
  kChangeProgramRemoved = 3,  // a program was removed
  kChangeGroupChanged = 4,    // a group was renamed or its flags changed
  kChangeGroupCreated = 5,    // a group was created (the handle is the new group's)
  kChangeGroupDestroyed = 6,  // a group was destroyed (the handle is the old group's)
};

inline constexpr size_t kMaxTitle = 60;   // bytes, without the terminator
inline constexpr size_t kMaxText = 259;   // bytes of any other text, without the terminator

// ---- ProgramTitle: 16 bytes per item -------------------------------------------------------
// +0 u32 handle, +4 u8 type, +5 u8 flags, +6 6 bytes not used, +12 u32 offset of the title.
inline constexpr size_t kTitleRecordSize = 16;

struct TitleEntry {
  ProgramHandle handle = 0;
  uint8_t type = 0;
  uint8_t flags = 0;
  std::string_view title;  // points into the buffer it was read from
};

// Reads count title records from a buffer filled by QueryTitles; none when a record or its title
// lies outside the buffer or a title has no terminator.
std::optional<std::vector<TitleEntry>> ReadTitles(std::span<const uint8_t> buffer, uint32_t count);

// ---- ProgramDetails: 64 bytes, texts after it ----------------------------------------------
// +0 u32 record length (64), +4 u8 type, +5 u8 flags, +6 6 reserved, +12 title, +16 executable,
// +20 parameters, +24 working directory, +28 icon file, +32 environment (each a u32 offset of a
// NUL-terminated text, 0 for none), +36 22-byte WindowPos, +58 6 reserved.
inline constexpr size_t kDetailsRecordSize = 64;
inline constexpr size_t kDetailsPositionOffset = 36;

// A program's (or group's) definition as plain values.
struct ProgramDefinition {
  uint8_t type = kTypeDefault;
  uint8_t flags = 0;
  std::optional<std::string> title;
  std::optional<std::string> executable;
  std::optional<std::string> parameters;
  std::optional<std::string> directory;
  std::optional<std::string> icon;
  std::optional<std::string> environment;
  profile::WindowPos position;
  friend bool operator==(const ProgramDefinition&, const ProgramDefinition&) = default;
};

// Bytes a ProgramDetails record with these texts needs.
size_t DetailsSize(const ProgramDefinition& def);
// Writes the record at the start of buffer and the texts right after it, in field order. Answers
// the bytes used, 0 when the buffer is too small (nothing is then relied on in it).
size_t WriteDetails(const ProgramDefinition& def, std::span<uint8_t> buffer);

// Reads a ProgramDetails record at the start of buffer. Its text offsets count from the start of
// buffer, so texts may sit anywhere in it (in the 260-byte slots of a work buffer, say). None when
// the buffer is shorter than the record or an offset is neither 0 nor a terminated text inside the
// buffer past the record.
std::optional<ProgramDefinition> ReadDetails(std::span<const uint8_t> buffer);

// Field-by-field reading of a ProgramDetails record, for callers that edit it in place.
class DetailsRecord {
 public:
  explicit DetailsRecord(std::span<const uint8_t> buffer) : b_(buffer) {}
  // The accessors answer 0, none or an empty position for a buffer shorter than the record.
  bool Valid() const { return b_.size() >= kDetailsRecordSize; }
  uint32_t Length() const { return Valid() ? le::GetU32(b_, 0) : 0; }
  uint8_t Type() const { return Valid() ? b_[4] : 0; }
  uint8_t Flags() const { return Valid() ? b_[5] : 0; }
  // Each text: none when its offset is 0 or does not lead to a terminated text in the buffer.
  std::optional<std::string_view> Title() const { return Text(12); }
  std::optional<std::string_view> Executable() const { return Text(16); }
  std::optional<std::string_view> Parameters() const { return Text(20); }
  std::optional<std::string_view> Directory() const { return Text(24); }
  std::optional<std::string_view> Icon() const { return Text(28); }
  std::optional<std::string_view> Environment() const { return Text(32); }
  profile::WindowPos Position() const {
    if (!Valid()) return {};
    return *profile::ReadWindowPos(b_.subspan(kDetailsPositionOffset, profile::WindowPos::kSize));
  }
  // The offset stored at a text field (12, 16, ... 32): 0, or where the text begins in the buffer.
  uint32_t TextOffset(size_t field) const { return Valid() && field <= 32 ? le::GetU32(b_, field) : 0; }
  std::optional<std::string_view> Text(size_t field) const;

 private:
  std::span<const uint8_t> b_;
};

// ---- The order record: 67 bytes per program ------------------------------------------------
// +0 u32 handle; the service writes +4 u8 type, +5 u8 flags and +6 the title padded with NULs to
// 61 bytes, as a readable copy; it never reads them back, and callers move them unchanged.
inline constexpr size_t kOrderEntrySize = 67;
inline constexpr std::string_view kOrderKey = "ProgramEntry";
// "VY_ProgramList" followed by the group's number as three digits; empty for a number above 999.
std::string OrderAppName(ProgramHandle group);
// The handles of the whole entries in an order record, in order; a partial entry at the end is
// ignored.
std::vector<ProgramHandle> ReadOrderHandles(std::span<const uint8_t> record);

// ---- The service ----------------------------------------------------------------------------

// The program list answers with the platform's results (base/error_or.h): a value or the code
// saying why there is none. Its own reasons are NotFound, InvalidTitle, DuplicateTitle,
// InvalidRecord, NotEmpty, NoRoom, BufferTooSmall and StoreFailed (base/error.h).
using kernel::Error;
template <class T>
using ErrorOr = kernel::ErrorOr<T>;
// The program list's reasons in words, for messages.
std::string_view ErrorText(Error e);

// Called on the service's watcher thread; must be safe to call from there.
using ChangeReceiver = std::function<void(uint32_t window, uint32_t changeCode, uint32_t groupHandle)>;
using WholeListReceiver = std::function<void(uint32_t window)>;

// One group with its programs in listed order, for tools that export or replace the whole list.
struct GroupContent {
  std::string title;
  uint8_t flags = 0;
  std::vector<ProgramDefinition> programs;
  friend bool operator==(const GroupContent&, const GroupContent&) = default;
};

class ChangeWatcher;

// One thread at a time uses a service object; the store's connection underneath is shared safely
// with other users of the same ProfileStore. Notices are delivered on the service's own watcher
// thread. Every operation answers its own result, which carries the reason of a failure: nothing
// is left on the object for a later caller to read.
class ProgramListService {
 public:
  // Adds the service's tables to the store's database when they are missing. The store must
  // outlive the service. None (with a message) when the tables cannot be made.
  static std::unique_ptr<ProgramListService> Open(profile::ProfileStore& store, std::string* message = nullptr);
  ~ProgramListService();
  ProgramListService(const ProgramListService&) = delete;
  ProgramListService& operator=(const ProgramListService&) = delete;

  // Sends every later change of the program list, whoever makes it (this process or another on
  // the same database), to the receivers with this window. A second call replaces the first.
  // Notices arrive on the service's watcher thread, in the order the changes were committed.
  // StoreFailed when the watcher cannot be started.
  ErrorOr<void> RegisterStarter(uint32_t window, ChangeReceiver onChange, WholeListReceiver onWholeList);
  void UnregisterStarter();

  // The size of a title query's answer: its bytes and the number of items.
  struct TitleCount {
    uint32_t bytes = 0;
    uint32_t count = 0;
  };
  // The items of a group (the groups, for kGroupList) in listed order, as ProgramTitle records
  // followed by their titles. Answers the bytes needed for all of them and their count, also when
  // buffer is empty (the size query). With a buffer: fills it when it is large enough, otherwise
  // fails with BufferTooSmall. An empty or unknown group answers 0 items. Hidden items are
  // included; showing them is the caller's choice.
  ErrorOr<TitleCount> QueryTitles(ProgramHandle group, std::span<uint8_t> buffer);
  // Answers for groups of at least this many programs are kept across starts in the user's cache
  // folder (src/title_cache.h) and taken from there while the group is unchanged; 0 keeps and
  // takes none. A few dozen rows are read about as fast as the file; 500 take ten times its cost.
  static constexpr size_t kCacheTitlesFrom = 100;
  void CacheTitlesFrom(size_t programs) { cacheTitlesFrom_ = programs; }

  // A program's or group's ProgramDetails record with its texts. Empty buffer: the size needed.
  // With a buffer: the size used, or BufferTooSmall. NotFound when no item has that handle. A
  // group's record has type 5, its flags and its title, and no other texts.
  ErrorOr<uint32_t> QueryDefinition(ProgramHandle handle, std::span<uint8_t> buffer);

  // Adds a program from a ProgramDetails record (offsets from the start of details) at the end of
  // a group's order. Answers the new handle. The title must be valid and unique in the group; the
  // type may be any but 5; texts are at most 259 bytes.
  ErrorOr<ProgramHandle> AddProgram(std::span<const uint8_t> details, ProgramHandle group);

  // For a program: replaces its definition (same rules as AddProgram; the flags are taken whole).
  // For a group: renames it to the record's title and takes only bits 0x80 and 0x40 of the
  // record's flags.
  ErrorOr<void> ChangeProgram(ProgramHandle handle, std::span<const uint8_t> details);

  ErrorOr<void> RemoveProgram(ProgramHandle handle);

  // Creates a group at the end of the list of groups. visibility is its flags byte: 0 for an
  // ordinary group; tools may pass kFlagHidden and kFlagProtected. Fails for an invalid or
  // duplicate title, with no number left, or when the store fails.
  ErrorOr<ProgramHandle> CreateGroup(std::string_view title, uint8_t visibility);

  // Destroys an empty group and its order record. Refuses a group that still has programs.
  ErrorOr<void> DestroyGroup(ProgramHandle handle);

  // Exclusive use of the program list (the whole profile database) until Unlock; other processes
  // that want to write wait up to the store's busy time-out and then fail. Reads go on.
  // StoreFailed when the lock could not be had in time. Unlock commits and fails when nothing was
  // locked.
  ErrorOr<void> Lock();
  ErrorOr<void> Unlock();

  // ---- Beyond what Pallaster asks; for tools -------------------------------------------------
  // Sets the whole flags byte of a group or program (protected, hidden, start-up bits).
  ErrorOr<void> SetFlags(ProgramHandle handle, uint8_t flags);
  // A group by its exact title; kNoHandle when there is none (or the store cannot be read).
  ProgramHandle FindGroup(std::string_view title);
  // A program of a group by its exact title; kNoHandle when there is none.
  ProgramHandle FindProgram(ProgramHandle group, std::string_view title);
  // NotFound when no item has that handle, StoreFailed when the store cannot be read.
  ErrorOr<ProgramDefinition> Definition(ProgramHandle handle);
  // All groups with their programs, in listed order.
  ErrorOr<std::vector<GroupContent>> Snapshot();
  // Replaces the whole list with the given one in one transaction and sends the whole-list
  // notice. Every title and record is checked first; on any failure nothing changes.
  ErrorOr<void> ReplaceAll(const std::vector<GroupContent>& groups);
  // Runs body in one transaction (nested inside a lock or another batch); it commits when body
  // succeeds, and everything body did is undone when it fails, with body's error as the answer.
  ErrorOr<void> Batch(const std::function<ErrorOr<void>()>& body);

  // ---- Programs made from files outside the list (the desktop's applications) ---------------
  // A program as its file describes it: the file's id and the action within it (empty for the
  // file's main program), the group a new program goes to, and its definition.
  struct Sourced {
    std::string source, action, group;
    ProgramDefinition definition;
  };
  struct SyncCounts {
    size_t added = 0, updated = 0, removed = 0, unchanged = 0;
    size_t users = 0;                  // left alone: changed or removed by the user
    std::vector<std::string> skipped;  // one line per program that could not be taken, with the reason
  };
  // Brings the list in line with the files, in one transaction: a program not yet in the list is
  // added to its group (created when missing) unless the group already holds its title; a program
  // that still comes from its file takes the file's title, type, executable, parameters, working
  // directory and icon (its flags, environment and position stay); a program whose file is gone
  // is removed. A program its user changed (ChangeProgram on what the files give) or removed
  // stays as the user left it, and groups are never destroyed. Linear in the number of programs.
  ErrorOr<SyncCounts> SyncSources(const std::vector<Sourced>& found);
  // The file a program came from, when it still comes from it: {source, action}.
  std::optional<std::pair<std::string, std::string>> SourceOf(ProgramHandle handle);

 private:
  explicit ProgramListService(profile::ProfileStore& store);
  ErrorOr<ProgramHandle> AddDefinition(const ProgramDefinition& def, ProgramHandle group, bool writeOrder);
  bool WriteOrder(ProgramHandle group, const std::vector<ProgramHandle>& order);
  std::vector<ProgramHandle> ListedOrder(ProgramHandle group);
  std::vector<ProgramHandle> ListedOrder(ProgramHandle group, std::vector<ProgramHandle> members);
  bool Notify(uint32_t code, ProgramHandle group);
  // The program-source bookkeeping of ChangeProgram and RemoveProgram (src/sources.cpp).
  bool MarkUsers(ProgramHandle handle, const ProgramDefinition& before, const ProgramDefinition& after);
  bool ForgetSource(ProgramHandle handle);

  profile::ProfileStore& store_;
  std::unique_ptr<ChangeWatcher> watcher_;
  // The answer of the last size query of QueryTitles, for the fill that follows it: callers ask
  // twice, and the query with its order record is most of a refresh. Any change of ours drops it.
  struct TitleAnswer {
    ProgramHandle group = 0;
    uint32_t count = 0;
    std::vector<uint8_t> bytes;
  };
  std::optional<TitleAnswer> sizedTitles_;
  size_t cacheTitlesFrom_ = kCacheTitlesFrom;
};

// Checks a definition as AddProgram would (for a program, not a group).
Error CheckProgram(const ProgramDefinition& def);
// Checks a title: present, not empty, at most 60 bytes.
bool ValidTitle(std::string_view title);

}  // namespace programs
