/*
 * Keeps the windows' item tables and the icons that items own. A client's window data holds a
 * number that Starter().itemTables maps to the table, so a lookup fails once the window is gone. A
 * refresh calls ResizeEntries, fills the entries, then calls FinishEntries; both take a new
 * generation, which tells a TableHandle that its saved indexes are stale.
 */
#include "model/itemtable.h"

#include <cstring>
#include <new>

#include "common/context.h"
#include "vantry/frame.h"

namespace pallaster {

ItemTable* CreateItemTable(vantry::Hwnd client, vantry::Heap& heap) {
  void* block = heap.Allocate(sizeof(ItemTable));
  if (!block) return nullptr;
  auto* table = new (block) ItemTable{};
  table->size = ItemTableSize(0);
  table->heap = &heap;
  table->generation = Starter().nextGeneration++;
  const uint32_t ref = Starter().nextTableRef++;
  vantry::SetWindowULong(client, 0, ref);
  Starter().itemTables[ref] = table;
  return table;
}

void DestroyItemTable(vantry::Hwnd client) {
  auto& tables = Starter().itemTables;
  const auto it = tables.find(vantry::QueryWindowULong(client, 0));
  // The reference and the map entry go before the memory, so a lookup from here on finds no table.
  vantry::SetWindowULong(client, 0, 0);
  if (it == tables.end()) return;
  ItemTable* table = it->second;
  tables.erase(it);
  if (table->entries) table->heap->Free(table->entries);
  if (table->titles.data) table->heap->Free(table->titles.data);
  table->heap->Free(table);
}

// Wipes the title pointers, icon and window handles in the old entries, so the caller must have
// released them or carried them over.
bool ResizeEntries(ItemTable& table, uint32_t capacity) {
  const size_t bytes = sizeof(ItemEntry) * capacity;
  void* block = nullptr;
  if (capacity > 0) {
    // A new block comes zeroed; a reallocated one keeps the old entries' bytes.
    block = table.entries ? table.heap->Reallocate(table.entries, bytes) : table.heap->Allocate(bytes);
    if (!block) return false;
    if (table.entries) std::memset(block, 0, bytes);
  } else if (table.entries) {
    table.heap->Free(table.entries);
  }
  table.entries = static_cast<ItemEntry*>(block);
  table.count = 0;
  table.size = ItemTableSize(0);
  table.generation = Starter().nextGeneration++;
  return true;
}

// count must fit the capacity given to ResizeEntries. A shrink that fails just keeps the larger
// block.
void FinishEntries(ItemTable& table, int32_t count) {
  const size_t bytes = sizeof(ItemEntry) * static_cast<size_t>(count);
  if (table.entries && count == 0) {
    table.heap->Free(table.entries);
    table.entries = nullptr;
  } else if (table.entries && table.heap->BlockSize(table.entries) > bytes) {
    if (void* smaller = table.heap->Reallocate(table.entries, bytes)) table.entries = static_cast<ItemEntry*>(smaller);
  }
  table.count = count;
  // Three entries give 52 + 54 x 3 = 214, whatever sizeof(ItemEntry) is.
  table.size = ItemTableSize(static_cast<uint32_t>(count));
  table.generation = Starter().nextGeneration++;
}

ItemTable* TableOfClient(vantry::Hwnd client) {
  if (!client || !vantry::IsWindow(client)) return nullptr;
  const uint32_t ref = vantry::QueryWindowULong(client, 0);
  const auto& tables = Starter().itemTables;
  auto it = tables.find(ref);
  return it == tables.end() ? nullptr : it->second;
}

ItemTable* TableOfFrame(vantry::Hwnd frame) { return TableOfClient(vantry::FrameControl(frame, vantry::FID_CLIENT)); }

TableHandle::TableHandle(vantry::Hwnd client) : client_(client) {
  if (const ItemTable* t = TableOfClient(client)) generation_ = t->generation;
}

ItemTable* TableHandle::Table() const { return TableOfClient(client_); }

ItemTable* TableHandle::SameItems() const {
  ItemTable* t = TableOfClient(client_);
  // If 7 was saved, a rebuild has moved the table to a later number: this answers null while
  // Table() still finds it.
  return t && t->generation == generation_ ? t : nullptr;
}

int FindItemByHandle(const ItemTable& table, uint32_t handle) {
  for (int i = 0; i < table.count; ++i)
    if (table.Entry(i).handle == handle) return i;
  return -1;
}

int FindItemByWindow(const ItemTable& table, uint32_t frame) {
  // Entries without an open window hold 0, so a search for 0 would name the first of those.
  if (frame == 0) return -1;
  for (int i = 0; i < table.count; ++i)
    if (table.Entry(i).window == frame) return i;
  return -1;
}

char* CopyTitle(vantry::Heap& heap, const char* title, size_t length) {
  auto* copy = static_cast<char*>(heap.AllocateForCopy(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, title, length);
  copy[length] = '\0';
  return copy;
}

void FreeTitle(vantry::Heap& heap, const RefillTitles& block, char*& title) {
  // With a 50-byte block at 1000, a title at 1049 lies inside and stays; one at 1050 is freed by
  // itself.
  if (title && !block.Holds(title)) heap.Free(title);
  title = nullptr;
}

uint32_t KeepIcon(gpi::IconPtr icon) {
  if (!icon) return 0;
  KeptIcons& kept = *Starter().keptIcons;
  std::lock_guard lk(kept.mu);
  // DestroyIcon gives no number back, so a stale handle finds nothing instead of another item's
  // icon.
  const uint32_t h = kept.next++;
  kept.icons.emplace(h, std::move(icon));
  return h;
}

gpi::IconPtr IconOf(uint32_t handle) {
  KeptIcons& kept = *Starter().keptIcons;
  std::lock_guard lk(kept.mu);
  auto it = kept.icons.find(handle);
  return it == kept.icons.end() ? nullptr : it->second;
}

void DestroyIcon(uint32_t handle) {
  KeptIcons& kept = *Starter().keptIcons;
  std::lock_guard lk(kept.mu);
  kept.icons.erase(handle);
}

}  // namespace pallaster
