// Selection and the mouse in the Icon view: hit-testing in chain order, selecting (which brings an
// item to the front), and tracking a pressed button until it becomes a drag.
#include "launch/open_item.h"
#include "common/context.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

void SetArrow() { vantry::SetPointer(vantry::QuerySysPointer(gpi::SystemPointer::Arrow)); }

void StartTracking(vantry::Hwnd window, ItemTable& table, int hit, gpi::Point p) {
  StarterContext& sc = Starter();
  table.pressed = hit;
  table.flags |= kTableDragging;
  vantry::SetCapture(window);
  sc.iconPress.pressedAt = p;
  sc.iconPress.threshold = {p.x - 2 * sc.borderWidth, p.y - 2 * sc.borderHeight, p.x + 2 * sc.borderWidth,
                            p.y + 2 * sc.borderHeight};
}

void EndTracking(ItemTable& table) {
  table.flags &= static_cast<uint16_t>(~kTableDragging);
  vantry::SetCapture(0);
}

// A press is over when its button went up or something took the capture, even if the release went
// to another window (a box that came up meanwhile): a drag must not start from it.
bool PressHeld(vantry::Hwnd window, int button) {
  const uint16_t vk = button == 2 ? vantry::VK_BUTTON2 : vantry::VK_BUTTON1;
  return vantry::QueryCapture() == window && (vantry::QueryKeyState(vk) & 0x8000) != 0;
}

}  // namespace

int& DragButton() { return Starter().iconPress.button; }

int HitTestIcon(const ItemTable& table, gpi::Point p) {
  int found = -1;
  icon::ForEachInChain(table, [&](int i) {
    if (found >= 0) return;
    const ItemEntry& e = table.Entry(i);
    if (e.iconRect.Contains(p) || (icon::TitleBounds(e).Contains(p) && TitleRect(e).Contains(p))) found = i;
  });
  return found;
}

void SelectIcon(vantry::Hwnd window, ItemTable* table, int index, bool scrollIntoView) {
  if (!table || !icon::ValidIndex(*table, index)) return;
  // The keyboard cursor goes with the selection, as in the list views: a refresh selects the
  // current item again, and a view switch keeps it.
  table->current = static_cast<int16_t>(index);
  if (index == table->selected) return;
  icon::IconSpace space(window);
  if (icon::ValidIndex(*table, table->selected)) DrawTitle(*space, table->Entry(table->selected), false);
  table->selected = index;
  if (table->orderHead != index) {
    icon::Unlink(*table, index);
    icon::LinkAfter(*table, index, -1);
  }
  const ItemEntry& e = table->Entry(index);
  if (e.overlaps != 0)
    DrawItem(*space, e, true);
  else
    DrawTitle(*space, e, true);
  if (!scrollIntoView) return;
  const gpi::Rect u = ItemArea(e);
  const gpi::Rect c = icon::ClientRect(window);
  if (u.xLeft >= c.xLeft && u.xRight <= c.xRight && u.yBottom >= c.yBottom && u.yTop <= c.yTop) return;
  int32_t x = table->iconScrollX, y = table->iconScrollY;
  if (u.xLeft < c.xLeft)
    x -= c.xLeft - u.xLeft;
  else if (u.xRight > c.xRight)
    x += u.xRight - c.xRight;
  if (u.yBottom < c.yBottom)
    y += c.yBottom - u.yBottom;
  else if (u.yTop > c.yTop)
    y -= u.yTop - c.yTop;
  ScrollIconView(window, *table, x, y);
}

void IconMouse(vantry::Hwnd window, ItemTable& table, vantry::Msg msg, gpi::Point p) {
  int& button = DragButton();
  if ((table.flags & kTableDragging) && !PressHeld(window, button)) {
    table.flags &= static_cast<uint16_t>(~kTableDragging);
    if (vantry::QueryCapture() == window) vantry::SetCapture(0);
  }
  const bool tracking = (table.flags & kTableDragging) != 0;
  switch (msg) {
    case vantry::VM_MOUSEMOVE: {
      if (!tracking || Starter().iconPress.threshold.Contains(p)) {
        SetArrow();
        return;
      }
      // The drag runs a loop of its own, in which the window may go.
      const TableHandle held(window);
      StartIconDrag(window, table, Starter().iconPress.pressedAt);
      if (ItemTable* t = held.Table())
        EndTracking(*t);
      else
        vantry::SetCapture(0);
      return;
    }
    case vantry::VM_BUTTON1DOWN:
    case vantry::VM_BUTTON1DBLCLK: {
      if (tracking && button == 2) return;
      const int hit = HitTestIcon(table, p);
      if (hit < 0) return;
      SelectIcon(window, &table, hit, false);
      if (msg == vantry::VM_BUTTON1DBLCLK) {
        OpenItem(window, &table, -1, {});
        return;
      }
      button = 1;
      StartTracking(window, table, hit, p);
      return;
    }
    case vantry::VM_BUTTON2DOWN: {
      if (tracking) return;
      vantry::SetFocus(window);
      button = 2;
      const int hit = HitTestIcon(table, p);
      if (hit >= 0) StartTracking(window, table, hit, p);
      return;
    }
    case vantry::VM_BUTTON1UP:
    case vantry::VM_BUTTON2UP:
      SetArrow();
      if (tracking && button == (msg == vantry::VM_BUTTON1UP ? 1 : 2)) EndTracking(table);
      return;
    default:
      return;
  }
}

}  // namespace pallaster
