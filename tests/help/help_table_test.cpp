// Pallaster's help table against the real compiled help file.
#include <gtest/gtest.h>

#include <set>

#include "help/help.h"
#include "resources/help/help_table.h"
#include "windows/commands.h"

namespace {

// One lookup and its expected answer. An empty panel means that the table has no entry, which
// differs from 0, as panel 0 exists.
struct Lookup {
  const char* what;
  uint16_t window;
  uint16_t item;
  std::optional<uint16_t> panel;
};

// The table is derived from the command and pull-down tables, so changing a command there can
// change the answers for the menu cases here.
TEST(HelpTable, LooksUpControlsMenuItemsAndMessages) {
  help::HelpTable t = pallaster::PallasterHelpTable(pallaster::CommandTable(), pallaster::PullDownTable());
  const Lookup cases[] = {
      {"path field of the program properties dialog", 1002, 104, 27},
      {"Help button of the copy program dialog", 1003, 3, 19},
      {"Save check box of the shutdown dialog", 1013, 258, 25},
      {"Extended help in the group list window's menu", 1, 502, 92},
      {"Copy in a group window's menu", 2, 105, 8},
      {"the Icon item has no entry", 1, 402, std::nullopt},
      {"a message box has no controls of its own", 206, 1, std::nullopt},
      {"an unknown window", 999, 1, std::nullopt},
      {"the program type box of dialog 1002 is not listed", 1002, 122, std::nullopt},
  };
  for (const Lookup& c : cases) EXPECT_EQ(t.FindSubitem(c.window, c.item), c.panel) << c.what;
}

// These messages share subtable 820, which has no entries for their buttons, so the extended panel
// of the row is what tells them apart.
TEST(HelpTable, MessageBoxesFindTheirPanelThroughTheirIdentifier) {
  help::HelpTable t = pallaster::PallasterHelpTable(pallaster::CommandTable(), pallaster::PullDownTable());
  const std::pair<uint16_t, uint16_t> messages[] = {{206, 501}, {222, 502}, {264, 504}, {8, 537}, {263, 540}};
  for (auto [id, panel] : messages) {
    const help::HelpTableRow* row = t.FindRow(id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(row->subtable, 820);
    EXPECT_EQ(row->extendedPanel, panel) << id;
  }
  EXPECT_EQ(t.FindRow(234), nullptr);  // a message without help
}

TEST(HelpTable, EveryPanelTheTableNamesIsInTheHelpFile) {
  std::string error;
  auto file = help::ReadHelpFile(PALLASTER_HELP_FILE, &error);
  ASSERT_TRUE(file) << error;
  help::HelpTable t = pallaster::PallasterHelpTable(pallaster::CommandTable(), pallaster::PullDownTable());
  // These two are requested by number and not through a row, so they are added by hand.
  std::set<uint16_t> named = {0, 193};  // help for help; the keys help Pallaster answers
  for (const auto& row : t.rows) {
    named.insert(row.extendedPanel);
    // A row that names a subtable which does not exist would make its controls impossible to look
    // up.
    EXPECT_TRUE(t.subtables.count(row.subtable)) << "row " << row.windowId;
  }
  for (const auto& [id, items] : t.subtables)
    for (const auto& item : items) named.insert(item.panel);
  // The set holds each panel once, however many rows and items share it. A panel must exist and
  // also have text.
  for (uint16_t panel : named) {
    const help::HelpPanel* p = file->Find(panel);
    ASSERT_NE(p, nullptr) << "panel " << panel;
    EXPECT_FALSE(p->text.empty()) << "panel " << panel;
  }
  EXPECT_FALSE(file->index.empty());
}

}  // namespace
