// The program-list service reading what others may have written: each input becomes a group's
// "ProgramEntry" order record (anyone may rewrite it), then the ProgramDetails record of a program
// added to the group, of a program changed, and of the group renamed. The listed order must follow
// the record, and whatever the service accepts it must answer back unchanged.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "programs/programs.h"

namespace fuzz {
namespace {

using namespace programs;

// The definition as the bytes a caller would hand to the service, in a buffer of exactly the size
// it needs.
std::vector<uint8_t> Record(const ProgramDefinition& def) {
  std::vector<uint8_t> b(DetailsSize(def));
  WriteDetails(def, b);
  return b;
}

// The known state of a program. Change compares a whole definition with Named("One") and writes it
// back afterwards, so the result must depend on the title alone.
ProgramDefinition Named(const char* title) {
  ProgramDefinition d;
  d.type = kTypeVantry;
  d.title = title;
  d.executable = "/bin/true";
  return d;
}

// One store in a temporary folder (in memory where /dev/shm exists) with one group of three
// programs, kept for the whole run and put back after each input.
class Fixture {
 public:
  Fixture() {
    const char* env = std::getenv("TMPDIR");
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : (env && *env ? env : "/tmp");
    std::string tmpl = base + "/pallaster-fuzz-store-XXXXXX";
    Require(mkdtemp(tmpl.data()) != nullptr, "the temporary folder can be made");
    dir_ = tmpl;
    auto opened = profile::ProfileStore::Open(dir_ + "/profile.db");
    Require(opened.status == profile::OpenStatus::Ok, "the store opens");
    store_ = std::move(opened.store);
    service_ = ProgramListService::Open(*store_);
    Require(service_ != nullptr, "the service opens");
    // The handles made here and in the next line are checked together at the end, so a failed step
    // stops the run before the first input.
    group_ = service_->CreateGroup("Fuzz", 0).ValueOr(0);
    for (const char* t : {"One", "Two", "Three"}) programs_.push_back(service_->AddProgram(Record(Named(t)), group_).ValueOr(0));
    Require(group_ != kNoHandle && std::count(programs_.begin(), programs_.end(), kNoHandle) == 0, "the group is made");
  }
  ~Fixture() {
    // The service works on the store and must go before it; the folder is removed only when both
    // are gone.
    service_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  profile::ProfileStore& Store() { return *store_; }
  ProgramListService& Service() { return *service_; }
  ProgramHandle Group() const { return group_; }
  const std::vector<ProgramHandle>& Programs() const { return programs_; }

 private:
  std::string dir_;
  std::unique_ptr<profile::ProfileStore> store_;
  std::unique_ptr<ProgramListService> service_;
  ProgramHandle group_ = kNoHandle;
  std::vector<ProgramHandle> programs_;
};

// Handles in the order the service lists them, by a size query and then a filled buffer. The group
// must not be empty, since zero bytes counts as a failure; the fixture's three programs see to
// that.
std::vector<ProgramHandle> Listed(ProgramListService& s, ProgramHandle group) {
  const auto size = s.QueryTitles(group, {}).ValueOr({});
  std::vector<uint8_t> buffer(size.bytes);
  const auto again = s.QueryTitles(group, buffer).ValueOr({});
  Require(size.bytes > 0 && again.bytes == size.bytes && again.count == size.count, "the titles can be had");
  const auto titles = ReadTitles(buffer, size.count);
  Require(titles.has_value(), "the service's title records read back");
  std::vector<ProgramHandle> out;
  for (const TitleEntry& t : *titles) out.push_back(t.handle);
  return out;
}

// The listed order a record asks for: the group's programs it names, first mention first, then
// the others by handle.
std::vector<ProgramHandle> Expected(std::span<const uint8_t> record, std::vector<ProgramHandle> members) {
  // Members is a copy, so sorting leaves the fixture's list alone. With members 5, 6 and 7, a
  // record naming 7, 9, 7, 5 gives 7, 5 and then 6: the stranger 9 and the second 7 are skipped.
  std::sort(members.begin(), members.end());
  std::vector<ProgramHandle> out;
  for (ProgramHandle h : ReadOrderHandles(record))
    if (std::count(members.begin(), members.end(), h) && !std::count(out.begin(), out.end(), h)) out.push_back(h);
  for (ProgramHandle h : members)
    if (!std::count(out.begin(), out.end(), h)) out.push_back(h);
  return out;
}

// The comparison is exact, including case, and a missing title matches nothing.
bool TakenBy(const std::optional<std::string>& title, std::initializer_list<const char*> others) {
  return title && std::any_of(others.begin(), others.end(), [&](const char* o) { return *title == o; });
}

// The error the service must give for a record, or None. The order of the checks matters because
// the callers compare the error itself: a record that fails CheckProgram and is also titled "Two"
// must give the former's error, not DuplicateTitle.
Error ProgramVerdict(const std::optional<ProgramDefinition>& def, std::initializer_list<const char*> taken) {
  if (!def) return Error::InvalidRecord;
  if (Error e = CheckProgram(*def); e != Error::None) return e;
  return TakenBy(def->title, taken) ? Error::DuplicateTitle : Error::None;
}

void OrderRecord(Fixture& f, std::span<const uint8_t> data) {
  // Any bytes may be stored, even none or a partial entry; Expected reads them with the same
  // ReadOrderHandles, which drops what is not a whole entry.
  Require(f.Store().WriteBinary(OrderAppName(f.Group()), kOrderKey, data).Ok(), "anyone may write the order record");
  Require(Listed(f.Service(), f.Group()) == Expected(data, f.Programs()), "the listed order follows the record");
}

bool Add(Fixture& f, std::span<const uint8_t> data, const std::optional<ProgramDefinition>& def) {
  // All three titles of the group are taken for a newcomer.
  const Error verdict = ProgramVerdict(def, {"One", "Two", "Three"});
  const auto added = f.Service().AddProgram(data, f.Group());
  Require(added.Failure() == verdict, "a program is added exactly when its record is sound, and a refusal says why");
  if (!added) return false;
  const ProgramHandle h = *added;
  std::vector<uint8_t> answer(f.Service().QueryDefinition(h, {}).ValueOr(0));
  Require(!answer.empty() && f.Service().QueryDefinition(h, answer).ValueOr(0) == answer.size(), "the definition can be had");
  // Both sides are optionals, so an answer that cannot be read fails as well.
  Require(ReadDetails(answer) == def, "the added program is defined as its record said");
  const auto listed = Listed(f.Service(), f.Group());
  Require(listed.size() == 4 && listed.back() == h, "a new program is listed last");
  // Change uses the same record next. If the added program stayed, its title would be taken and
  // the change refused as a duplicate, which the verdict there does not expect.
  Require(f.Service().RemoveProgram(h).Ok(), "the added program can be removed");
  return true;
}

bool Change(Fixture& f, std::span<const uint8_t> data, const std::optional<ProgramDefinition>& def) {
  const ProgramHandle h = f.Programs().front();
  // "One" is missing from the list because the program may keep its own title: a sound record
  // titled "One" is refused by Add but accepted here.
  const Error verdict = ProgramVerdict(def, {"Two", "Three"});
  const auto changed = f.Service().ChangeProgram(h, data);
  Require(changed.Failure() == verdict, "a program is changed exactly when the record is sound, and a refusal says why");
  if (!changed) {
    // The whole definition is compared, so a change that was refused halfway through would be
    // noticed.
    Require(f.Service().Definition(h) == Named("One"), "a refused change leaves the program as it was");
    return false;
  }
  Require(def && f.Service().Definition(h) == *def, "the changed program is defined as the record said");
  // Later inputs rely on this: Add counts "One" as taken, and a refused change is compared with
  // it.
  Require(f.Service().ChangeProgram(h, Record(Named("One"))).Ok(), "the program can be changed back");
  return true;
}

bool RenameGroup(Fixture& f, std::span<const uint8_t> data, const std::optional<ProgramDefinition>& def) {
  // A group needs only a valid title. CheckProgram is not asked, so a record that would be refused
  // for a program may still rename the group.
  const bool sound = def && def->title && ValidTitle(*def->title);
  // Only success is compared here, not the reason for a refusal as with programs.
  const bool changed = f.Service().ChangeProgram(f.Group(), data).Ok();
  Require(changed == sound, "a group is renamed exactly when the record has a sound title");
  const auto now = f.Service().Definition(f.Group());
  Require(now.Ok(), "the group is still there");
  if (!changed) {
    Require(now->title == "Fuzz" && now->flags == 0, "a refused change leaves the group as it was");
    return false;
  }
  // Other flag bits in the record are expected to be dropped, not to cause a refusal.
  Require(now->title == def->title && now->flags == (def->flags & (kFlagOpenAtStartup | kFlagRunOnOpen)),
          "a group takes the title and only the start-up bits");
  // Flags are not set here, so the start-up bits taken from the input are not carried over; the
  // next refused rename expects "Fuzz" with flags 0.
  ProgramDefinition back;
  back.type = kTypeGroup;
  back.title = "Fuzz";
  Require(f.Service().ChangeProgram(f.Group(), Record(back)).Ok(), "the group can be renamed back");
  return true;
}

}  // namespace

bool ProgramStore(std::span<const uint8_t> data) {
  // Made on the first input and shared by all later ones, so each step below must leave the group,
  // its three programs and their titles as it found them.
  static Fixture fixture;
  OrderRecord(fixture, data);
  const std::optional<ProgramDefinition> def = ReadDetails(data);
  // The three steps run whatever the others answer, each judging the same record by its own rules.
  bool accepted = Add(fixture, data, def);
  accepted |= Change(fixture, data, def);
  accepted |= RenameGroup(fixture, data, def);
  // An empty record replaces the input's order, so the next input does not start with it.
  Require(fixture.Store().WriteBinary(OrderAppName(fixture.Group()), kOrderKey, {}).Ok(), "the order record can go");
  return accepted;
}

}  // namespace fuzz
