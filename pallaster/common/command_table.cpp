/*
 * Searches the caller's rows from the front; the returned pointer points into them and is valid
 * only as long as they are.
 */
#include "common/command_table.h"

namespace pallaster {

const CommandInfo* FindCommand(std::span<const CommandInfo> rows, uint16_t id) {
  for (const CommandInfo& c : rows)
    if (c.id == id) return &c;
  return nullptr;
}

const PullDownInfo* FindPullDown(std::span<const PullDownInfo> rows, uint16_t id) {
  for (const PullDownInfo& p : rows)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace pallaster
