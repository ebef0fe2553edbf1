// The program's resources: pointers that decode, menus and accelerators that agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "gpi/icon.h"
#include "common/context.h"
#include "headless_engine.h"
#include "programs/programs.h"
#include "resources/resources.h"
#include "windows/commands.h"
#include "vantry/resources.h"

namespace {

// Checks the program's built-in resources in two ways. The pointer tests turn each pointer's bytes
// into an icon and compare them with what the registered resources and the icon cache hand out;
// the menu test collects the commands of a menu tree and looks up each accelerator's command among
// them. The Find functions are asked only after the engine has started and
// RegisterProgramResources has succeeded, so the tests that use them do both first. The icon
// cache, Starter().pointers, is shared state, and the test that fills it empties it before and
// after.
TEST(Pointers, AllTenAre32By32ColourIconsInThePointerFormat) {
  std::vector<std::vector<uint8_t>> seen;
  for (uint16_t id = 1; id <= 10; ++id) {
    const std::vector<uint8_t> data = pallaster::PointerData(id);
    // The entry at index n belongs to id n + 1, so a copy of pointer 1 found at id 4 is reported
    // as "4 is 1".
    for (size_t other = 0; other < seen.size(); ++other) EXPECT_NE(data, seen[other]) << id << " is " << other + 1;
    ASSERT_GE(data.size(), 2u) << id;
    EXPECT_EQ(data[0], 'C');
    EXPECT_EQ(data[1], 'I');
    gpi::IconPtr icon = gpi::IconFromData(data);
    ASSERT_TRUE(icon) << id;
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Height(), 32);
    EXPECT_TRUE(icon->HasColor()) << id;
    seen.push_back(data);
  }
  // The drag pointers point with their top-left tip.
  EXPECT_EQ(gpi::IconFromData(pallaster::PointerData(9))->hotspot, (gpi::Point{0, 31}));
  EXPECT_EQ(gpi::IconFromData(pallaster::PointerData(10))->hotspot, (gpi::Point{0, 31}));
  EXPECT_TRUE(pallaster::PointerData(11).empty());
}

// The widths are compared besides the pels because the same run of 1024 pels could be 32 by 32 or
// 16 by 64.
bool SamePels(const gpi::Icon& a, const gpi::Icon& b) {
  return std::ranges::equal(a.mask.Pixels(), b.mask.Pixels()) && std::ranges::equal(a.color.Pixels(), b.color.Pixels()) &&
         a.mask.Width() == b.mask.Width() && a.color.Width() == b.color.Width() && a.hotspot == b.hotspot;
}

// The pointers are converted when first asked for, after start-up and in any order: the bytes
// and pels are those converted at registration, and each start-up hands out one icon per pointer.
TEST(Pointers, AskedLateAreThoseMadeAtRegistration) {
  pallaster_test::HeadlessEngine engine;
  ASSERT_TRUE(engine.Started());
  ASSERT_TRUE(pallaster::RegisterProgramResources(pallaster::CommandTable(), pallaster::PullDownTable()));
  pallaster::Starter().pointers = {};
  for (uint16_t id : {9, 3, 10, 1, 7, 2, 8, 5, 4, 6}) {
    const std::vector<uint8_t> made = pallaster::PointerData(id);
    const std::vector<uint8_t>* found = vantry::FindPointer(id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(*found, made) << id;
    // Compares addresses, not bytes: the second lookup must return the vector that the first one
    // made.
    EXPECT_EQ(vantry::FindPointer(id), found) << id << " made twice";
    const gpi::IconPtr& icon = pallaster::ProgramPointer(id);
    ASSERT_TRUE(icon) << id;
    EXPECT_TRUE(SamePels(*icon, *gpi::IconFromData(made))) << id;
    EXPECT_EQ(pallaster::ProgramPointer(id), icon) << id;
  }
  EXPECT_FALSE(vantry::FindPointer(11));
  EXPECT_FALSE(pallaster::ProgramPointer(0));
  EXPECT_FALSE(pallaster::ProgramPointer(11));
  EXPECT_EQ(pallaster::DefaultIconFor(programs::kTypeGroup), pallaster::ProgramPointer(2));
  EXPECT_EQ(pallaster::DefaultIconFor(programs::kTypeVantry), pallaster::ProgramPointer(5));
  pallaster::Starter().pointers = {};
}

std::set<uint16_t> Commands(const vantry::MenuTemplate& menu) {
  std::set<uint16_t> ids;
  std::function<void(const std::vector<vantry::MenuItemTemplate>&)> walk = [&](const auto& items) {
    for (const auto& i : items) {
      // A separator is no command, so its id stays out of the set; an item that opens a submenu
      // adds its own id and then those below it.
      if (!(i.style & vantry::MIS_SEPARATOR)) ids.insert(i.id);
      walk(i.submenu);
    }
  };
  walk(menu.items);
  return ids;
}

TEST(Menus, EveryAcceleratorNamesACommandOfItsWindowsMenu) {
  pallaster_test::HeadlessEngine engine;
  ASSERT_TRUE(engine.Started());
  ASSERT_TRUE(pallaster::RegisterProgramResources(pallaster::CommandTable(), pallaster::PullDownTable()));
  for (uint16_t id : {pallaster::kGroupListResource, pallaster::kGroupWindowResource}) {
    const vantry::MenuTemplate* menu = vantry::FindMenu(id);
    const vantry::AccelTable* keys = vantry::FindAccelTable(id);
    ASSERT_TRUE(menu && keys) << id;
    const std::set<uint16_t> commands = Commands(*menu);
    for (const vantry::AccelEntry& k : keys->entries) {
      // A key flagged as a system command is not expected in the window's own menu, so it is left
      // out of the comparison.
      if (k.flags & vantry::AF_SYSCOMMAND) continue;
      EXPECT_TRUE(commands.contains(k.command)) << "table " << id << " command " << k.command;
    }
    // Both windows offer the three views by their ViewMode numbers.
    for (uint16_t view : {401, 402, 403}) EXPECT_TRUE(commands.contains(view));
  }
  // The pull-downs are compared as vectors, so their order counts as well as their ids.
  const std::vector<uint16_t> pulls1 = {200, 400, 300, 500}, pulls2 = {100, 400, 500};
  std::vector<uint16_t> got1, got2;
  for (const auto& p : vantry::FindMenu(1)->items) got1.push_back(p.id);
  for (const auto& p : vantry::FindMenu(2)->items) got2.push_back(p.id);
  EXPECT_EQ(got1, pulls1);
  EXPECT_EQ(got2, pulls2);
}

}  // namespace
