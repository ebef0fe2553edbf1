// Programs that come from files outside the list: where each came from, whether its user has
// taken it over, and bringing them in line with their files.
#include <unordered_map>
#include <unordered_set>

#include "profile/statement.h"
#include "programs/programs.h"
#include "items.h"

namespace programs {

using profile::Statement;
using profile::WriteTransaction;

namespace {

// Largest number that fits in the low 16 bits of a handle. SyncSources ORs the number into the
// group's handle, so a larger one would run into the group's bits.
constexpr uint32_t kMaxProgramNumber = 0xFFFF;

// What the files decide about a program; the rest of its definition is its user's.
struct FileFields {
  uint8_t type = 0;
  std::optional<std::string> title, executable, parameters, directory, icon;
  // Compares every member, so a field added here counts at once both for MarkUsers and for the
  // sync's unchanged test.
  friend bool operator==(const FileFields&, const FileFields&) = default;
};

// Fills the members by position, so the order here must follow their declaration.
FileFields FieldsOf(const ProgramDefinition& d) { return {d.type, d.title, d.executable, d.parameters, d.directory, d.icon}; }

// Joins both parts with a zero byte, so that "ab" with "c" and "a" with "bc" stay different keys.
// The removal loop of SyncSources splits at the first zero byte, so a source must not contain one.
std::string Key(std::string_view source, std::string_view action) {
  std::string k(source);
  k += '\0';
  k += action;
  return k;
}

}  // namespace

// Sets user = 1 once an edit touches a field the file decides; from then on SyncSources leaves the
// program alone. A program that came from no file matches no row.
bool ProgramListService::MarkUsers(ProgramHandle handle, const ProgramDefinition& before, const ProgramDefinition& after) {
  if (FieldsOf(before) == FieldsOf(after)) return true;  // a new position or flags is not a new program
  Statement st = store_.Prepare("UPDATE program_sources SET user = 1 WHERE handle = ?1");
  st.Bind(1, static_cast<int64_t>(handle));
  return st.Run();
}

// The row stays with a null handle. The sync's join then finds no program for it, so the file
// counts under users while it exists, and the row goes once the file does.
bool ProgramListService::ForgetSource(ProgramHandle handle) {
  // Kept without its program, so that the next sync does not bring back what the user removed.
  Statement st = store_.Prepare("UPDATE program_sources SET handle = NULL, user = 1 WHERE handle = ?1");
  st.Bind(1, static_cast<int64_t>(handle));
  return st.Run();
}

// Answers only for programs that still follow their file: one its user took over has user = 1 and
// gives none, like one that came from no file.
std::optional<std::pair<std::string, std::string>> ProgramListService::SourceOf(ProgramHandle handle) {
  std::lock_guard guard(store_.Mutex());
  Statement st = store_.Prepare("SELECT source, action FROM program_sources WHERE handle = ?1 AND user = 0");
  st.Bind(1, static_cast<int64_t>(handle));
  if (!st.Row()) return std::nullopt;
  return std::pair{st.Text(0), st.Text(1)};
}

// Works in one transaction: reads the present state, walks the files to update or add programs,
// removes those whose files are gone, then renumbers and announces each changed group once. A file
// that cannot be used is listed in skipped and the rest go on; a store failure returns before
// Commit.
ErrorOr<ProgramListService::SyncCounts> ProgramListService::SyncSources(const std::vector<Sourced>& found) {
  SyncCounts counts;
  WriteTransaction tx(store_);
  if (!tx.Begun()) return Error::StoreFailed;

  // Everything the sync compares against, read once.
  std::unordered_map<std::string, ProgramHandle> groups;
  // Next free number per group, counted up in memory and written back once per touched group at
  // the end.
  std::unordered_map<ProgramHandle, int64_t> nextNumber;
  {
    Statement st = store_.Prepare("SELECT handle, title, next_program FROM program_groups");
    while (st.Row()) {
      const auto h = static_cast<ProgramHandle>(st.Int(0));
      groups.emplace(st.Text(1), h);
      nextNumber.emplace(h, st.Int(2));
    }
    if (!st.Ok()) return Error::StoreFailed;
  }
  // Titles in use per group, kept current during the run so that two files cannot claim the same
  // title.
  std::unordered_map<ProgramHandle, std::unordered_set<std::string>> titles;
  {
    Statement st = store_.Prepare("SELECT grp, title FROM program_items");
    while (st.Row()) titles[static_cast<ProgramHandle>(st.Int(0))].insert(st.Text(1));
  }
  struct Known {
    std::optional<ProgramHandle> handle;
    bool user = false;
    std::optional<FileFields> fields;  // none when the program is gone
    // Set when a usable entry for this row turns up, whatever is then done with it. Rows left
    // unset are candidates for removal.
    bool seen = false;
  };
  std::unordered_map<std::string, Known> known;
  {
    // The left join keeps rows whose program no longer exists; their item columns are null.
    Statement st = store_.Prepare(
        "SELECT s.source, s.action, s.handle, s.user, i.handle, i.type, i.title, i.executable, i.parameters,"
        " i.directory, i.icon FROM program_sources s LEFT JOIN program_items i ON i.handle = s.handle");
    while (st.Row()) {
      Known k;
      if (!st.IsNull(2)) k.handle = static_cast<ProgramHandle>(st.Int(2));
      k.user = st.Int(3) != 0;
      // Tests the item's own handle, not the row's, since a row can still name a program that is
      // gone.
      if (!st.IsNull(4)) {
        k.fields = FileFields{static_cast<uint8_t>(st.Int(5)), st.Text(6),        st.OptText(7),
                              st.OptText(8),                   st.OptText(9),     st.OptText(10)};
      }
      known.emplace(Key(st.Text(0), st.Text(1)), std::move(k));
    }
    if (!st.Ok()) return Error::StoreFailed;
  }

  std::unordered_set<ProgramHandle> touched;
  Statement update = store_.Prepare(
      "UPDATE program_items SET type = ?2, title = ?3, executable = ?4, parameters = ?5, directory = ?6,"
      " icon = ?7 WHERE handle = ?1");
  Statement insert = store_.Prepare(detail::kInsertItem);
  Statement remember = store_.Prepare("INSERT OR REPLACE INTO program_sources(source, action, handle, user) VALUES(?1, ?2, ?3, 0)");
  std::unordered_set<std::string> inThisRun;
  for (const Sourced& f : found) {
    auto skip = [&](std::string_view why) {
      counts.skipped.push_back(f.source + (f.action.empty() ? "" : " (" + f.action + ")") + ": " + std::string(why));
    };
    std::string key = Key(f.source, f.action);
    // The first of two entries with the same source and action wins.
    if (!inThisRun.insert(key).second) {
      skip("given twice");
      continue;
    }
    if (Error e = CheckProgram(f.definition); e != Error::None) {
      skip(ErrorText(e));
      continue;
    }
    const FileFields want = FieldsOf(f.definition);
    if (auto it = known.find(key); it != known.end()) {
      Known& k = it->second;
      k.seen = true;
      // Taken over or removed by its user: the file has no more say, but the row is marked seen
      // and so stays.
      if (k.user || !k.fields) {
        ++counts.users;
        continue;
      }
      if (*k.fields == want) {
        ++counts.unchanged;
        continue;
      }
      const ProgramHandle group = GroupOf(*k.handle);
      auto& groupTitles = titles[group];
      // Checked only when the title changes, because the program's own title is in the set:
      // "Editor" with just a new icon must pass.
      if (*want.title != *k.fields->title && groupTitles.contains(*want.title)) {
        skip("its new title is already in its group");
        continue;
      }
      update.Reset();
      update.Bind(1, static_cast<int64_t>(*k.handle));
      update.Bind(2, static_cast<int64_t>(want.type));
      update.Bind(3, want.title);
      update.Bind(4, want.executable);
      update.Bind(5, want.parameters);
      update.Bind(6, want.directory);
      update.Bind(7, want.icon);
      if (!update.Run()) return Error::StoreFailed;
      // Frees the old title for files later in this run.
      groupTitles.erase(*k.fields->title);
      groupTitles.insert(*want.title);
      k.fields = want;
      touched.insert(group);
      ++counts.updated;
      continue;
    }
    // New to the list.
    if (!ValidTitle(f.group)) {
      skip("no group title");
      continue;
    }
    auto g = groups.find(f.group);
    if (g == groups.end()) {
      auto h = CreateGroup(f.group, 0);
      if (!h) return h.Failure();
      g = groups.emplace(f.group, *h).first;
      // The new group was not among those read above, so its counter starts here.
      nextNumber[*h] = 1;
    }
    const ProgramHandle group = g->second;
    auto& groupTitles = titles[group];
    if (groupTitles.contains(*want.title)) {
      skip("\"" + *want.title + "\" is already in \"" + f.group + "\"");
      continue;
    }
    // A reference, so that counting up changes the map the final loop writes from.
    int64_t& next = nextNumber[group];
    ProgramHandle handle = kNoHandle;
    if (next >= 1 && next <= kMaxProgramNumber) {
      // With group 0x20000 and next 7 the handle is 0x20007 and next becomes 8. Number 0xFFFF is
      // still given out; it leaves next at 0x10000, which sends the following program to the
      // branch below.
      handle = group | static_cast<uint32_t>(next);
      if (!detail::InsertItem(insert, handle, group, f.definition)) return Error::StoreFailed;
      ++next;
    } else {
      // The counter ran out: the service's own search for a free number.
      auto added = AddDefinition(f.definition, group, false);
      if (!added) {
        if (added.Failure() == Error::StoreFailed) return Error::StoreFailed;
        skip(ErrorText(added.Failure()));
        continue;
      }
      handle = *added;
    }
    remember.Reset();
    remember.Bind(1, f.source);
    remember.Bind(2, f.action);
    remember.Bind(3, static_cast<int64_t>(handle));
    if (!remember.Run()) return Error::StoreFailed;
    groupTitles.insert(*want.title);
    touched.insert(group);
    ++counts.added;
  }

  // Programs whose file is gone; what the user removed is forgotten with its file.
  Statement removeItem = store_.Prepare("DELETE FROM program_items WHERE handle = ?1");
  Statement removeSource = store_.Prepare("DELETE FROM program_sources WHERE source = ?1 AND action = ?2");
  // Holds only rows read at the start, so programs added in this run are not looked at.
  for (const auto& [key, k] : known) {
    if (k.seen) continue;
    // A program its user took over is neither of these two cases: it and its row both stay though
    // the file is gone.
    const bool fromFile = k.handle && !k.user && k.fields;
    const bool forgotten = !k.fields;  // removed by its user, or left behind by an older version
    if (!fromFile && !forgotten) continue;
    if (fromFile) {
      removeItem.Reset();
      removeItem.Bind(1, static_cast<int64_t>(*k.handle));
      if (!removeItem.Run()) return Error::StoreFailed;
      touched.insert(GroupOf(*k.handle));
      ++counts.removed;
    }
    const size_t zero = key.find('\0');
    removeSource.Reset();
    removeSource.Bind(1, std::string_view(key).substr(0, zero));
    removeSource.Bind(2, std::string_view(key).substr(zero + 1));
    if (!removeSource.Run()) return Error::StoreFailed;
  }

  Statement bump = store_.Prepare("UPDATE program_groups SET next_program = ?2 WHERE handle = ?1");
  // Runs after all inserts and deletes, so that ListedOrder sees the final contents and a group
  // gets one notice however many of its programs changed.
  for (ProgramHandle group : touched) {
    bump.Reset();
    bump.Bind(1, static_cast<int64_t>(group));
    bump.Bind(2, nextNumber[group]);
    if (!bump.Run() || !WriteOrder(group, ListedOrder(group)) || !Notify(kChangeProgramAdded, group)) {
      return Error::StoreFailed;
    }
  }
  if (!tx.Commit()) return Error::StoreFailed;
  return counts;
}

}  // namespace programs
