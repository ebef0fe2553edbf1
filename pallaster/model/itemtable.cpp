#include "model/itemtable.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "vantry/frame.h"

namespace pallaster {

namespace {

// The client's window data is 4 bytes: it holds a reference number, and this map holds the
// table's current address for it (addresses are wider than 4 bytes here).
std::unordered_map<uint32_t, ItemTable*> gTables;
uint32_t gNextTableRef = 1;

std::mutex gIconMu;
std::unordered_map<uint32_t, gpi::IconPtr> gIcons;
uint32_t gNextIcon = 1;

}  // namespace

ItemTable* CreateItemTable(vantry::Heap& heap) {
  void* block = heap.Allocate(ItemTableBlockBytes(0));
  if (!block) return nullptr;
  auto* table = new (block) ItemTable{};
  table->size = ItemTableSize(0);
  table->heap = &heap;
  return table;
}

ItemTable* ResizeItemTable(ItemTable* table, uint32_t count) {
  vantry::Heap* heap = table->heap;
  void* block = heap->Reallocate(table, ItemTableBlockBytes(count));
  if (!block) return nullptr;
  return static_cast<ItemTable*>(block);
}

ItemTable* TableOfClient(vantry::Hwnd client) {
  if (!client || !vantry::IsWindow(client)) return nullptr;
  const uint32_t ref = vantry::QueryWindowULong(client, 0);
  auto it = gTables.find(ref);
  return it == gTables.end() ? nullptr : it->second;
}

ItemTable* TableOfFrame(vantry::Hwnd frame) { return TableOfClient(vantry::FrameControl(frame, vantry::FID_CLIENT)); }

void SetTableOfClient(vantry::Hwnd client, ItemTable* table) {
  uint32_t ref = vantry::QueryWindowULong(client, 0);
  if (ref == 0 || !gTables.contains(ref)) {
    ref = gNextTableRef++;
    vantry::SetWindowULong(client, 0, ref);
  }
  gTables[ref] = table;
}

void ForgetTableOfClient(vantry::Hwnd client) {
  gTables.erase(vantry::QueryWindowULong(client, 0));
  vantry::SetWindowULong(client, 0, 0);
}

int FindItemByHandle(const ItemTable& table, uint32_t handle) {
  for (int i = 0; i < table.count; ++i)
    if (table.Entry(i).handle == handle) return i;
  return -1;
}

int FindItemByWindow(const ItemTable& table, uint32_t frame) {
  if (frame == 0) return -1;
  for (int i = 0; i < table.count; ++i)
    if (table.Entry(i).window == frame) return i;
  return -1;
}

char* CopyTitle(vantry::Heap& heap, const char* title, size_t length) {
  auto* copy = static_cast<char*>(heap.Allocate(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, title, length);
  copy[length] = '\0';
  return copy;
}

void FreeTitle(vantry::Heap& heap, char*& title) {
  if (title) heap.Free(title);
  title = nullptr;
}

uint32_t KeepIcon(gpi::IconPtr icon) {
  if (!icon) return 0;
  std::lock_guard lk(gIconMu);
  const uint32_t h = gNextIcon++;
  gIcons.emplace(h, std::move(icon));
  return h;
}

gpi::IconPtr IconOf(uint32_t handle) {
  std::lock_guard lk(gIconMu);
  auto it = gIcons.find(handle);
  return it == gIcons.end() ? nullptr : it->second;
}

void DestroyIcon(uint32_t handle) {
  std::lock_guard lk(gIconMu);
  gIcons.erase(handle);
}

}  // namespace pallaster
