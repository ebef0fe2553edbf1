/*
 * Reads from the profile whether an item window minimizes on use, leaves the answer in the flags
 * of the window's table, and minimizes frames.
 */
#include "launch/minimize_on_use.h"

#include <string>

#include "model/itemtable.h"
#include "profile/profile.h"
#include "common/context.h"

namespace pallaster {

uint16_t ReadMinimizeOnUse(vantry::Hwnd client) {
  const StarterContext& sc = Starter();
  std::string app, key;
  if (client == sc.groupListClient) {
    app = "VY_ProgramStarter";
    key = "MinimizeOnRun";
  } else if (ItemTable* groups = TableOfClient(sc.groupListClient)) {
    const int i = FindItemByWindow(*groups, vantry::QueryWindow(client, vantry::Relation::Parent));
    if (i >= 0 && groups->Entry(i).title) app = groups->Entry(i).title;
    key = "MinOnUse";
  }
  uint16_t value = 0;
  if (!app.empty() && sc.profile) {
    uint8_t b[2] = {};
    auto n = sc.profile->ReadBinary(app, key, b);
    // Only a two-byte value counts, and either byte may be the nonzero one: 1, 0 and 0, 1 both
    // give 8, while 0, 0, another length or a missing value gives 0.
    if (n && *n == 2 && (b[0] | b[1])) value = 8;
  }
  if (ItemTable* table = TableOfClient(client)) {
    table->flags = static_cast<uint16_t>((table->flags & ~kTableMinimizeOnUse) | (value ? kTableMinimizeOnUse : 0));
    table->flags |= kTableMinimizeKnown;
  }
  return value;
}

void MinimizeFrame(vantry::Hwnd frame) {
  vantry::SetWindowPos(frame, 0, 0, 0, 0, 0, vantry::SWP_MINIMIZE);
}

}  // namespace pallaster
