// The Name and Text views: a window's items as one column of rows in table order, with vertical
// scrolling only. A Name-view row shows the item's icon and its title; a Text-view row the title
// alone. Both views share ListViewProc, to which GROUPWNDPROC hands every message it does not
// handle itself. Every operation takes the client window and its ItemTable, looked up once by the
// window procedure for the message (GROUPWNDPROC) and good for that message.
#pragma once

#include <cstdint>

#include "common/state.h"
#include "gpi/gpi.h"
#include "gpi/icon.h"
#include "model/itemtable.h"
#include "vantry/vantry.h"

namespace pallaster {

// Messages between the windows of this program for dragging list-view items. mp1: the pointer in
// desktop coordinates (x low word, y high word); mp2: low word the drag kind, high word the move
// flag, plus kDragLeave in the drag-over query when the pointer has left the window.
inline constexpr vantry::Msg kMsgListDragOver = 8192;  // answers non-zero when a drop here is taken
inline constexpr vantry::Msg kMsgListDrop = 8193;      // answers 1 when done
inline constexpr uint16_t kDragLeave = 0x8000;

// The timer that scrolls the list while button 1 is held outside the window.
inline constexpr uint32_t kScrollTimer = 65534;

ListDragState& ListDrag();

// The procedure of both list views.
vantry::MResult ListViewProc(ItemTable& t, vantry::Hwnd window, vantry::Msg msg, vantry::MParam mp1,
                             vantry::MParam mp2);

// ---- Rows, painting and scrolling.

// The title's offset from a Name-view row's left edge.
int32_t TitleOffset();

struct RowBox {
  bool visible = false;
  gpi::Rect rect;  // the row, or with textOnly the title's part of it
};
// Row i (i = count: the row after the last item) when it is among the rows shown.
RowBox RowRect(vantry::Hwnd window, const ItemTable& t, int i, bool textOnly);

void PaintList(vantry::Hwnd window, ItemTable& t);
// Draws rows first .. first + n - 1 that hold items and are shown, into ps (RGB mode).
void DrawRows(vantry::Hwnd window, const ItemTable& t, gpi::Ps& ps, int first, int n);
// One row of a table's view, in a rectangle of the table's window.
void DrawRow(const ItemTable& t, gpi::Ps& ps, gpi::Rect row, const ItemEntry& entry);
void DrawHighlight(vantry::Hwnd window, const ItemTable& t, int i, bool highlighted);
// Selects (select) or un-selects row i (-1: none, or with !select the selected one). Answers
// false for an index out of range.
bool SelectRow(vantry::Hwnd window, ItemTable& t, int i, bool select);
// The halftone frame over the selected item's title, while the window has the focus.
void ShowFocusFrame(vantry::Hwnd window, ItemTable& t);

void ResizeList(vantry::Hwnd window, ItemTable& t, int32_t height);
bool SetRowHeight(vantry::Hwnd window, ItemTable& t, int32_t height);
void UpdateScrollBar(vantry::Hwnd window, const ItemTable& t);
// The scroll bar's last position in rows (the bar holds it scaled when it passes 16 bits).
int BarLastRow(const ItemTable& t);
// Answers whether the list scrolled.
bool ScrollToRow(vantry::Hwnd window, ItemTable& t, int top, bool updateScrollBar);
void EnsureVisible(vantry::Hwnd window, ItemTable& t, int i);

// The item under a point in window coordinates, or -1. precise: only the title strip or, in the
// Name view's icon column, the band around its middle counts.
int HitTestRow(vantry::Hwnd window, const ItemTable& t, gpi::Point p, bool precise);
// Where an item dropped at the point would go: 0 .. count, or -1 outside the window.
int InsertionIndex(vantry::Hwnd window, const ItemTable& t, gpi::Point p);

// ---- Input and dragging. Enter, a double click and a drop run nested loops (prompts, boxes), in
// which the window may go: these handlers use the table only before them, or ask a TableHandle.

bool HandleListKey(vantry::Hwnd window, ItemTable& t, uint16_t vk, uint16_t flags);
bool FindByFirstLetter(vantry::Hwnd window, ItemTable& t, uint16_t ch);
void HandleListMouse(vantry::Hwnd window, ItemTable& t, vantry::Msg msg, gpi::Point p);
// Answers 1 for the scroll timer while tracking, else 0.
vantry::MResult ScrollTimerTick(vantry::Hwnd window, ItemTable& t, uint32_t timer);
void ListFocusLost(vantry::Hwnd window, ItemTable& t);

// Whether a drop at a desktop point is taken, with the insertion mark where it would go. leave:
// the high word of the drag-over query; kind: its low word. between and index, when given, get
// what a precise test found.
bool DropTarget(vantry::Hwnd window, const ItemTable& t, gpi::Point desktop, uint16_t leave, uint16_t kind,
                bool precise, int* between, int* index);
// Carries out an item drop on the window; mp2 is the drop message's second parameter.
int DropItem(vantry::Hwnd target, ItemTable& to, vantry::MParam mp2);

}  // namespace pallaster
