// The records Pallaster reads back from the profile, where any program may have written them: a
// group window's "CurrentView", "WindowPos" and "MinOnUse" (the same bytes go into the group list
// window's "CurrentView", "WindowPos" and "MinimizeOnRun"), and the group's "ProgramEntry" order
// record, which moving a program rewrites. The input is three records, each after a length byte,
// then the order record. Pallaster starts on them in the headless engine; whatever they hold, the
// group's window opens with a view Pallaster has, the minimize setting is what the record says, and
// a move leaves the order record as it was or with the same entries in another order.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "host/host.h"
#include "launch/minimize_on_use.h"
#include "model/itemtable.h"
#include "model/order.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "startup/starter.h"
#include "vantry/frame.h"
#include "vantry/vantry.h"

namespace fuzz {
namespace {

constexpr const char* kGroup = "Work";
constexpr size_t kEntry = programs::kOrderEntrySize;

std::vector<uint8_t> Program(const char* title) {
  programs::ProgramDefinition def;
  def.type = programs::kTypeVantry;
  def.title = title;
  def.executable = "/bin/true";
  std::vector<uint8_t> b(programs::DetailsSize(def));
  programs::WriteDetails(def, b);
  return b;
}

// A profile with one group of three programs that opens at start-up, kept for the whole run.
class Fixture {
 public:
  Fixture() {
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/pallaster-fuzz-settings-XXXXXX";
    Require(mkdtemp(tmpl.data()) != nullptr, "the temporary folder can be made");
    dir_ = tmpl;
    path_ = dir_ + "/profile.db";
    auto opened = profile::ProfileStore::Open(path_);
    Require(opened.store != nullptr, "the store opens");
    store_ = std::move(opened.store);
    auto service = programs::ProgramListService::Open(*store_);
    Require(service != nullptr, "the service opens");
    group_ = service->CreateGroup(kGroup, programs::kFlagOpenAtStartup).ValueOr(0);
    for (const char* t : {"One", "Two", "Three"}) Require(service->AddProgram(Program(t), group_).ValueOr(0) != 0, "a program is added");
    app_ = programs::OrderAppName(group_);
    auto order = store_->Read(app_, programs::kOrderKey);
    Require(order.has_value(), "the group has an order record");
    order_ = *order;
  }
  ~Fixture() {
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  profile::ProfileStore& Store() { return *store_; }
  const std::string& Path() const { return path_; }
  const std::string& OrderApp() const { return app_; }
  uint32_t Group() const { return group_; }
  const std::vector<uint8_t>& Order() const { return order_; }

 private:
  std::string dir_, path_, app_;
  std::unique_ptr<profile::ProfileStore> store_;
  uint32_t group_ = 0;
  std::vector<uint8_t> order_;
};

std::span<const uint8_t> Take(std::span<const uint8_t>& data) {
  if (data.empty()) return {};
  const size_t n = std::min<size_t>(data[0], data.size() - 1);
  const auto out = data.subspan(1, n);
  data = data.subspan(1 + n);
  return out;
}

void Put(profile::ProfileStore& store, std::string_view app, std::string_view key, std::span<const uint8_t> value) {
  // No data removes the key: a missing record is one of the cases.
  Require(store.WriteBinary(app, key, value) || (value.empty() && !store.QuerySize(app, key)), "the record is stored");
}

// The record's whole entries, sorted. Fixed-size entries: sorting vectors of bytes instead makes
// GCC 12 at -O3 see a memcmp of unknown length and warn (stringop-overread).
std::vector<std::array<uint8_t, kEntry>> Entries(const std::vector<uint8_t>& value) {
  std::vector<std::array<uint8_t, kEntry>> out;
  for (size_t at = 0; at + kEntry <= value.size(); at += kEntry)
    std::copy_n(value.begin() + static_cast<std::ptrdiff_t>(at), kEntry, out.emplace_back().begin());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool SettingsRecords(std::span<const uint8_t> data) {
  static Fixture fixture;
  profile::ProfileStore& store = fixture.Store();
  const std::span<const uint8_t> whole = data;
  const auto view = Take(data);
  const auto pos = Take(data);
  const auto minimize = Take(data);
  Put(store, kGroup, "CurrentView", view);
  Put(store, kGroup, "WindowPos", pos);
  Put(store, kGroup, "MinOnUse", minimize);
  // The group list window's own records, under its caption and the starter's name.
  Put(store, "Pallaster", "CurrentView", view);
  Put(store, "VY_ProgramStarter", "WindowPos", pos);
  Put(store, "VY_ProgramStarter", "MinimizeOnRun", minimize);
  Put(store, fixture.OrderApp(), programs::kOrderKey, data.empty() ? std::span<const uint8_t>(fixture.Order()) : data);
  const auto before = store.Read(fixture.OrderApp(), programs::kOrderKey);

  host::HeadlessHost screen(vantry::Size{640, 480});
  Require(vantry::StartEngine(screen), "the engine starts");
  pallaster::StartupSettings settings;
  settings.profilePath = fixture.Path();
  settings.messageBoxShower = &pallaster::RecordMessageBox;
  Require(pallaster::StartUp(settings) != 0, "records that others wrote never stop start-up");

  pallaster::ItemTable* groups = pallaster::TableOfClient(pallaster::Starter().groupListClient);
  const int index = groups ? pallaster::FindItemByHandle(*groups, fixture.Group()) : -1;
  Require(index >= 0 && groups->Entry(index).window != 0, "the group's window opens at start-up");
  const vantry::Hwnd frame = groups->Entry(index).window;
  const vantry::Hwnd client = vantry::FrameControl(frame, vantry::FID_CLIENT);
  pallaster::ItemTable* table = pallaster::TableOfClient(client);
  Require(table != nullptr, "the window has its items");

  // A 2-byte record is read into 2 bytes: a longer one counts by its first two, a shorter one is
  // missing.
  const uint16_t stored = view.size() >= 2 ? static_cast<uint16_t>(view[0] | (view[1] << 8)) : 0;
  const bool known = stored == pallaster::kViewName || stored == pallaster::kViewIcon || stored == pallaster::kViewText;
  Require(table->viewMode == (known ? stored : uint16_t{pallaster::kViewName}), "the window shows the stored view, else Name");
  const bool on = minimize.size() >= 2 && (minimize[0] | minimize[1]) != 0;
  Require(pallaster::ReadMinimizeOnUse(client) == (on ? 8 : 0), "minimize on use is on exactly when the record says");
  vantry::Swp swp;
  Require(vantry::QueryWindowPos(frame, swp), "the window has a position");
  Require(groups->viewMode == table->viewMode, "the group list window shows the stored view, else Name");
  Require(((groups->flags & pallaster::kTableMinimizeOnUse) != 0) == on,
          "the group list window minimizes on use exactly when its record says");
  Require(vantry::QueryWindowPos(pallaster::Starter().groupListFrame, swp), "the group list window has a position");

  // A title another program stored, as the insert of a message: the box text is the message with
  // the title in place of "%0", cut to the 520-byte substitution limit, and 264 gets its six
  // explanations within its 1820 bytes.
  const std::string title(reinterpret_cast<const char*>(whole.data()), std::min<size_t>(whole.size(), 700));
  const std::string insert = title.substr(0, title.find('\0'));
  const std::string shown = pallaster::MessageText(206, insert.c_str());
  const std::string wanted = "Are you sure that you want to delete " + insert + "?";
  Require(shown.size() < pallaster::kMessageSubstituteBytes, "a substituted message fits 520 bytes");
  Require(wanted.compare(0, shown.size(), shown) == 0, "a substituted message is the text with its insert");
  if (wanted.size() < pallaster::kMessageSubstituteBytes) Require(shown == wanted, "a message that fits is not cut");
  const std::string brief = insert.substr(0, 400);  // never cut in 264's own text
  const std::string compound = pallaster::MessageText(264, brief.c_str());
  Require(compound.size() < pallaster::kCompoundMessageBytes, "message 264 fits its 1820 bytes");
  Require(compound.starts_with("Cannot start "), "message 264 begins with its own text");
  // Its own text takes at most 520 bytes and the six explanations fewer than 800: all fit.
  const auto lines = std::count(compound.begin(), compound.end(), '\n') - std::count(brief.begin(), brief.end(), '\n');
  Require(lines == 6 && compound.ends_with("(VY4003)"), "message 264 is followed by its six explanations");

  if (table->count >= 2) {
    pallaster::MoveItem(client, table, table->Entry(0).handle, 0, table->count, 1);
    table = pallaster::TableOfClient(client);
    Require(table != nullptr && table->count <= 3, "the window keeps its items after a move");
  }
  pallaster::ExitSequence();
  vantry::StopEngine();

  const auto after = store.Read(fixture.OrderApp(), programs::kOrderKey);
  Require(before.has_value() == after.has_value(), "a move neither makes nor removes the order record");
  if (before) {
    Require(after->size() == before->size(), "a move keeps the order record's size");
    Require(*after == *before || Entries(*after) == Entries(*before), "a move only reorders whole entries");
  }
  return known || on || pos.size() == profile::WindowPos::kSize;
}

}  // namespace fuzz
