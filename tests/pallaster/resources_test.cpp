// The program's resources: pointers that decode, menus and accelerators that agree.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "gpi/icon.h"
#include "headless_engine.h"
#include "resources/resources.h"
#include "windows/commands.h"
#include "vantry/resources.h"

namespace {

TEST(Pointers, AllTenAre32By32ColourIconsInThePointerFormat) {
  std::vector<std::vector<uint8_t>> seen;
  for (uint16_t id = 1; id <= 10; ++id) {
    const std::vector<uint8_t> data = pallaster::PointerData(id);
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

std::set<uint16_t> Commands(const vantry::MenuTemplate& menu) {
  std::set<uint16_t> ids;
  std::function<void(const std::vector<vantry::MenuItemTemplate>&)> walk = [&](const auto& items) {
    for (const auto& i : items) {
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
      if (k.flags & vantry::AF_SYSCOMMAND) continue;
      EXPECT_TRUE(commands.contains(k.command)) << "table " << id << " command " << k.command;
    }
    // Both windows offer the three views by their ViewMode numbers.
    for (uint16_t view : {401, 402, 403}) EXPECT_TRUE(commands.contains(view));
  }
  const std::vector<uint16_t> pulls1 = {200, 400, 300, 500}, pulls2 = {100, 400, 500};
  std::vector<uint16_t> got1, got2;
  for (const auto& p : vantry::FindMenu(1)->items) got1.push_back(p.id);
  for (const auto& p : vantry::FindMenu(2)->items) got2.push_back(p.id);
  EXPECT_EQ(got1, pulls1);
  EXPECT_EQ(got2, pulls2);
}

}  // namespace
