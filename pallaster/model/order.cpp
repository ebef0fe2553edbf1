#include "model/order.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "model/refresh.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"

namespace pallaster {

namespace {

constexpr size_t kEntry = programs::kOrderEntrySize;

// Slot of the entry that begins with handle, or entries when none does.
size_t FindEntry(std::span<const uint8_t> value, size_t entries, uint32_t handle) {
  for (size_t i = 0; i < entries; ++i)
    if (le::GetU32(value, i * kEntry) == handle) return i;
  return entries;
}

// The table's index of `handle` in the rewritten order: entries the table does not show (hidden
// programs) take no row.
int NewIndexOf(std::span<const uint8_t> value, size_t entries, const ItemTable& table, uint32_t handle) {
  std::unordered_set<uint32_t> shown;
  for (int i = 0; i < table.count; ++i) shown.insert(table.Entry(i).handle);
  int index = 0;
  for (size_t i = 0; i < entries; ++i) {
    const uint32_t h = le::GetU32(value, i * kEntry);
    if (h == handle) return index;
    if (shown.contains(h)) ++index;
  }
  return table.current;
}

}  // namespace

int MoveItem(vantry::Hwnd client, ItemTable* table, uint32_t handle, int from, int to, int keepSelection) {
  if (!table || to < 0 || to == from || to == from + 1) return 0;
  StarterContext& sc = Starter();
  if (!sc.profile || !sc.programList || !sc.titleHeap) return 0;
  const vantry::Hwnd frame = vantry::QueryWindow(client, vantry::Relation::Parent);
  const uint32_t group = vantry::QueryWindowULong(frame, vantry::QWL_USER);
  const std::string app = programs::OrderAppName(group);
  if (app.empty()) return 0;  // the list of groups has no order record
  const bool toEnd = to >= table->count;
  const uint32_t target = toEnd ? 0 : table->Entry(to).handle;
  const int selected = table->selected;
  const uint32_t selectedHandle = selected >= 0 && selected < table->count ? table->Entry(selected).handle : 0;

  if (!sc.programList->Lock()) return 0;
  int written = 0;
  bool noRoom = false;
  std::optional<int32_t> current;  // the selection's new place, kept once the move is committed
  const std::optional<uint32_t> size = sc.profile->QuerySize(app, programs::kOrderKey);
  if (size && *size > 0) {
    auto* block = static_cast<uint8_t*>(sc.titleHeap->Allocate(*size));
    if (!block) {
      noRoom = true;
    } else {
      std::span<uint8_t> value(block, *size);
      const auto read = sc.profile->ReadBinary(app, programs::kOrderKey, value);
      const size_t entries = *size / kEntry;
      const size_t m = FindEntry(value, entries, handle);
      const size_t t = toEnd ? entries : FindEntry(value, entries, target);
      if (read && *read == *size && m < entries && (toEnd || t < entries)) {
        uint8_t* base = value.data();
        if (t > m)
          std::rotate(base + m * kEntry, base + (m + 1) * kEntry, base + t * kEntry);
        else if (t < m)
          std::rotate(base + t * kEntry, base + m * kEntry, base + (m + 1) * kEntry);
        if (t != m && t != m + 1 && sc.profile->WriteBinary(app, programs::kOrderKey, value)) {
          written = 1;
          if (keepSelection && selectedHandle)
            current = static_cast<int32_t>(NewIndexOf(value, entries, *table, selectedHandle));
        }
      }
      sc.titleHeap->Free(block);
    }
  }
  // The write above belongs to the lock's transaction: a commit that fails rolls it back, and the
  // move then answers as a failed write does.
  if (!sc.programList->Unlock()) written = 0;
  if (written && current) table->current = *current;
  // The box waits for the user, so it comes after the program list is free again. Its loop may
  // close the window.
  if (noRoom) {
    const TableHandle held(client);
    ShowMessage(client, 217, MessageBoxStyle::Stop, nullptr);
    table = held.Table();
    if (!table) return written;
  }

  if (keepSelection) {
    vantry::DestroyCursor(client);
    table->flags &= static_cast<uint16_t>(~kTableFocusFrame);
    RefreshItems(frame, group, 0, 0);
  }
  return written;
}

}  // namespace pallaster
