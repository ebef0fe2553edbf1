// ItemTable: a window's view state and one ItemEntry per item. The window owns its table: the
// header is made in the frame's control heap (the ItemHeap) with the window and stays where it is
// until the window goes; only the entries, a block of their own in the same heap, are replaced by
// a refresh. The client's 4-byte window data holds a reference to the table.
//
// A message handler takes `ItemTable&` for the length of one message. Whatever spans a nested
// message loop (a dialog, a drag, a message box), during which the window may go and its items
// may be rebuilt, holds a TableHandle instead and asks it for the table again after the loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "gpi/gpi.h"
#include "common/command_ids.h"
#include "vantry/heap.h"
#include "vantry/vantry.h"

namespace pallaster {

// ViewMode; also the View menu's commands and the "CurrentView" record.
enum : uint16_t { kViewName = kCmdViewName, kViewIcon = kCmdViewIcon, kViewText = kCmdViewText };

// ItemTable flags.
enum : uint16_t {
  kTableDragging = 0x01,
  kTableClickPending = 0x02,
  kTableFocusFrame = 0x04,
  kTableMinimizeOnUse = 0x08,
  kTableMinimizeKnown = 0x10,
  kTableProtected = 0x20,
  kTableAutoArrange = 0x40,
};

// iconFlags bits, owned by the Icon view.
enum : uint8_t {
  kIconLayoutNeeded = 0x01,
  kIconResortNeeded = 0x02,
  kIconUseSavedPositions = 0x04,
  kIconScrollUpdateRunning = 0x08,
};

// iconState bits. An entry's own icon is looked up the first time it is drawn, so items never
// shown cost no search; until then `icon` 0 means "not looked up yet", afterwards "none found".
enum : uint8_t {
  kIconLookedUp = 0x01,
  // The Icon view sized the icon rectangle before the icon was looked up, with the window system's
  // icon size; the look-up gives the rectangle the icon's own size.
  kIconRectProvisional = 0x02,
};

// An item's title rectangle in the Icon view. Its size is the title measured in the label font,
// which a layout may leave until the rectangle is first read (most items of a large group are never
// shown), keeping only where the rectangle goes. The fields are the Icon view's alone
// (views/icon/title_rect.cpp): everyone else reads the rectangle through TitleRect, which measures
// first when that was left for later, so that no one can take a place for a rectangle.
class TitleBox {
 private:
  friend struct TitleBoxAccess;
  // Measured: the rectangle. Left for later: xLeft holds an anchor a, xRight a span s and yTop the
  // top; the rectangle of a title w wide and h high is then {a + (s - w) / 2, top - h, that + w, top}.
  mutable gpi::Rect rect_;
  mutable bool later_ = false;
};

struct ItemEntry {
  int32_t next = -1;         // next index in the order chain, -1 at the end
  int16_t titleWidth = 0;    // the title measured in the desktop's font by the refresh; 0: not yet
  char* title = nullptr;     // NUL-terminated, in ItemHeap (length + 1 bytes), owned
  uint32_t handle = 0;       // ProgramHandle
  uint8_t type = 0;          // ProgramType; 5 for a group
  uint8_t itemFlags = 0;     // the program list's flags byte
  uint8_t iconState = 0;     // kIconLookedUp, kIconRectProvisional
  uint32_t icon = 0;         // the item's own icon (IconTable), 0: the type's default; owned
  uint32_t window = 0;       // a group item's open group window (its frame); owned
  gpi::Rect iconRect;        // Icon view workspace
  TitleBox titleBox;         // read through TitleRect; left == right: empty, measured at the next layout
  int32_t overlaps = 0;
};

// The titles one refill copied, one after another in a single block of the table's heap: one
// allocation for a whole group instead of one per title. A title outside it is a block of its own.
struct RefillTitles {
  char* data = nullptr;
  size_t bytes = 0;
  bool Holds(const char* p) const {
    return data && std::less_equal<const char*>{}(data, p) && std::less<const char*>{}(p, data + bytes);
  }
};

struct ItemTable {
  uint32_t size = 0;          // 52 + 54 x count (wider than 16 bits: large groups pass 65535)
  vantry::Heap* heap = nullptr;
  uint16_t viewMode = kViewName;
  uint16_t rowHeight = 0;
  // Item indexes and counts in 32 bits: a group holds as many programs as the program list lets
  // it (65535), more than 16 signed bits.
  int32_t count = 0;
  int32_t selected = 0;
  int32_t topRow = 0;
  int32_t current = 0;
  int32_t pressed = 0;
  int32_t rowsVisible = 0;
  uint16_t partialRow = 0;
  uint32_t verticalScrollBar = 0;
  uint32_t horizontalScrollBar = 0;
  uint16_t flags = 0;
  uint32_t taskListEntry = 0;
  int32_t orderHead = -1;
  uint8_t iconFlags = kIconLayoutNeeded | kIconUseSavedPositions;
  // The Icon view's extents and scroll offsets, in 32 bits: a large group's workspace is taller
  // than 16 bits of pels (5000 items in four columns are some 80,000 pels).
  int32_t iconRight = 0;
  int32_t iconScrollX = 0;
  int32_t iconTop = 0;
  int32_t iconBottom = 0;
  int32_t iconScrollY = 0;
  // The last positions of the Icon view's scroll bars in pels; the bars themselves hold 16 bits
  // and show a longer range scaled (views/bar_scale.h).
  int32_t iconBarLastX = 0;
  int32_t iconBarLastY = 0;
  // The rows of the last grid arrangement while nothing but a scroll or a resize has moved an
  // item since (views/icon/grid_rows.cpp): chain position k lies in row k / gridColumns, so a
  // paint reaches the rows it needs without asking every item. 0 columns: no such rows.
  int32_t gridColumns = 0;
  int32_t gridTop = 0;         // the first row's icon bottom
  int32_t gridCellHeight = 0;
  int32_t gridAbove = 0;       // how far any icon reaches above its row's icon bottom
  int32_t gridBelow = 0;       // how far any title box reaches below it
  uint32_t gridGeneration = 0; // the entries the rows were laid out for
  uint32_t gridIconFits = 0;   // IconFitsChanged() then

