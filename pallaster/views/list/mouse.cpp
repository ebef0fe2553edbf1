// The mouse in the list views: selection with button 1 (tracking while it is held, with the list
// scrolling towards a pointer outside the window), opening on the release after a double click,
// and dragging an item with button 2 to another place or another window.
#include "base/floor_div.h"
#include "launch/open_item.h"
#include "common/context.h"
#include "views/list/list_internal.h"
#include "views/list/list_view.h"

namespace pallaster {

using list::ClientRect;
using list::RowHeightOf;

namespace {

void ArrowPointer() { vantry::SetPointer(Starter().arrowPointer); }

// The rectangle in which the pointer counts as inside while tracking.
gpi::Rect TrackingRect(vantry::Hwnd window) {
  // A pointer over the strip at the right counts as outside too, since the scroll bar's width
  // comes off along with the border. With a client 200 wide, a border of 1 and a bar of 16, the
  // rectangle runs from x 1 to 183.
  const StarterContext& sc = Starter();
  gpi::Rect r = ClientRect(window);
  r.xLeft += sc.borderWidth;
  r.xRight -= sc.borderWidth + sc.vScrollWidth;
  r.yBottom += sc.borderHeight;
  r.yTop -= sc.borderHeight;
  return r;
}

// Marks the dragged item's place (a move leaves a gap) or restores it.
void MarkDraggedItem(vantry::Hwnd window, const ItemTable& t, bool mark) {
  // The pressed index was taken at the button press, so it is checked against the table as it is
  // now. A row out of view has nothing to blank or restore.
  if (!list::ValidIndex(t, t.pressed)) return;
  const RowBox row = RowRect(window, t, t.pressed, false);
  if (!row.visible) return;
  const StarterContext& sc = Starter();
  // The Name view blanks only the icon's box and leaves the title. The icon goes back at
  // charWidth, the same offset DrawRow uses, so the restored row matches a painted one.
  if (t.viewMode == kViewName) {
    list::WindowSpace ps(window);
    const gpi::Rect icon{sc.charWidth, row.rect.yBottom, sc.charWidth + sc.iconWidth, row.rect.yTop};
    list::FillBackground(*ps, icon);
    if (!mark)
      if (gpi::IconPtr shape = EntryIcon(t.Entry(t.pressed))) gpi::DrawIcon(*ps, {sc.charWidth, row.rect.yBottom}, *shape);
  } else if (mark) {
    list::WindowSpace ps(window);
    const gpi::Rect inner{row.rect.xLeft + sc.borderWidth, row.rect.yBottom + sc.borderHeight,
                          row.rect.xRight - sc.borderWidth, row.rect.yTop - sc.borderHeight};
    list::FillBackground(*ps, inner);
    gpi::InvertRect(*ps, inner);
  } else if (t.pressed == list::SelectedOf(t)) {
    // A selected row has to come back in highlight colors, which DrawRow does not know about;
    // other rows are simply drawn again.
    DrawHighlight(window, t, t.pressed, true);
  } else {
    list::WindowSpace ps(window);
    DrawRow(t, *ps, row.rect, t.Entry(t.pressed));
  }
}

vantry::MParam DragParam(uint16_t extra = 0) {
  return vantry::MakeParam(ListDrag().dragKind, static_cast<uint16_t>(ListDrag().moveFlag | extra));
}

// Tracking and capture start even when no item was hit, so moving onto an item with the button
// held still selects it. A new press also drops a pending double click, so its release no longer
// opens anything.
void ButtonOneDown(vantry::Hwnd window, ItemTable& t, int row) {
  if (t.flags & kTableDragging) return;
  t.flags &= static_cast<uint16_t>(~kTableClickPending);
  ListDrag().tracking = true;
  vantry::SetCapture(window);
  ListDrag().inside = true;
  if (row != -1) SelectRow(window, t, row, true);
}

void ButtonOneUp(vantry::Hwnd window, ItemTable& t, gpi::Point p) {
  ListDrag().tracking = false;
  // A drag with button 2 owns the capture, so releasing button 1 during it ends only the tracking.
  if (t.flags & kTableDragging) return;
  if (t.flags & kTableClickPending) {
    // The distance from the client's top is divided by the row height, rounding down, and counted
    // from the top row. With the top at 200, rows of 20 and topRow 3, y 150 gives 50 / 20 = 2, so
    // row 5. A release below the last item opens nothing; otherwise the open gets -1, as the Open
    // command does, not this row.
    const int row = base::FloorDiv(ClientRect(window).yTop - p.y, RowHeightOf(t)) + t.topRow;
    t.flags &= static_cast<uint16_t>(~kTableClickPending);
    // The open runs loops in which the window may go: the table is not used after it.
    if (row < t.count) OpenItem(window, &t, -1, {});
  }
  vantry::StopTimer(Starter().anchor, window, kScrollTimer);
  if (vantry::QueryCapture() == window) vantry::SetCapture(0);
  ArrowPointer();
}

// The press only arms a drag: it records the item and a small rectangle around the pointer, and
// DragMove shows the drag once the pointer leaves that. Focus is taken even when no item was hit.
void ButtonTwoDown(vantry::Hwnd window, ItemTable& t, gpi::Point p, int row) {
  vantry::SetFocus(window);
  if (!ClientRect(window).Contains(p) || row == -1) return;
  const StarterContext& sc = Starter();
  t.pressed = row;
  t.flags |= kTableDragging;
  ListDrag().dragShown = false;
  ListDrag().dragKind = t.Entry(row).type == 5 ? kDragGroup : kDragProgram;
  vantry::SetCapture(window);
  gpi::Rect r;
  // The rectangle is centered on the press: with doubleClickX 6 and x 100 it runs from 97 to 103.
  // It is stored in desktop coordinates because DragMove tests the pointer's desktop position
  // against it.
  r.xLeft = p.x - sc.doubleClickX / 2;
  r.xRight = r.xLeft + sc.doubleClickX;
  r.yBottom = p.y - sc.doubleClickY / 2;
  r.yTop = r.yBottom + sc.doubleClickY;
  ListDrag().dragThreshold = vantry::MapRect(window, vantry::kDesktop, r);
}

void ButtonTwoUp(vantry::Hwnd window, ItemTable& t, gpi::Point p) {
  ArrowPointer();
  if (!(t.flags & kTableDragging)) return;
  if (vantry::QueryCapture() == window) vantry::SetCapture(0);
  t.flags &= static_cast<uint16_t>(~kTableDragging);
  if (ListDrag().dragShown) {
    // Only a move left a gap to fill. The focus frame is hidden while the item is redrawn, because
    // it is an inversion of the pixels beneath it.
    if (ListDrag().moveFlag == 1) {
      vantry::ShowCursor(window, false);
      MarkDraggedItem(window, t, false);
      vantry::ShowCursor(window, true);
    }
    ListDrag().dragShown = false;
  }
  const gpi::Point at = vantry::MapPoint(window, vantry::kDesktop, p);
  const vantry::Hwnd under = vantry::WindowFromPoint(vantry::kDesktop, at);
  const vantry::MParam where = vantry::PointParam(at);
  // The drop runs boxes' loops, in which this window may go.
  const TableHandle held(window);
  // The window under the pointer is asked once more at the release point, and gets the drop only
  // if it answers with a nonzero result.
  if (under && vantry::SendMsg(under, kMsgListDragOver, where, DragParam())) vantry::SendMsg(under, kMsgListDrop, where, DragParam());
  // The target's insertion mark goes with the drag.
  if (under && vantry::IsWindow(under)) vantry::SendMsg(under, kMsgListDragOver, where, DragParam(kDragLeave));
  ListDrag().lastTarget = 0;
  if (ItemTable* now = held.Table()) {
    ShowFocusFrame(window, *now);
    UpdateScrollBar(window, *now);
  }
}

// Until the drag is shown, movement inside both the client and the threshold rectangle is ignored.
// Leaving either one starts it, and returning to the rectangle later does not take it back.
void DragMove(vantry::Hwnd window, const ItemTable& t, gpi::Point p) {
  const gpi::Point at = vantry::MapPoint(window, vantry::kDesktop, p);
  if (!ListDrag().dragShown && ClientRect(window).Contains(p) && ListDrag().dragThreshold.Contains(at)) {
    ArrowPointer();
    return;
  }
  if (!ListDrag().dragShown) {
    ListDrag().dragShown = true;
    // Ctrl is read once, when the drag starts, and decides it to the end: held gives moveFlag 0
    // and the item keeps its look, otherwise 1 and a gap is marked.
    ListDrag().moveFlag = (vantry::QueryPhysKeyState(vantry::VK_CTRL) & 0x8000) ? 0 : 1;
    ListDrag().lastTarget = 0;
    if (ListDrag().moveFlag == 1) MarkDraggedItem(window, t, true);
  }
  const vantry::Hwnd under = vantry::WindowFromPoint(vantry::kDesktop, at);
  const vantry::MParam where = vantry::PointParam(at);
  // The previous target hears that the drag left before the new window is asked. Only a window
  // that accepted is remembered, so one that refused gets no leave message from here.
  if (under != ListDrag().lastTarget && ListDrag().lastTarget)
    vantry::SendMsg(ListDrag().lastTarget, kMsgListDragOver, where, DragParam(kDragLeave));
  if (under && vantry::SendMsg(under, kMsgListDragOver, where, DragParam())) {
    ListDrag().lastTarget = under;
    gpi::IconPtr shape = list::ValidIndex(t, t.pressed) ? EntryIcon(t.Entry(t.pressed)) : nullptr;
    vantry::SetPointer(shape ? shape : Starter().arrowPointer);
  } else {
    ListDrag().lastTarget = 0;
    vantry::SetPointer(Starter().noDropPointer);
  }
}

// A row of -1 means the pointer is below the last item, which then gets selected. In an empty
// table the row stays -1, which SelectRow accepts. The scroll timer is started or stopped only
// when the pointer crosses the tracking rectangle's edge, not on each move.
void TrackMove(vantry::Hwnd window, ItemTable& t, gpi::Point p, int row) {
  if (row == -1) row = t.count - 1;
  const bool inside = TrackingRect(window).Contains(p);
  if (inside != ListDrag().inside) {
    if (!inside)
      vantry::StartTimer(Starter().anchor, window, kScrollTimer,
                         static_cast<uint32_t>(vantry::QuerySysValue(vantry::SysValue::ScrollRate)));
    else
      vantry::StopTimer(Starter().anchor, window, kScrollTimer);
    ListDrag().inside = inside;
  }
  SelectRow(window, t, row, true);
  ArrowPointer();
}

}  // namespace

ListDragState& ListDrag() { return Starter().listDrag; }

void HandleListMouse(vantry::Hwnd window, ItemTable& t, vantry::Msg msg, gpi::Point p) {
  const int row = HitTestRow(window, t, p, false);
  switch (msg) {
    case vantry::VM_BUTTON1DOWN:
      ButtonOneDown(window, t, row);
      break;
    case vantry::VM_BUTTON1DBLCLK:
      if (!(t.flags & kTableDragging)) t.flags |= kTableClickPending;
      break;
    case vantry::VM_BUTTON1UP:
      ButtonOneUp(window, t, p);
      break;
    case vantry::VM_BUTTON2DOWN:
      ButtonTwoDown(window, t, p, row);
      break;
    case vantry::VM_BUTTON2UP:
      ButtonTwoUp(window, t, p);
      break;
    case vantry::VM_MOUSEMOVE:
      // A drag takes precedence over tracking when both buttons are down.
      if (t.flags & kTableDragging)
        DragMove(window, t, p);
      else if (ListDrag().tracking)
        TrackMove(window, t, p, row);
      else
        ArrowPointer();
      break;
    default:
      break;
  }
}

// Scrolls while the pointer rests outside the window, when no mouse moves arrive. The pointer
// comes from the last message's position, and the further it is outside, the more rows a tick
// covers. With topRow 4 and 10 rows visible, row 16 gives top 16 - 10 + 1 = 7, making it the last
// full row. A tick for another timer, or without tracking, returns 0.
vantry::MResult ScrollTimerTick(vantry::Hwnd window, ItemTable& t, uint32_t timer) {
  if (timer != kScrollTimer || !ListDrag().tracking) return 0;
  const gpi::Point p = vantry::MapPoint(vantry::kDesktop, window, vantry::QueryMsgPos(Starter().anchor));
  int row = HitTestRow(window, t, p, false);
  if (row == -1) row = t.count - 1;
  int top = t.topRow;
  if (row < t.topRow)
    top = row;
  else if (row >= t.topRow + t.rowsVisible)
    top = row - t.rowsVisible + 1;
  SelectRow(window, t, row, true);
  ScrollToRow(window, t, top, true);
  ShowFocusFrame(window, t);
  return 1;
}

void ListFocusLost(vantry::Hwnd window, ItemTable& t) {
  vantry::DestroyCursor(window);
  ListDrag().tracking = false;
  // A scroll timer left running would tick for nothing until the next tracking.
  vantry::StopTimer(Starter().anchor, window, kScrollTimer);
  if (vantry::QueryCapture() == window) vantry::SetCapture(0);
  t.flags &= static_cast<uint16_t>(~(kTableDragging | kTableFocusFrame));
  if (ListDrag().dragShown) {
    // The gap of a broken-off move is repaired by painting the whole client again, with no drop
    // sent.
    vantry::InvalidateRect(window, nullptr, false);
    ListDrag().dragShown = false;
  }
}

}  // namespace pallaster
