#include "model/refresh.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gpi/text.h"
#include "model/programlist.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "text/dbcs.h"
#include "vantry/frame.h"

namespace pallaster {

namespace {

static_assert(sizeof(StarterContext::pendingGroupName) == programs::kMaxTitle + 1);

constexpr size_t kScratchSegmentBytes = 64 * 1024;

// The titles of the records that are shown, each NUL-terminated, one after another in one block
// of heap; an empty block when there are none or the heap has no room for them at once.
RefillTitles CopyTitlesTogether(vantry::Heap& heap, std::span<const programs::TitleEntry> records) {
  size_t bytes = 0;
  for (const programs::TitleEntry& rec : records)
    if (!(rec.flags & programs::kFlagHidden)) bytes += rec.title.size() + 1;
  if (bytes == 0) return {};
  auto* data = static_cast<char*>(heap.AllocateForCopy(bytes));
  if (!data) return {};
  char* to = data;
  for (const programs::TitleEntry& rec : records) {
    if (rec.flags & programs::kFlagHidden) continue;
    std::memcpy(to, rec.title.data(), rec.title.size());
    to += rec.title.size();
    *to++ = '\0';
  }
  return {data, bytes};
}

// A group window's and its task-list entry's title: the prefix and the group's title.
std::string GroupWindowTitle(const char* title) { return Starter().groupTitlePrefix + title; }

}  // namespace

char* PendingGroupName() { return Starter().pendingGroupName; }
void SetIconFinder(IconFinder finder) { Starter().iconFinder = finder; }

uint32_t IconFitsChanged() { return Starter().iconFitsChanged; }

gpi::IconPtr EntryIcon(const ItemEntry& entry) {
  // Entries live in their window's table block, never in const storage: the painting code reads
  // them through const references, and the look-up fills in the fields it caches.
  ItemEntry& e = const_cast<ItemEntry&>(entry);
  if (!(e.iconState & kIconLookedUp)) {
    StarterContext& sc = Starter();
    // One scratch area for every look-up: they all run on the main thread, one at a time.
    if (sc.iconFinder && sc.iconScratch.empty()) sc.iconScratch.resize(kScratchSegmentBytes);
    e.iconState |= kIconLookedUp;
    e.icon = sc.iconFinder ? sc.iconFinder(e, sc.iconScratch) : 0;
    if (e.iconState & kIconRectProvisional) {
      e.iconState &= static_cast<uint8_t>(~kIconRectProvisional);
      // The rectangle keeps its centre and bottom, as a saved position does, and takes the size
      // the icon would have given it had it been looked up before the layout.
      if (gpi::IconPtr own = e.icon ? IconOf(e.icon) : nullptr) {
        const int32_t w = own->Width(), h = own->MaskHeight() / 2;
        if (w != e.iconRect.Width() || h != e.iconRect.Height()) {
          ++sc.iconFitsChanged;
          const int32_t centre = (e.iconRect.xLeft + e.iconRect.xRight) / 2;
          e.iconRect.xLeft = centre - w / 2;
          e.iconRect.xRight = e.iconRect.xLeft + w;
          e.iconRect.yTop = e.iconRect.yBottom + h;
        }
      }
    }
  }
  if (e.icon)
    if (gpi::IconPtr own = IconOf(e.icon)) return own;
  return DefaultIconFor(e.type);
}

namespace {

// The rebuild; measures the titles for the width when `width` is given (else leaves it 0).
bool Refill(vantry::Hwnd window, uint32_t handle, int initialFill, int retryIcons, int32_t* width) {
  StarterContext& sc = Starter();
  if (!window) {
    ItemTable* groups = TableOfClient(sc.groupListClient);
    const int i = groups ? FindItemByHandle(*groups, handle) : -1;
    if (i < 0 || !groups->Entry(i).window || !vantry::IsWindow(groups->Entry(i).window)) return false;
    window = groups->Entry(i).window;
    // The task-list entry follows the group's title as the group list now holds it.
    if (ItemTable* own = TableOfFrame(window); own && own->taskListEntry)
      sc.seams.setTaskListTitle(own->taskListEntry, GroupWindowTitle(groups->Entry(i).title));
  }

  const vantry::Hwnd client = vantry::FrameControl(window, vantry::FID_CLIENT);
  ItemTable* table = TableOfClient(client);
  if (!client || !table) return false;
  table->flags &= static_cast<uint16_t>(~kTableFocusFrame);

  TitleList titles;
  switch (QueryTitleList(handle, *sc.titleHeap, titles)) {
    case TitleQuery::Ok:
    case TitleQuery::Empty:
      break;
    case TitleQuery::NoRoom:
      ShowMessage(client, 217, MessageBoxStyle::Stop, nullptr);
      return false;
    case TitleQuery::Failed:
      return false;
  }
  std::vector<programs::TitleEntry> records;
  if (titles.block) {
    auto read = programs::ReadTitles({titles.block, titles.bytes}, titles.count);
    if (!read) {
      ReleaseTitleList(titles);
      return false;
    }
    records = std::move(*read);
  }

  // The old entries, copied whole, so the new ones can be built in the same block; the header
  // stays where it is.
  const int32_t oldCount = table->count;
  const int32_t oldHead = table->orderHead;
  const size_t oldBytes = sizeof(ItemEntry) * static_cast<size_t>(oldCount);
  auto* oldCopy = oldBytes ? static_cast<ItemEntry*>(sc.scratchHeap->Allocate(oldBytes)) : nullptr;
  if (oldBytes && !oldCopy) {
    ReleaseTitleList(titles);
    return false;
  }
  if (oldBytes) std::memcpy(static_cast<void*>(oldCopy), table->entries, oldBytes);
  if (!ResizeEntries(*table, static_cast<uint32_t>(records.size()))) {
    if (oldCopy) sc.scratchHeap->Free(oldCopy);
    ReleaseTitleList(titles);
    return false;
  }
  const std::span<ItemEntry> old(oldCopy, static_cast<size_t>(oldCount));

  // Old entries by handle: one look-up per title instead of a walk of the old table.
  std::unordered_map<uint32_t, int> oldIndex;
  oldIndex.reserve(oldCount);
  for (int o = oldCount - 1; o >= 0; --o) oldIndex[old[o].handle] = o;  // the first one wins

  int filled = 0;
  int pending = -1;
  vantry::Heap& heap = *table->heap;
  // The new titles go into one block; where the heap has no room for it at once, each gets a
  // block of its own, as many as fit.
  RefillTitles fresh = CopyTitlesTogether(heap, records);
  if (!fresh.data) heap.Reserve(records.size());
  size_t at = 0;
  for (const programs::TitleEntry& rec : records) {
    if (rec.flags & programs::kFlagHidden) continue;
    ItemEntry& e = table->entries[filled];
    e.next = -1;
    e.handle = rec.handle;
    e.type = rec.type;
    e.itemFlags = rec.flags;
    if (fresh.data) {
      e.title = fresh.data + at;
      at += rec.title.size() + 1;
    } else {
      e.title = CopyTitle(heap, rec.title.data(), rec.title.size());
    }
    if (!e.title) break;  // the items so far are the table
    ++filled;

    const auto found = oldIndex.find(rec.handle);
    const int o = found == oldIndex.end() ? -1 : found->second;
    if (o >= 0) {
      ItemEntry& oe = old[o];
      e.iconRect = oe.iconRect;
      if (!oe.title || text::compareBytes(oe.title, e.title) != 0) {
        sc.seams.titleChanged(oe, e);  // emptied where the old title put it
        if (oe.window && vantry::IsWindow(oe.window)) vantry::SetWindowText(oe.window, GroupWindowTitle(e.title));
      } else {
        e.titleBox = oe.titleBox;  // the same title: its size, measured or not, holds
        e.titleWidth = oe.titleWidth;  // the same title in the same font: no need to measure it again
      }
    }
    if (o >= 0) {
      ItemEntry& oe = old[o];
      // A rectangle sized before its icon was looked up is still to be fitted to the icon.
      e.iconState = oe.iconState & kIconRectProvisional;
      if (oe.type == programs::kTypeGroup || !retryIcons || oe.icon) {
        e.icon = oe.icon;
        e.iconState = oe.iconState;
        e.window = oe.window;
        oe.icon = 0;
        oe.window = 0;
        FreeTitle(heap, table->titles, oe.title);
        continue;
      }
    }
    // New items, and those without an icon on a retry, are looked up when first drawn (EntryIcon).
    if (!initialFill && e.type == programs::kTypeGroup && o < 0 && PendingGroupName()[0] != '\0' &&
        text::compareBytes(e.title, PendingGroupName()) == 0)
      pending = filled - 1;
  }
  // Hidden items and titles that found no room leave the block shorter than asked for.
  FinishEntries(*table, filled);
  if (width) *width = NameRowWidth(*table);
  table->orderHead = -1;
  if (table->current >= table->count) table->current = 0;
  table->selected = table->current;
  if (table->current == 0) {
    table->topRow = 0;
  } else if (table->current < table->topRow || table->current > table->topRow + table->rowsVisible) {
    table->topRow = static_cast<int32_t>(std::max(0, table->current - table->rowsVisible / 2));
  }

  // What the new table did not take over goes: icons, open windows, titles.
  for (ItemEntry& oe : old) {
    if (oe.icon) DestroyIcon(oe.icon);
    if (oe.window && vantry::IsWindow(oe.window)) vantry::DestroyWindow(oe.window);
    FreeTitle(heap, table->titles, oe.title);
  }
  if (table->titles.data) heap.Free(table->titles.data);
  table->titles = fresh;

  // Items that stay keep their order; new ones follow in the service's order. A first fill has no
  // order to keep, so it needs no index of the new items either.
  std::vector<bool> chained(table->count, false);
  int32_t* link = &table->orderHead;
  if (oldHead >= 0 && oldCount > 0) {
    std::unordered_map<uint32_t, int> newIndex;
    newIndex.reserve(table->count);
    for (int n = table->count - 1; n >= 0; --n) newIndex[table->Entry(n).handle] = n;
    for (int32_t o = oldHead, steps = 0; o >= 0 && o < oldCount && steps < oldCount; o = old[o].next, ++steps) {
      const auto found = newIndex.find(old[o].handle);
      if (found == newIndex.end() || chained[found->second]) continue;
      const int n = found->second;
      chained[n] = true;
      *link = static_cast<int32_t>(n);
      link = &table->Entry(n).next;
    }
  }
  for (int n = 0; n < table->count; ++n) {
    if (chained[n]) continue;
    *link = static_cast<int32_t>(n);
    link = &table->Entry(n).next;
  }
  *link = -1;

  if (oldCopy) sc.scratchHeap->Free(oldCopy);
  ReleaseTitleList(titles);

  sc.seams.itemsReplaced(client);  // the view lays out and paints the new items

  // A group whose flags say protected makes its window's program menu refuse changes.
  if (ItemTable* groups = TableOfClient(sc.groupListClient)) {
    const int g = FindItemByHandle(*groups, handle);
    if (g >= 0 && (groups->Entry(g).itemFlags & programs::kFlagProtected))
      table->flags |= kTableProtected;
    else
      table->flags &= static_cast<uint16_t>(~kTableProtected);
  }

  if (pending >= 0) {
    const uint32_t groupHandle = table->Entry(pending).handle;
    const std::string title = table->Entry(pending).title;
    uint32_t frame = 0;
    const TableHandle held(client);
    if (sc.seams.createItemWindow(groupHandle, title.c_str(), &frame)) {
      if (ItemTable* now = held.Table()) {
        const int i = FindItemByHandle(*now, groupHandle);
        if (i >= 0) now->Entry(i).window = frame;
      }
    }
  }

  return true;
}

}  // namespace

int32_t NameRowWidth(ItemTable& table) {
  const StarterContext& sc = Starter();
  gpi::Ps ps = vantry::GetPS(vantry::kDesktop);
  gpi::TextMeasurer measure(ps);
  vantry::ReleasePS(ps);
  int32_t widest = 0;
  for (ItemEntry& e : table.Entries()) {
    if (e.titleWidth == 0) e.titleWidth = static_cast<int16_t>(std::min(measure.Width(e.title), 32767));
    widest = std::max<int32_t>(widest, e.titleWidth);
  }
  return sc.charWidth / 2 + widest + sc.iconWidth + sc.charWidth + sc.borderWidth;
}

int32_t ItemRefresh(vantry::Hwnd window, uint32_t handle, int initialFill, int retryIcons) {
  int32_t width = 0;
  return Refill(window, handle, initialFill, retryIcons, &width) ? width : 0;
}

bool RefreshItems(vantry::Hwnd window, uint32_t handle, int initialFill, int retryIcons) {
  return Refill(window, handle, initialFill, retryIcons, nullptr);
}

}  // namespace pallaster
