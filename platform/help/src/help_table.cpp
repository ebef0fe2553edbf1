// Help tables: the rows of a program's windows and the subtables of their controls and menu items.
#include <mutex>

#include "help/help.h"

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

std::mutex gMu;
std::map<uint16_t, HelpTable>& Tables() {
  static std::map<uint16_t, HelpTable> tables;
  return tables;
}

}  // namespace

void RegisterHelpTable(uint16_t id, HelpTable table) {
  std::lock_guard lk(gMu);
  Tables()[id] = std::move(table);
}

// Tables are registered once at start-up and stay, so the pointer outlives the lock.
const HelpTable* FindHelpTable(uint16_t id) {
  std::lock_guard lk(gMu);
  auto it = Tables().find(id);
  return it == Tables().end() ? nullptr : &it->second;
}

void ClearHelpTables() {
  std::lock_guard lk(gMu);
  Tables().clear();
}

}  // namespace help
