#include "resources/help/help_table.h"

#include <utility>

namespace pallaster {

help::HelpTable PallasterHelpTable(std::span<const CommandInfo> commands, std::span<const PullDownInfo> pullDowns) {
  help::HelpTable t;
  t.rows = {
      // window or dialog, subtable, extended-help panel
      {1, 810, 1},      // group list window
      {2, 810, 1},      // group windows
      {1001, 801, 5},
      {1002, 802, 6},   // program properties
      {1003, 803, 8},   // copy program
      {1004, 804, 11},  // new group
      {1005, 805, 12},  // delete group
      {1006, 806, 13},  // group properties
      {1014, 808, 56},  // specify parameters
      {1009, 809, 5},
      {1013, 821, 61},  // shutdown
      {1011, 822, 70},  // close all
  };
  // Messages: string identifier and the message's panel.
  const std::pair<uint16_t, uint16_t> messages[] = {
      {8, 537},   {206, 501}, {207, 502}, {211, 502}, {222, 502}, {264, 504}, {210, 505}, {212, 507},
      {242, 507}, {213, 508}, {214, 509}, {216, 509}, {215, 510}, {218, 513}, {221, 515}, {223, 517},
      {240, 517}, {225, 519}, {239, 519}, {226, 520}, {227, 521}, {229, 530}, {230, 531}, {241, 532},
      {231, 533}, {232, 533}, {237, 535}, {244, 538}, {247, 539}, {263, 540},
  };
  for (auto [id, panel] : messages) t.rows.push_back({id, 820, panel});

  t.subtables = {
      {801, {{103, 26}, {104, 27}, {105, 28}, {106, 29}, {1, 17}, {2, 17}, {3, 17}}},
      {802, {{103, 26}, {104, 27}, {105, 28}, {106, 29}, {109, 30}, {117, 30}, {1, 18}, {2, 18}, {3, 18}}},
      {803, {{101, 19}, {102, 19}, {1, 19}, {2, 19}, {3, 19}}},
      {804, {{102, 21}, {1, 21}, {2, 21}, {3, 21}}},
      {805, {{101, 22}, {1, 22}, {2, 22}, {3, 22}}},
      {806, {{101, 23}, {102, 23}, {1, 23}, {2, 23}, {3, 23}}},
      {808, {{105, 56}, {1, 56}, {2, 56}, {3, 56}}},
      {809, {{103, 26}, {111, 30}, {112, 30}, {116, 30}, {1, 42}, {2, 42}, {3, 42}}},
      {821, {{1, 25}, {2, 25}, {8, 25}, {258, 25}}},
      {822, {{1, 24}, {2, 24}, {8, 24}, {258, 24}}},
      {820, {}},
  };
  // The menu items of both window kinds, from the command rows.
  std::vector<help::HelpSubitem>& menus = t.subtables[810];
  for (const PullDownInfo& p : pullDowns)
    if (p.helpPanel) menus.push_back({p.id, p.helpPanel});
  for (const CommandInfo& c : commands)
    if (c.helpPanel) menus.push_back({c.id, c.helpPanel});
  return t;
}

}  // namespace pallaster
