// The program-list operations on the profile database.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "programs/programs.h"
#include "items.h"
#include "title_cache.h"
#include "watcher.h"
#include "profile/statement.h"

namespace programs {

using profile::ReadTransaction;
using profile::Statement;
using profile::WriteTransaction;

namespace {

// The tables live beside the profile's records. program_changes is the change log that the
// watchers of every process read; the triggers put rewrites of an order record by anyone into it
// unless the service itself is writing the record (program_state.quiet, set and cleared inside
// the service's own transaction, so no other connection ever sees it set).
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS program_groups("
    " handle INTEGER PRIMARY KEY, title BLOB NOT NULL UNIQUE, flags INTEGER NOT NULL,"
    " next_program INTEGER NOT NULL DEFAULT 1)",
    "CREATE TABLE IF NOT EXISTS program_items("
    " handle INTEGER PRIMARY KEY, grp INTEGER NOT NULL, type INTEGER NOT NULL, flags INTEGER NOT NULL,"
    " title BLOB NOT NULL, executable BLOB, parameters BLOB, directory BLOB, icon BLOB, environment BLOB,"
    " position BLOB NOT NULL, UNIQUE(grp, title))",
    // Made for the title query, which now reads the group's range of the table instead (as fast,
    // and in handle order); kept, since dropping it would be one more write at the open of every
    // profile that has it.
    "CREATE INDEX IF NOT EXISTS program_items_titles ON program_items(grp, title, type, flags)",
    "CREATE TABLE IF NOT EXISTS program_changes("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT, code INTEGER NOT NULL, grp INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS program_state("
    " id INTEGER PRIMARY KEY CHECK(id = 1), next_group INTEGER NOT NULL, quiet INTEGER NOT NULL)",
    "INSERT OR IGNORE INTO program_state VALUES(1, 1, 0)",
    // Where a program came from, for programs made from a file outside the list (a desktop-file
    // id and action): handle is null once the program is gone, user is 1 once its user changed or
    // removed it, and then the file no longer speaks for it.
    "CREATE TABLE IF NOT EXISTS program_sources("
    " source BLOB NOT NULL, action BLOB NOT NULL, handle INTEGER UNIQUE, user INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY(source, action))",
    "CREATE TRIGGER IF NOT EXISTS program_changes_trim AFTER INSERT ON program_changes BEGIN"
    " DELETE FROM program_changes WHERE seq <= NEW.seq - 1000; END",
    "CREATE TRIGGER IF NOT EXISTS program_order_insert AFTER INSERT ON profile_records"
    " WHEN NEW.key = CAST('ProgramEntry' AS BLOB) AND substr(NEW.app, 1, 14) = CAST('VY_ProgramList' AS BLOB)"
    " AND (SELECT quiet FROM program_state) = 0 BEGIN"
    " INSERT INTO program_changes(code, grp) VALUES(2, CAST(CAST(substr(NEW.app, 15) AS TEXT) AS INTEGER) << 16); END",
    "CREATE TRIGGER IF NOT EXISTS program_order_update AFTER UPDATE ON profile_records"
    " WHEN NEW.key = CAST('ProgramEntry' AS BLOB) AND substr(NEW.app, 1, 14) = CAST('VY_ProgramList' AS BLOB)"
    " AND (SELECT quiet FROM program_state) = 0 BEGIN"
    " INSERT INTO program_changes(code, grp) VALUES(2, CAST(CAST(substr(NEW.app, 15) AS TEXT) AS INTEGER) << 16); END",
    "CREATE TRIGGER IF NOT EXISTS program_order_delete AFTER DELETE ON profile_records"
    " WHEN OLD.key = CAST('ProgramEntry' AS BLOB) AND substr(OLD.app, 1, 14) = CAST('VY_ProgramList' AS BLOB)"
    " AND (SELECT quiet FROM program_state) = 0 BEGIN"
    " INSERT INTO program_changes(code, grp) VALUES(2, CAST(CAST(substr(OLD.app, 15) AS TEXT) AS INTEGER) << 16); END",
    // A group's title mark: a fresh random value at every change of what its title query answers
    // (its items' handles, groups, types, flags and titles, its order record, named by app), made
    // by triggers so that every writer keeps it, an older Pallaster and the sqlite3 shell too. A
    // kept answer with the same mark is the answer (title_cache.h). An item lies in its grp's
    // answer only when its handle is in that group's range, and a REPLACE removes rows without the
    // delete triggers, so the group of the handle is marked too. Every start parses the triggers,
    // hence their few words.
    "CREATE TABLE IF NOT EXISTS program_title_marks("
    " grp INTEGER PRIMARY KEY, app BLOB NOT NULL UNIQUE, mark BLOB NOT NULL)",
    "INSERT OR IGNORE INTO program_title_marks"
    " SELECT handle, CAST(printf('VY_ProgramList%03d', handle >> 16) AS BLOB), randomblob(8) FROM program_groups",
    "CREATE TRIGGER IF NOT EXISTS program_marks_group AFTER INSERT ON program_groups BEGIN"
    " INSERT OR REPLACE INTO program_title_marks"
    " VALUES(NEW.handle, CAST(printf('VY_ProgramList%03d', NEW.handle >> 16) AS BLOB), randomblob(8)); END",
    "CREATE TRIGGER IF NOT EXISTS program_marks_insert AFTER INSERT ON program_items BEGIN"
    " UPDATE program_title_marks SET mark = randomblob(8) WHERE grp IN (NEW.grp, NEW.handle & 0xFFFF0000); END",
    "CREATE TRIGGER IF NOT EXISTS program_marks_update AFTER UPDATE OF handle, grp, type, flags, title ON program_items"
    " BEGIN UPDATE program_title_marks SET mark = randomblob(8)"
    " WHERE grp IN (OLD.grp, NEW.grp, NEW.handle & 0xFFFF0000); END",
    "CREATE TRIGGER IF NOT EXISTS program_marks_delete AFTER DELETE ON program_items BEGIN"
    " UPDATE program_title_marks SET mark = randomblob(8) WHERE grp = OLD.grp; END",
    "CREATE TRIGGER IF NOT EXISTS program_marks_order_insert AFTER INSERT ON profile_records BEGIN"
    " UPDATE program_title_marks SET mark = randomblob(8) WHERE app = NEW.app; END",
    "CREATE TRIGGER IF NOT EXISTS program_marks_order_update AFTER UPDATE ON profile_records BEGIN"
    " UPDATE program_title_marks SET mark = randomblob(8) WHERE app IN (OLD.app, NEW.app); END",
    "CREATE TRIGGER IF NOT EXISTS program_marks_order_delete AFTER DELETE ON profile_records BEGIN"
    " UPDATE program_title_marks SET mark = randomblob(8) WHERE app = OLD.app; END",
};

constexpr uint32_t kWholeListCode = 0;  // in the change log: the whole list was replaced
constexpr uint32_t kMaxGroupNumber = 999;
constexpr uint32_t kMaxProgramNumber = 0xFFFF;

std::vector<uint8_t> PositionBytes(const profile::WindowPos& pos) {
  std::vector<uint8_t> b(profile::WindowPos::kSize);
  profile::WriteWindowPos(pos, b);
  return b;
}

ProgramDefinition ItemFromRow(const Statement& st, int first) {
  ProgramDefinition d;
  d.type = static_cast<uint8_t>(st.Int(first));
  d.flags = static_cast<uint8_t>(st.Int(first + 1));
  d.title = st.Text(first + 2);
  d.executable = st.OptText(first + 3);
  d.parameters = st.OptText(first + 4);
  d.directory = st.OptText(first + 5);
  d.icon = st.OptText(first + 6);
  d.environment = st.OptText(first + 7);
  if (auto pos = profile::ReadWindowPos(st.Blob(first + 8))) d.position = *pos;
  return d;
}

constexpr const char* kItemColumns =
    "type, flags, title, executable, parameters, directory, icon, environment, position";

// The columns each table must have; a later version may add columns and tables.
struct TableColumns {
  std::string_view table;
  std::vector<std::string_view> columns;
};
const TableColumns kTables[] = {
    {"program_groups", {"handle", "title", "flags", "next_program"}},
    {"program_items", {"handle", "grp", "type", "flags", "title", "executable", "parameters", "directory", "icon",
                       "environment", "position"}},
    {"program_changes", {"seq", "code", "grp"}},
    {"program_state", {"id", "next_group", "quiet"}},
};

// Whether the schema has triggers of the program list. The triggers on the records table name
// program_state: they outlive a dropped list.
bool ListTriggers(profile::ProfileStore& store) {
  Statement st = store.Prepare("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND name LIKE 'program\\_%' ESCAPE '\\'");
  return st.Row() && st.Int(0) > 0;
}

// What is missing of the program list's tables: nothing, everything (a profile that never had a
// list), or a part, which means the list was damaged and is not to be made again over it.
std::optional<std::string> MissingPart(profile::ProfileStore& store, bool& none) {
  std::optional<std::string> first;
  size_t absent = 0;
  for (const TableColumns& t : kTables) {
    auto missing = store.MissingColumns(t.table, t.columns);
    if (missing.size() == t.columns.size()) ++absent;
    if (!missing.empty() && !first)
      first = missing.size() == t.columns.size() ? "the table " + std::string(t.table) + " is missing"
                                                  : "the table " + std::string(t.table) + " has no column " + missing.front();
  }
  none = absent == std::size(kTables) && !ListTriggers(store);
  return none ? std::nullopt : first;
}

// Where each member (sorted by handle, no repeats) goes in the listed order, as positions into
// members: first those the order record names, once each and in its order, then the rest in
// handle order; handles of the record that are not members are passed over. A record written
// from the same members names them in a row, so the next member is tried before a search.
std::vector<uint32_t> ListedPositions(std::span<const ProgramHandle> members, std::span<const uint8_t> record) {
  std::vector<uint32_t> order;
  order.reserve(members.size());
  std::vector<bool> placed(members.size());
  size_t next = 0;
  for (size_t at = 0; at + kOrderEntrySize <= record.size(); at += kOrderEntrySize) {
    const ProgramHandle h = le::GetU32(record, at);
    size_t i = next;
    if (i >= members.size() || members[i] != h) {
      const auto it = std::lower_bound(members.begin(), members.end(), h);
      if (it == members.end() || *it != h) continue;
      i = static_cast<size_t>(it - members.begin());
    }
    next = i + 1;
    if (placed[i]) continue;
    placed[i] = true;
    order.push_back(static_cast<uint32_t>(i));
  }
  for (size_t i = 0; i < members.size(); ++i)
    if (!placed[i]) order.push_back(static_cast<uint32_t>(i));
  return order;
}

}  // namespace

ProgramListService::ProgramListService(profile::ProfileStore& store) : store_(store) {}

ProgramListService::~ProgramListService() { UnregisterStarter(); }

std::unique_ptr<ProgramListService> ProgramListService::Open(profile::ProfileStore& store, std::string* message) {
  std::unique_ptr<ProgramListService> service(new ProgramListService(store));
  bool none = false;
  {
    // Opening a database that has the tables writes nothing, so it does not wait for a lock.
    std::lock_guard guard(store.Mutex());
    if (auto part = MissingPart(store, none)) {
      if (message) *message = store.Path() + " is damaged: " + *part;
      return nullptr;
    }
    if (store.ReadOnly()) return service;  // reads work on what is there; writes fail
    // Every object of the schema is there: the names are compared here, which costs less than an
    // IN list that SQLite would build an index for at every open.
    static constexpr std::string_view kObjects[] = {
        "program_groups",       "program_items",        "program_items_titles",       "program_changes",
        "program_state",        "program_changes_trim", "program_order_insert",       "program_order_update",
        "program_order_delete", "program_sources",      "program_title_marks",        "program_marks_group",
        "program_marks_insert", "program_marks_update", "program_marks_delete",       "program_marks_order_insert",
        "program_marks_order_update", "program_marks_order_delete"};
    Statement st = store.Prepare("SELECT name FROM sqlite_schema");
    size_t found = 0;
    while (st.Row()) {
      const auto name = st.Blob(0);
      const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
      found += std::find(std::begin(kObjects), std::end(kObjects), text) != std::end(kObjects);
    }
    if (st.Ok() && found == std::size(kObjects)) return service;
  }
  // A new list, or triggers of an older version to add: nothing that holds data is made again.
  WriteTransaction tx(store);
  bool ok = tx.Begun().Ok();
  for (const char* sql : kSchema) {
    if (!ok) break;
    ok = store.Exec(sql).Ok();
  }
  if (!ok || !tx.Commit()) {
    if (message) *message = std::string("cannot set up the program list: ") + store.SqlError();
    return nullptr;
  }
  return service;
}

bool ProgramListService::Notify(uint32_t code, ProgramHandle group) {
  sizedTitles_.reset();
  Statement st = store_.Prepare("INSERT INTO program_changes(code, grp) VALUES(?1, ?2)");
  st.Bind(1, static_cast<int64_t>(code));
  st.Bind(2, static_cast<int64_t>(group));
  return st.Run();
}

std::vector<ProgramHandle> ProgramListService::ListedOrder(ProgramHandle group) {
  std::vector<ProgramHandle> members;
  Statement st = store_.Prepare("SELECT handle FROM program_items WHERE grp = ?1 ORDER BY handle");
  st.Bind(1, static_cast<int64_t>(group));
  while (st.Row()) members.push_back(static_cast<ProgramHandle>(st.Int(0)));
  return ListedOrder(group, std::move(members));
}

std::vector<ProgramHandle> ProgramListService::ListedOrder(ProgramHandle group, std::vector<ProgramHandle> members) {
  std::sort(members.begin(), members.end());
  members.erase(std::unique(members.begin(), members.end()), members.end());
  const auto record = store_.Read(OrderAppName(group), kOrderKey);
  std::vector<ProgramHandle> order;
  order.reserve(members.size());
  for (uint32_t i : ListedPositions(members, record ? std::span<const uint8_t>(*record) : std::span<const uint8_t>()))
    order.push_back(members[i]);
  return order;
}

bool ProgramListService::WriteOrder(ProgramHandle group, const std::vector<ProgramHandle>& order) {
  struct Copy {
    uint8_t type, flags;
    std::string title;
  };
  std::unordered_map<ProgramHandle, Copy> items;
  {
    Statement st = store_.Prepare("SELECT handle, type, flags, title FROM program_items WHERE grp = ?1");
    st.Bind(1, static_cast<int64_t>(group));
    while (st.Row()) {
      items[static_cast<ProgramHandle>(st.Int(0))] = {static_cast<uint8_t>(st.Int(1)),
                                                       static_cast<uint8_t>(st.Int(2)), st.Text(3)};
    }
  }
  std::vector<uint8_t> record(order.size() * kOrderEntrySize, 0);
  for (size_t i = 0; i < order.size(); ++i) {
    auto it = items.find(order[i]);
    if (it == items.end()) return false;
    std::span<uint8_t> entry(record.data() + i * kOrderEntrySize, kOrderEntrySize);
    le::PutU32(entry, 0, order[i]);
    entry[4] = it->second.type;
    entry[5] = it->second.flags;
    const auto& title = it->second.title;
    std::memcpy(entry.data() + 6, title.data(), std::min<size_t>(title.size(), kOrderEntrySize - 7));
  }
  if (!store_.Exec("UPDATE program_state SET quiet = 1")) return false;
  bool ok = store_.WriteBinary(OrderAppName(group), kOrderKey, record).Ok();
  return store_.Exec("UPDATE program_state SET quiet = 0") && ok;
}

ErrorOr<ProgramListService::TitleCount> ProgramListService::QueryTitles(ProgramHandle group, std::span<uint8_t> buffer) {
  std::lock_guard guard(store_.Mutex());
  // The answer a sizing call (an empty buffer) kept is good for the next call alone.
  if (sizedTitles_ && sizedTitles_->group == group && !buffer.empty()) {
    const std::vector<uint8_t> bytes = std::move(sizedTitles_->bytes);
    const uint32_t keptCount = sizedTitles_->count;
    sizedTitles_.reset();
    if (buffer.size() < bytes.size()) return Error::BufferTooSmall;
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return TitleCount{static_cast<uint32_t>(bytes.size()), keptCount};
  }
  sizedTitles_.reset();
  // A group's answer may be kept in the cache folder under the group's mark; the mark and the
  // rows are read in one read transaction, so that a kept answer is the answer of its mark.
  std::optional<ReadTransaction> reading;
  std::vector<uint8_t> mark;
  std::string cachePath;
  if (cacheTitlesFrom_ > 0 && IsGroupHandle(group)) {
    reading.emplace(store_);
    Statement st = store_.Kept("SELECT mark FROM program_title_marks WHERE grp = ?1");
    st.Bind(1, static_cast<int64_t>(group));
    if (st.Row() && st.Blob(0).size() == detail::kTitleMarkSize) {
      mark.assign(st.Blob(0).begin(), st.Blob(0).end());
      cachePath = detail::TitleCachePath(store_.Path(), group);
    }
  }
  if (auto cached = mark.empty() ? std::nullopt : detail::ReadTitleCache(cachePath, store_.Path(), group, mark)) {
    const auto answer = TitleCount{static_cast<uint32_t>(cached->bytes.size()), cached->count};
    if (buffer.empty()) {
      sizedTitles_ = TitleAnswer{group, cached->count, std::move(cached->bytes)};
    } else {
      if (buffer.size() < cached->bytes.size()) return Error::BufferTooSmall;
      std::memcpy(buffer.data(), cached->bytes.data(), cached->bytes.size());
    }
    return answer;
  }
  // The rows with their titles in one block, then the order they are answered in.
  struct Row {
    ProgramHandle handle;
    uint8_t type, flags;
    uint32_t title, length;  // in titles
  };
  std::vector<Row> rows;
  std::vector<ProgramHandle> handles;
  std::string titles;
  auto take = [&](const Statement& st, uint8_t type, int flagsColumn, int titleColumn) {
    const auto title = st.Blob(titleColumn);
    rows.push_back({static_cast<ProgramHandle>(st.Int(0)), type, static_cast<uint8_t>(st.Int(flagsColumn)),
                    static_cast<uint32_t>(titles.size()), static_cast<uint32_t>(title.size())});
    titles.append(reinterpret_cast<const char*>(title.data()), title.size());
  };
  std::vector<uint32_t> order;
  if (group == kGroupList) {
    Statement st = store_.Prepare("SELECT handle, flags, title FROM program_groups ORDER BY handle");
    while (st.Row()) take(st, kTypeGroup, 1, 2);
    for (uint32_t i = 0; i < rows.size(); ++i) order.push_back(i);
  } else if (IsGroupHandle(group)) {
    // A program's handle carries its group in the upper half, so a group's rows lie together in
    // the table, in handle order: that range is read, and only that. SQLite reads it about as fast
    // as the covering index of (grp, title, type, flags), and its rows come in the handle order
    // that the merge with the order record needs, where the index's title order needs a sort.
    Statement st = store_.Kept(
        "SELECT handle, type, flags, title FROM program_items NOT INDEXED"
        " WHERE handle BETWEEN ?1 AND ?2 AND grp = ?1 ORDER BY handle");
    st.Bind(1, static_cast<int64_t>(group));
    st.Bind(2, static_cast<int64_t>(group | 0xFFFF));
    while (st.Row()) {
      take(st, static_cast<uint8_t>(st.Int(1)), 2, 3);
      handles.push_back(rows.back().handle);
    }
    // The rows just read are the members, in handle order: no second query for the order.
    const auto record = store_.Read(OrderAppName(group), kOrderKey);
    order = ListedPositions(handles, record ? std::span<const uint8_t>(*record) : std::span<const uint8_t>());
  }
  if (rows.empty()) return TitleCount{};
  const size_t need = rows.size() * kTitleRecordSize + titles.size() + rows.size();
  const auto count = static_cast<uint32_t>(rows.size());
  std::vector<uint8_t> kept;
  if (buffer.empty()) {
    kept.resize(need);
    buffer = kept;
  } else if (buffer.size() < need) {
    return Error::BufferTooSmall;
  }
  std::memset(buffer.data(), 0, rows.size() * kTitleRecordSize);
  size_t text = rows.size() * kTitleRecordSize;
  for (size_t i = 0; i < order.size(); ++i) {
    const Row& r = rows[order[i]];
    auto rec = buffer.subspan(i * kTitleRecordSize, kTitleRecordSize);
    le::PutU32(rec, 0, r.handle);
    rec[4] = r.type;
    rec[5] = r.flags;
    le::PutU32(rec, 12, static_cast<uint32_t>(text));
    std::memcpy(buffer.data() + text, titles.data() + r.title, r.length);
    text += r.length;
    buffer[text++] = 0;
  }
  if (!mark.empty() && count >= cacheTitlesFrom_)
    detail::WriteTitleCache(cachePath, store_.Path(), group, mark, count, buffer.first(need));
  if (!kept.empty()) sizedTitles_ = TitleAnswer{group, count, std::move(kept)};
  return TitleCount{static_cast<uint32_t>(need), count};
}

ErrorOr<ProgramDefinition> ProgramListService::Definition(ProgramHandle handle) {
  std::lock_guard guard(store_.Mutex());
  if (IsGroupHandle(handle)) {
    Statement st = store_.Kept("SELECT flags, title FROM program_groups WHERE handle = ?1");
    st.Bind(1, static_cast<int64_t>(handle));
    if (!st.Row()) return st.Ok() ? Error::NotFound : Error::StoreFailed;
    ProgramDefinition d;
    d.type = kTypeGroup;
    d.flags = static_cast<uint8_t>(st.Int(0));
    d.title = st.Text(1);
    return d;
  }
  if (!IsProgramHandle(handle)) return Error::NotFound;
  static const std::string sql = std::string("SELECT ") + kItemColumns + " FROM program_items WHERE handle = ?1";
  Statement st = store_.Kept(sql.c_str());
  st.Bind(1, static_cast<int64_t>(handle));
  if (!st.Row()) return st.Ok() ? Error::NotFound : Error::StoreFailed;
  return ItemFromRow(st, 0);
}

ErrorOr<uint32_t> ProgramListService::QueryDefinition(ProgramHandle handle, std::span<uint8_t> buffer) {
  auto def = Definition(handle);
  if (!def) return def.Failure();
  const auto need = static_cast<uint32_t>(DetailsSize(*def));
  if (buffer.empty()) return need;
  if (WriteDetails(*def, buffer) == 0) return Error::BufferTooSmall;
  return need;
}

ErrorOr<ProgramHandle> ProgramListService::AddDefinition(const ProgramDefinition& def, ProgramHandle group, bool writeOrder) {
  if (Error e = CheckProgram(def); e != Error::None) return e;
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;
  int64_t next = 0;
  {
    Statement st = store_.Prepare("SELECT next_program FROM program_groups WHERE handle = ?1");
    st.Bind(1, static_cast<int64_t>(group));
    if (!st.Row()) return st.Ok() ? Error::NotFound : Error::StoreFailed;
    next = st.Int(0);
  }
  if (FindProgram(group, *def.title) != kNoHandle) return Error::DuplicateTitle;
  // The counter only grows; once it runs out, the lowest free number is taken.
  ProgramHandle handle = kNoHandle;
  if (next >= 1 && next <= kMaxProgramNumber) {
    handle = group | static_cast<uint32_t>(next);
  } else {
    Statement st = store_.Prepare("SELECT handle FROM program_items WHERE grp = ?1 ORDER BY handle");
    st.Bind(1, static_cast<int64_t>(group));
    uint32_t candidate = 1;
    while (st.Row() && (static_cast<uint32_t>(st.Int(0)) & 0xFFFF) == candidate) ++candidate;
    if (candidate > kMaxProgramNumber) return Error::NoRoom;
    handle = group | candidate;
  }
  {
    Statement st = store_.Prepare(detail::kInsertItem);
    if (!detail::InsertItem(st, handle, group, def)) return Error::StoreFailed;
  }
  {
    Statement st = store_.Prepare("UPDATE program_groups SET next_program = ?2 WHERE handle = ?1");
    st.Bind(1, static_cast<int64_t>(group));
    st.Bind(2, static_cast<int64_t>((handle & 0xFFFF) + 1));
    if (!st.Run()) return Error::StoreFailed;
  }
  bool ordered = true;
  if (writeOrder) {
    auto order = ListedOrder(group);
    // A new program goes to the end of the listed order even when the record names others after it.
    order.erase(std::remove(order.begin(), order.end(), handle), order.end());
    order.push_back(handle);
    ordered = WriteOrder(group, order);
  }
  if (!ordered || !Notify(kChangeProgramAdded, group) || !tx.Commit()) {
    return Error::StoreFailed;
  }
  return handle;
}

ErrorOr<ProgramHandle> ProgramListService::AddProgram(std::span<const uint8_t> details, ProgramHandle group) {
  auto def = ReadDetails(details);
  if (!def) return Error::InvalidRecord;
  if (!IsGroupHandle(group)) return Error::NotFound;
  return AddDefinition(*def, group, true);
}

ErrorOr<void> ProgramListService::ChangeProgram(ProgramHandle handle, std::span<const uint8_t> details) {
  auto def = ReadDetails(details);
  if (!def) return Error::InvalidRecord;
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;
  auto old = Definition(handle);
  if (!old) return Error::NotFound;
  if (IsGroupHandle(handle)) {
    if (!def->title || !ValidTitle(*def->title)) return Error::InvalidTitle;
    ProgramHandle other = FindGroup(*def->title);
    if (other != kNoHandle && other != handle) return Error::DuplicateTitle;
    constexpr uint8_t kOwn = kFlagOpenAtStartup | kFlagRunOnOpen;
    uint8_t flags = static_cast<uint8_t>((old->flags & ~kOwn) | (def->flags & kOwn));
    Statement st = store_.Prepare("UPDATE program_groups SET title = ?2, flags = ?3 WHERE handle = ?1");
    st.Bind(1, static_cast<int64_t>(handle));
    st.Bind(2, *def->title);
    st.Bind(3, static_cast<int64_t>(flags));
    if (!st.Run() || !Notify(kChangeGroupChanged, handle) || !tx.Commit()) return Error::StoreFailed;
    return {};
  }
  if (Error e = CheckProgram(*def); e != Error::None) return e;
  ProgramHandle group = GroupOf(handle);
  ProgramHandle other = FindProgram(group, *def->title);
  if (other != kNoHandle && other != handle) return Error::DuplicateTitle;
  Statement st = store_.Prepare(
      "UPDATE program_items SET type = ?2, flags = ?3, title = ?4, executable = ?5, parameters = ?6,"
      " directory = ?7, icon = ?8, environment = ?9, position = ?10 WHERE handle = ?1");
  st.Bind(1, static_cast<int64_t>(handle));
  st.Bind(2, static_cast<int64_t>(def->type));
  st.Bind(3, static_cast<int64_t>(def->flags));
  st.Bind(4, def->title);
  st.Bind(5, def->executable);
  st.Bind(6, def->parameters);
  st.Bind(7, def->directory);
  st.Bind(8, def->icon);
  st.Bind(9, def->environment);
  st.Bind(10, PositionBytes(def->position));
  if (!st.Run() || !MarkUsers(handle, *old, *def) || !WriteOrder(group, ListedOrder(group)) ||
      !Notify(kChangeProgramChanged, group) || !tx.Commit()) {
    return Error::StoreFailed;
  }
  return {};
}

ErrorOr<void> ProgramListService::RemoveProgram(ProgramHandle handle) {
  if (!IsProgramHandle(handle)) return Error::NotFound;
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;
  ProgramHandle group = GroupOf(handle);
  auto order = ListedOrder(group);
  Statement st = store_.Prepare("DELETE FROM program_items WHERE handle = ?1");
  st.Bind(1, static_cast<int64_t>(handle));
  if (!st.Run()) return Error::StoreFailed;
  if (store_.Changes() == 0) return Error::NotFound;
  order.erase(std::remove(order.begin(), order.end(), handle), order.end());
  if (!ForgetSource(handle) || !WriteOrder(group, order) || !Notify(kChangeProgramRemoved, group) || !tx.Commit()) {
    return Error::StoreFailed;
  }
  return {};
}

ErrorOr<ProgramHandle> ProgramListService::CreateGroup(std::string_view title, uint8_t visibility) {
  if (!ValidTitle(title) || title.find('\0') != std::string_view::npos) return Error::InvalidTitle;
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;
  if (FindGroup(title) != kNoHandle) return Error::DuplicateTitle;
  int64_t next = 0;
  {
    Statement st = store_.Prepare("SELECT next_group FROM program_state");
    if (!st.Row()) return Error::StoreFailed;
    next = st.Int(0);
  }
  uint32_t number = 0;
  if (next >= 1 && next <= kMaxGroupNumber) {
    number = static_cast<uint32_t>(next);
  } else {
    Statement st = store_.Prepare("SELECT handle FROM program_groups ORDER BY handle");
    number = 1;
    while (st.Row() && GroupNumber(static_cast<uint32_t>(st.Int(0))) == number) ++number;
    if (number > kMaxGroupNumber) return Error::NoRoom;
  }
  ProgramHandle handle = number << 16;
  {
    Statement st = store_.Prepare("INSERT INTO program_groups(handle, title, flags) VALUES(?1, ?2, ?3)");
    st.Bind(1, static_cast<int64_t>(handle));
    st.Bind(2, title);
    st.Bind(3, static_cast<int64_t>(visibility));
    if (!st.Run()) return Error::StoreFailed;
  }
  Statement bump = store_.Prepare("UPDATE program_state SET next_group = ?1");
  bump.Bind(1, static_cast<int64_t>(number + 1));
  // A stale order record of an earlier group with this number must not order the new one.
  if (!bump.Run() || !store_.Exec("UPDATE program_state SET quiet = 1") ||
      !store_.WriteBinary(OrderAppName(handle), kOrderKey, {}) ||
      !store_.Exec("UPDATE program_state SET quiet = 0") || !Notify(kChangeGroupCreated, handle) ||
      !tx.Commit()) {
    return Error::StoreFailed;
  }
  return handle;
}

ErrorOr<void> ProgramListService::DestroyGroup(ProgramHandle handle) {
  if (!IsGroupHandle(handle)) return Error::NotFound;
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;
  {
    Statement st = store_.Prepare("SELECT count(*) FROM program_items WHERE grp = ?1");
    st.Bind(1, static_cast<int64_t>(handle));
    if (!st.Row()) return Error::StoreFailed;
    if (st.Int(0) > 0) return Error::NotEmpty;
  }
  Statement st = store_.Prepare("DELETE FROM program_groups WHERE handle = ?1");
  st.Bind(1, static_cast<int64_t>(handle));
  if (!st.Run()) return Error::StoreFailed;
  if (store_.Changes() == 0) return Error::NotFound;
  if (!store_.Exec("UPDATE program_state SET quiet = 1") ||
      !store_.WriteBinary(OrderAppName(handle), kOrderKey, {}) ||
      !store_.Exec("UPDATE program_state SET quiet = 0") || !Notify(kChangeGroupDestroyed, handle) ||
      !tx.Commit()) {
    return Error::StoreFailed;
  }
  return {};
}

ErrorOr<void> ProgramListService::Lock() {
  if (!store_.Lock()) return Error::StoreFailed;
  return {};
}

ErrorOr<void> ProgramListService::Unlock() {
  if (!store_.Unlock()) return Error::StoreFailed;
  return {};
}

ErrorOr<void> ProgramListService::SetFlags(ProgramHandle handle, uint8_t flags) {
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;
  bool group = IsGroupHandle(handle);
  if (!group && !IsProgramHandle(handle)) return Error::NotFound;
  Statement st = store_.Prepare(group ? "UPDATE program_groups SET flags = ?2 WHERE handle = ?1"
                         : "UPDATE program_items SET flags = ?2 WHERE handle = ?1");
  st.Bind(1, static_cast<int64_t>(handle));
  st.Bind(2, static_cast<int64_t>(flags));
  if (!st.Run()) return Error::StoreFailed;
  if (store_.Changes() == 0) return Error::NotFound;
  bool ok = group ? Notify(kChangeGroupChanged, handle)
                  : WriteOrder(GroupOf(handle), ListedOrder(GroupOf(handle))) &&
                        Notify(kChangeProgramChanged, GroupOf(handle));
  if (!ok || !tx.Commit()) return Error::StoreFailed;
  return {};
}

ProgramHandle ProgramListService::FindGroup(std::string_view title) {
  std::lock_guard guard(store_.Mutex());
  Statement st = store_.Prepare("SELECT handle FROM program_groups WHERE title = ?1");
  st.Bind(1, title);
  return st.Row() ? static_cast<ProgramHandle>(st.Int(0)) : kNoHandle;
}

ProgramHandle ProgramListService::FindProgram(ProgramHandle group, std::string_view title) {
  std::lock_guard guard(store_.Mutex());
  Statement st = store_.Prepare("SELECT handle FROM program_items WHERE grp = ?1 AND title = ?2");
  st.Bind(1, static_cast<int64_t>(group));
  st.Bind(2, title);
  return st.Row() ? static_cast<ProgramHandle>(st.Int(0)) : kNoHandle;
}

ErrorOr<std::vector<GroupContent>> ProgramListService::Snapshot() {
  std::lock_guard guard(store_.Mutex());
  // One read transaction, so that the snapshot is of one moment.
  bool own = !store_.InTransaction();
  if (own && !store_.Exec("BEGIN")) return Error::StoreFailed;
  std::vector<GroupContent> out;
  std::vector<ProgramHandle> groups;
  bool ok = true;
  {
    Statement st = store_.Prepare("SELECT handle, title, flags FROM program_groups ORDER BY handle");
    ok = st.Ok();
    while (ok && st.Row()) {
      groups.push_back(static_cast<ProgramHandle>(st.Int(0)));
      out.push_back({st.Text(1), static_cast<uint8_t>(st.Int(2)), {}});
    }
  }
  for (size_t i = 0; ok && i < groups.size(); ++i) {
    for (ProgramHandle h : ListedOrder(groups[i])) {
      auto def = Definition(h);
      if (!def) {
        ok = false;
        break;
      }
      out[i].programs.push_back(std::move(*def));
    }
  }
  if (own) (void)store_.Exec("COMMIT");  // a read: nothing to keep
  if (!ok) return Error::StoreFailed;
  return out;
}

ErrorOr<void> ProgramListService::ReplaceAll(const std::vector<GroupContent>& groups) {
  // Check everything before touching anything.
  if (groups.size() > kMaxGroupNumber) return Error::NoRoom;
  std::unordered_set<std::string> groupTitles;
  for (const auto& g : groups) {
    if (!ValidTitle(g.title) || g.title.find('\0') != std::string::npos) return Error::InvalidTitle;
    if (!groupTitles.insert(g.title).second) return Error::DuplicateTitle;
    if (g.programs.size() > kMaxProgramNumber) return Error::NoRoom;
    std::unordered_set<std::string> titles;
    for (const auto& p : g.programs) {
      if (Error e = CheckProgram(p); e != Error::None) return e;
      if (!titles.insert(*p.title).second) return Error::DuplicateTitle;
    }
  }
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;
  int64_t before = 0;
  {
    Statement st = store_.Prepare("SELECT coalesce(max(seq), 0) FROM program_changes");
    if (!st.Row()) return Error::StoreFailed;
    before = st.Int(0);
  }
  std::vector<ProgramHandle> old;
  {
    Statement st = store_.Prepare("SELECT handle FROM program_groups");
    while (st.Row()) old.push_back(static_cast<ProgramHandle>(st.Int(0)));
  }
  bool ok = store_.Exec("UPDATE program_state SET quiet = 1").Ok();
  for (ProgramHandle h : old) ok = ok && store_.WriteBinary(OrderAppName(h), kOrderKey, {});
  ok = ok && store_.Exec("UPDATE program_state SET quiet = 0") &&
       store_.Exec("DELETE FROM program_items") && store_.Exec("DELETE FROM program_groups") &&
       store_.Exec("DELETE FROM program_sources") &&
       store_.Exec("UPDATE program_state SET next_group = 1");
  Error failure = Error::None;  // the reason a step below gave, StoreFailed when it gave none
  for (const auto& g : groups) {
    if (!ok) break;
    auto group = CreateGroup(g.title, g.flags);
    if (!group) {
      failure = group.Failure();
      break;
    }
    std::vector<ProgramHandle> order;
    for (const auto& p : g.programs) {
      auto h = AddDefinition(p, *group, false);
      if (!h) {
        failure = h.Failure();
        break;
      }
      order.push_back(*h);
    }
    ok = failure == Error::None && (order.empty() || WriteOrder(*group, order));
  }
  ok = ok && failure == Error::None;
  // One whole-list notice stands for the detailed ones made on the way.
  if (ok) {
    Statement st = store_.Prepare("DELETE FROM program_changes WHERE seq > ?1");
    st.Bind(1, before);
    ok = st.Run();
  }
  if (!ok || !Notify(kWholeListCode, kGroupList) || !tx.Commit()) {
    return failure == Error::None ? Error::StoreFailed : failure;
  }
  return {};
}

ErrorOr<void> ProgramListService::Batch(const std::function<ErrorOr<void>()>& body) {
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;
  if (auto done = body(); !done) return done;
  if (!tx.Commit()) return Error::StoreFailed;
  return {};
}

}  // namespace programs

namespace programs {

ErrorOr<void> ProgramListService::RegisterStarter(uint32_t window, ChangeReceiver onChange, WholeListReceiver onWholeList) {
  if (!watcher_) {
    auto w = std::make_unique<ChangeWatcher>(store_.Path());
    w->SetReceivers(window, std::move(onChange), std::move(onWholeList));
    // The log's end as the store's connection sees it, when that is the committed state (no
    // transaction of ours is open), spares the watcher's connection reading its schema here.
    std::optional<int64_t> end;
    {
      std::lock_guard guard(store_.Mutex());
      if (!store_.InTransaction()) {
        Statement st = store_.Kept("SELECT coalesce(max(seq), 0) FROM program_changes");
        if (st.Row()) end = st.Int(0);
      }
    }
    std::string message;
    if (!w->Start(end, &message)) return Error::StoreFailed;
    watcher_ = std::move(w);
    return {};
  }
  watcher_->SetReceivers(window, std::move(onChange), std::move(onWholeList));
  return {};
}

void ProgramListService::UnregisterStarter() {
  if (watcher_) watcher_->Stop();
  watcher_.reset();
}

}  // namespace programs