  // Changes whenever the entries are replaced (process-wide unique), so that a TableHandle can tell
  // whether indexes taken before a nested loop still name the same items.
  uint32_t generation = 0;
  // count entries in a block of `heap`, rebuilt through ResizeEntries and FinishEntries.
  ItemEntry* entries = nullptr;
  // The block the entries' titles were copied into by the last refill, freed with the table or
  // when the next refill has copied its own.
  RefillTitles titles;

  std::span<ItemEntry> Entries() { return {entries, static_cast<size_t>(count)}; }
  std::span<const ItemEntry> Entries() const { return {entries, static_cast<size_t>(count)}; }
  ItemEntry& Entry(int index) { return entries[index]; }
  const ItemEntry& Entry(int index) const { return entries[index]; }
};

// The record size of a table with count entries: 52 + 54 x count.
constexpr uint32_t ItemTableSize(uint32_t count) { return 52 + 54 * count; }

// Makes the client's table (the creation defaults, no entries) in heap and gives it to the window;
// nullptr when the heap is full.
ItemTable* CreateItemTable(vantry::Hwnd client, vantry::Heap& heap);
// Frees the client's table, its entries block and its title block (the window goes; titles of
// their own and icons are the caller's to release first).
void DestroyItemTable(vantry::Hwnd client);

// Begins a rebuild: the entries block gets room for `capacity` entries, all zero, and the table
// holds none (count 0) until FinishEntries. False, the table as it was, when the heap is full.
bool ResizeEntries(ItemTable& table, uint32_t capacity);
// Ends a rebuild: the first count entries of the block are the table's (`count`, `size`), the rest
// of the block goes back to the heap.
void FinishEntries(ItemTable& table, int32_t count);

// The table of a client window, or of a frame through its client; nullptr when none.
ItemTable* TableOfClient(vantry::Hwnd client);
ItemTable* TableOfFrame(vantry::Hwnd frame);

// A window's table held across a nested message loop: the client window (handles are never
// reused) and the generation of its entries when the handle was taken.
class TableHandle {
 public:
  TableHandle() = default;
  explicit TableHandle(vantry::Hwnd client);
  vantry::Hwnd Client() const { return client_; }
  // The table while the window has it, else nullptr.
  ItemTable* Table() const;
  // The table while its entries are still those of when the handle was taken (no refresh since),
  // so that indexes taken then still name the same items; else nullptr.
  ItemTable* SameItems() const;

 private:
  vantry::Hwnd client_ = 0;
  uint32_t generation_ = 0;
};

// Index of the item with that handle, -1 when none.
int FindItemByHandle(const ItemTable& table, uint32_t handle);
// Index of the group list entry whose window is frame, -1 when none.
int FindItemByWindow(const ItemTable& table, uint32_t frame);

// Allocates a copy of the title from the table's heap, a block of its own; nullptr when full.
char* CopyTitle(vantry::Heap& heap, const char* title, size_t length);
// Lets an entry's title go: a block of its own goes back to the heap, one in `block` stays until
// the block goes. The pointer is null afterwards.
void FreeTitle(vantry::Heap& heap, const RefillTitles& block, char*& title);

// The icon to draw for the entry: its own, looked up (the context's iconFinder) the first time it is asked
// for, else the default icon of its type. Every view and the drag pictures ask here.
gpi::IconPtr EntryIcon(const ItemEntry& entry);
// Counts the icon rectangles EntryIcon has given another size (process-wide), so that whoever
// relies on the sizes a layout saw can tell that one has changed since.
uint32_t IconFitsChanged();

// Icons that items own, by 32-bit handle (0: none).
uint32_t KeepIcon(gpi::IconPtr icon);
gpi::IconPtr IconOf(uint32_t handle);
void DestroyIcon(uint32_t handle);

}  // namespace pallaster
