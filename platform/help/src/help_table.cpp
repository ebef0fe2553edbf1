// Help tables: the rows of a program's windows and the subtables of their controls and menu items.
#include <mutex>

#include "help/help.h"
#include "vantry/parts.h"

namespace help {

const HelpTableRow* HelpTable::FindRow(uint16_t windowId) const {
  for (const HelpTableRow& row : rows)
    if (row.windowId == windowId) return &row;
  return nullptr;
}

std::optional<uint16_t> HelpTable::FindSubitem(uint16_t windowId, uint16_t itemId) const {
  const HelpTableRow* row = FindRow(windowId);
  if (!row) return std::nullopt;
  auto sub = subtables.find(row->subtable);
  if (sub == subtables.end()) return std::nullopt;
  for (const HelpSubitem& item : sub->second)
    if (item.id == itemId) return item.panel;
  return std::nullopt;
}

namespace {

// The running engine's: each engine begins with none registered.
struct Tables {
  std::mutex mu;
  std::map<uint16_t, HelpTable> byId;
};

}  // namespace

void RegisterHelpTable(uint16_t id, HelpTable table) {
  Tables* t = vantry::EngineObject<Tables>();
  if (!t) return;
  std::lock_guard lk(t->mu);
  t->byId[id] = std::move(table);
}

// Tables are registered once at start-up and stay as long as the engine, so the pointer outlives
// the lock.
const HelpTable* FindHelpTable(uint16_t id) {
  Tables* t = vantry::EngineObject<Tables>();
  if (!t) return nullptr;
  std::lock_guard lk(t->mu);
  auto it = t->byId.find(id);
  return it == t->byId.end() ? nullptr : &it->second;
}

}  // namespace help
