// The Icon view: every item of a window as its icon with its title below, on a grid or wherever the
// user left it. The grid measures are process-wide (IconMetrics); positions, extents and the order
// chain live in the window's ItemTable. IconViewProc takes every message GROUPWNDPROC does not
// handle itself while the window's view is kViewIcon.
//
// Coordinates are the client window's: origin at its lower left, y upward. The workspace scrolls
// under the window: iconScrollX is how far it is scrolled left, iconScrollY how far up, iconTop
// the y of its top edge.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/state.h"
#include "gpi/gpi.h"
#include "gpi/icon.h"
#include "model/itemtable.h"
#include "views/icon/icon_records.h"
#include "vantry/vantry.h"

namespace pallaster {

// ---- Layout (grid measures, measuring, arrangement).

// Looks for the label font and computes the grid measures. Start-up calls it once; the view
// computes them itself on first use when nobody did.
void ComputeIconMetrics();
const IconMetrics& Metrics();

// Makes the label font the space's current font (when it exists and matches exactly).
void SelectLabelFont(gpi::Ps& ps);
// A space holding only the label font, for measuring titles outside a layout.
const gpi::Ps& LabelMeasureSpace();

// ---- Title rectangles (title_rect.cpp).

// The item's title rectangle, measured now when the layout left that for later.
const gpi::Rect& TitleRect(const ItemEntry& entry);
void SetTitleRect(ItemEntry& entry, const gpi::Rect& r);
// A retitled item's rectangle: empty, where the old title put it, so that the next layout measures
// the new title there.
void EmptyTitleWhereItWas(const ItemEntry& old, ItemEntry& now);
// Whether the rectangle is still to be measured (for tests and the benchmarks).
bool TitleLeftForLater(const ItemEntry& entry);

// Where the next unplaced item goes (the drop of another window's icon); none is kNoDropPoint.
gpi::Point& PendingDropPoint();

// Gives an unplaced entry its icon size; measures the title when its rectangle is empty or forced
// (at once, or when the rectangle is first read: TitleRect).
void MeasureItem(ItemEntry& entry, gpi::Ps& ps, bool forced);
// Lays the window out: saved positions at the first layout, the grid when full or auto-arranging,
// else only the unplaced items in free cells. ps may be null.
void LayoutIcons(vantry::Hwnd window, ItemTable* table, gpi::Ps* ps, bool full);
void ArrangeGrid(vantry::Hwnd window, ItemTable& table, gpi::Ps& ps);
// Re-orders the order chain into reading order (rows from the top, left to right), stably.
void SortOrderChain(ItemTable& table);
void PlaceNewIcons(vantry::Hwnd window, ItemTable& table, gpi::Ps& ps);
// The view switch brought the window into the Icon view.
void EnterIconView(vantry::Hwnd window, ItemTable& table);
// The window's height changed by dh.
void ShiftOnResize(vantry::Hwnd window, ItemTable* table, int32_t dh);
void UpdateIconScrollBars(vantry::Hwnd window, ItemTable& table);

// ---- Painting and scrolling.

vantry::MResult IconViewProc(ItemTable& table, vantry::Hwnd window, vantry::Msg msg, vantry::MParam mp1,
                             vantry::MParam mp2);
// Repaints an area (window coordinates) of the view into ps (RGB mode).
void PaintIcons(const ItemTable& table, gpi::Ps& ps, const gpi::Rect& area);
void DrawItem(gpi::Ps& ps, const ItemEntry& entry, bool highlighted);
void DrawTitle(gpi::Ps& ps, const ItemEntry& entry, bool highlighted);
void ScrollVertically(vantry::Hwnd window, ItemTable& table, uint16_t command, int16_t position);
void ScrollHorizontally(vantry::Hwnd window, ItemTable& table, uint16_t command, int16_t position);
void ScrollIconView(vantry::Hwnd window, ItemTable& table, int32_t newX, int32_t newY);
// Moves one item's icon so that its lower-left corner is at point; repaints only what changed.
void MoveIcon(vantry::Hwnd window, ItemTable& table, int index, gpi::Point point);
void CountOverlaps(ItemTable& table, int item, const gpi::Rect& area, int32_t delta);
// The union of an item's icon and title rectangles.
gpi::Rect ItemArea(const ItemEntry& e);
// Whether two rectangles meet (empty ones meet nothing). Inline: painting asks it of every item.
inline bool Meet(const gpi::Rect& a, const gpi::Rect& b) {
  if (a.Empty() || b.Empty()) return false;
  return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

// ---- Selection, mouse and keyboard.

int HitTestIcon(const ItemTable& table, gpi::Point p);
void SelectIcon(vantry::Hwnd window, ItemTable* table, int index, bool scrollIntoView);
void IconMouse(vantry::Hwnd window, ItemTable& table, vantry::Msg msg, gpi::Point p);
// The character message; answers 1 when taken.
vantry::MResult IconCharacter(vantry::Hwnd window, ItemTable& table, vantry::MParam mp1, vantry::MParam mp2);
int IconKeys(vantry::Hwnd window, ItemTable& table, uint16_t vk, uint16_t flags);
int StepRight(vantry::Hwnd window, ItemTable& table, uint16_t ch, bool wrap);
int StepLeft(vantry::Hwnd window, ItemTable& table, bool wrap);
int StepDown(vantry::Hwnd window, ItemTable& table);
int StepUp(vantry::Hwnd window, ItemTable& table);
// The button (1 or 2) that pressed the item being tracked.
int& DragButton();

// ---- Dragging between windows.

inline constexpr vantry::Msg kMsgIconDragOver = 12288;   // sent; answers lo 3 taken, hi 1 copy / 2 move
inline constexpr vantry::Msg kMsgIconDrop = 12289;       // posted to the accepting window
inline constexpr vantry::Msg kMsgIconDragLeave = 12290;  // sent to a window the pointer left
inline constexpr uint16_t kDragTaken = 3;

// The bytes of a record in shared memory, as far as its size field says.
std::span<uint8_t> DragRecordBytes(void* record);

void StartIconDrag(vantry::Hwnd window, ItemTable& table, gpi::Point pressedAt);
// The modal drag loop; answers the window that got the drop, or 0.
vantry::Hwnd DragItems(void* record, const gpi::IconPtr& icon, const gpi::IconPtr& noDrop, int button);
vantry::MResult IconDragQuery(vantry::Hwnd window, vantry::Msg msg, void* record);
void IconDrop(vantry::Hwnd window, ItemTable* table, void* record);
void DropIntoGroup(void* record, vantry::Hwnd window, const ItemTable* table, uint32_t handle, bool move);
bool DragRunning();

struct DragLayer {
  const gpi::Bitmap* mask = nullptr;   // double height: transparency mask above the image
  const gpi::Bitmap* color = nullptr;  // none for a monochrome image
  int16_t width = 0;
  int16_t height = 0;
  int16_t x = 0;  // offset from the pointer position
  int16_t y = 0;
};
enum class PictureMode { Fresh, Move, Remove };
void DrawDragPicture(gpi::Ps& screen, std::span<const DragLayer> layers, int32_t x, int32_t y, PictureMode mode);
// The screen box the picture covered last (empty before the first).
gpi::Rect LastPictureBox();

// ---- Saved positions and auto arrange.

int RestoreIconPositions(vantry::Hwnd window, ItemTable& table, gpi::Ps& ps);
void SaveIconPositions(vantry::Hwnd window, ItemTable* table);
void ToggleAutoArrange(vantry::Hwnd frame, ItemTable* table);
void ReadAutoArrange(vantry::Hwnd frame, ItemTable* table, const char* groupTitle);

}  // namespace pallaster
