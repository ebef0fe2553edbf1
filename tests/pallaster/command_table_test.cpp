// The menus, accelerator tables and help table that start-up registers, against what the item
// windows have always shown: every text, mnemonic, key, order, separator and help panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "headless_engine.h"
#include "resources/help/help_table.h"
#include "resources/resources.h"
#include "vantry/resources.h"
#include "windows/commands.h"

namespace {

// One line per item: the pull-downs flush left, their items indented; id, style, attributes, text.
std::vector<std::string> Dump(const vantry::MenuTemplate& menu) {
  std::vector<std::string> lines;
  for (const vantry::MenuItemTemplate& pull : menu.items) {
    lines.push_back(std::to_string(pull.id) + " " + std::to_string(pull.style) + " " + std::to_string(pull.attributes) +
                    " " + pull.text);
    for (const vantry::MenuItemTemplate& i : pull.submenu) {
      lines.push_back("  " + std::to_string(i.id) + " " + std::to_string(i.style) + " " +
                      std::to_string(i.attributes) + " " + i.text);
      EXPECT_TRUE(i.submenu.empty()) << i.id;
    }
  }
  return lines;
}

// style 1 text, 4 separator, 17 text with a submenu
const std::vector<std::string> kMenu1 = {
    "200 17 0 ~Group",
    "  207 1 0 ~Open\tEnter",
    "  0 4 0 ",
    "  201 1 0 ~New...",
    "  202 1 0 ~Delete...\tDelete",
    "  204 1 0 ~Properties...",
    "  0 4 0 ",
    "  205 1 0 ~Minimize on use",
    "400 17 0 ~View",
    "  402 1 0 ~Icon",
    "  401 1 0 ~Name",
    "  403 1 0 ~Text",
    "  0 4 0 ",
    "  404 1 0 ~Auto Arrange",
    "  405 1 0 A~rrange Now",
    "  406 1 0 ~Save Icon Positions",
    "300 17 0 ~Desktop",
    "  302 1 0 ~Tile all\tShift+F4",
    "  301 1 0 ~Cascade all\tShift+F5",
    "  303 1 0 Arrange ~icons",
    "  0 4 0 ",
    "  304 1 0 ~Save...",
    "  307 1 0 Close ~all...",
    "  305 1 0 Shut~down...",
    "500 17 0 ~Help",
    "  501 1 0 ~Help for help...",
    "  502 1 0 ~Extended help...",
    "  503 1 0 ~Keys help...",
    "  504 1 0 Help ~index...",
    "  0 4 0 ",
    "  506 1 0 ~About...",
};

const std::vector<std::string> kMenu2 = {
    "100 17 0 ~Program",
    "  101 1 0 ~Open\tEnter",
    "  0 4 0 ",
    "  102 1 0 ~New...",
    "  105 1 0 ~Copy...",
    "  104 1 0 ~Delete...\tDelete",
    "  103 1 0 ~Properties...",
    "  206 1 0 ~Minimize on use",
    "400 17 0 ~View",
    "  402 1 0 ~Icon",
    "  401 1 0 ~Name",
    "  403 1 0 ~Text",
    "  0 4 0 ",
    "  404 1 0 ~Auto Arrange",
    "  405 1 0 A~rrange Now",
    "  406 1 0 ~Save Icon Positions",
    "500 17 0 ~Help",
    "  501 1 0 ~Help for help...",
    "  502 1 0 ~Extended help...",
    "  503 1 0 ~Keys help...",
    "  504 0 0 Help ~index...",  // no item-type flags in this menu
};

using Key = std::tuple<uint16_t, uint16_t, uint16_t>;  // flags, virtual key, command

std::vector<Key> Keys(const vantry::AccelTable& table) {
  std::vector<Key> keys;
  for (const vantry::AccelEntry& e : table.entries) keys.emplace_back(e.flags, e.key, e.command);
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(CommandTable, MenusAndAcceleratorsAreThoseTheWindowsHaveAlwaysHad) {
  using namespace vantry;
  pallaster_test::HeadlessEngine engine;
  ASSERT_TRUE(engine.Started());
  ASSERT_TRUE(pallaster::RegisterProgramResources(pallaster::CommandTable(), pallaster::PullDownTable()));
  ASSERT_TRUE(FindMenu(1) && FindMenu(2));
  EXPECT_EQ(Dump(*FindMenu(1)), kMenu1);
  EXPECT_EQ(Dump(*FindMenu(2)), kMenu2);
  // Every item a menu shows is carried out by something.
  for (uint16_t id : {1, 2})
    for (const MenuItemTemplate& pull : FindMenu(id)->items)
      for (const MenuItemTemplate& i : pull.submenu) {
        if (i.style & MIS_SEPARATOR) continue;
        const pallaster::CommandInfo* c = pallaster::FindCommand(i.id);
        EXPECT_TRUE(c && c->handler) << "menu " << id << " item " << i.id;
      }

  // The order of a table's entries does not matter (no key is in a table twice); the keys do.
  constexpr uint16_t vk = AF_VIRTUALKEY;
  std::vector<Key> keys1 = {
      {vk | AF_ALT | AF_SYSCOMMAND, VK_INSERT, 255},
      {vk | AF_SHIFT, VK_F10, 501},
      {vk, VK_F2, 502},
      {vk | AF_SHIFT, VK_F4, 302},
      {vk | AF_SHIFT, VK_F5, 301},
      {vk, VK_F9, 503},
      {vk, VK_F11, 504},
      {vk, VK_DELETE, 202},
  };
  std::vector<Key> keys2 = {
      {vk, VK_DELETE, 104}, {vk, VK_F2, 502}, {vk, VK_F9, 503}, {vk | AF_SHIFT, VK_F10, 501}, {vk, VK_F11, 504},
  };
  std::sort(keys1.begin(), keys1.end());
  std::sort(keys2.begin(), keys2.end());
  ASSERT_TRUE(FindAccelTable(1) && FindAccelTable(2));
  EXPECT_EQ(Keys(*FindAccelTable(1)), keys1);
  EXPECT_EQ(Keys(*FindAccelTable(2)), keys2);
  for (uint16_t id : {1, 2}) {
    std::vector<std::pair<uint16_t, uint16_t>> pressed;
    for (const AccelEntry& e : FindAccelTable(id)->entries) pressed.emplace_back(e.flags, e.key);
    std::sort(pressed.begin(), pressed.end());
    EXPECT_EQ(std::adjacent_find(pressed.begin(), pressed.end()), pressed.end()) << "a key twice in table " << id;
  }
}

TEST(CommandTable, EveryMenuItemHasTheHelpPanelItAlwaysHad) {
  const help::HelpTable t = pallaster::PallasterHelpTable(pallaster::CommandTable(), pallaster::PullDownTable());
  // Every identifier of both menus; 0 where the item has no panel of its own (the window's
  // extended help answers instead).
  const std::pair<uint16_t, uint16_t> panels[] = {
      {100, 3},  {101, 4},  {102, 5},  {103, 6},  {104, 7},  {105, 8},  {200, 10}, {201, 11}, {202, 12},
      {204, 13}, {205, 16}, {206, 9},  {207, 15}, {300, 60}, {301, 63}, {302, 64}, {303, 69}, {304, 62},
      {305, 61}, {307, 70}, {400, 66}, {401, 67}, {402, 0},  {403, 68}, {404, 0},  {405, 0},  {406, 0},
      {500, 90}, {501, 91}, {502, 92}, {503, 93}, {504, 94}, {506, 95}, {255, 0},
  };
  for (uint16_t window : {1, 2}) {
    const help::HelpTableRow* row = t.FindRow(window);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->subtable, 810);
    EXPECT_EQ(row->extendedPanel, 1);
    for (auto [item, panel] : panels) {
      const std::optional<uint16_t> want = panel ? std::optional<uint16_t>(panel) : std::nullopt;
      EXPECT_EQ(t.FindSubitem(window, item), want) << "window " << window << " item " << item;
    }
  }
  ASSERT_TRUE(t.subtables.count(810));
  EXPECT_EQ(t.subtables.at(810).size(), 29u);  // nothing but the items above
}

}  // namespace
