// The list views as drop targets: where a dragged item (or a dropped file) would go, shown with an
// insertion mark, and the drop itself through the program list.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "launch/details_buffer.h"
#include "model/held_items.h"
#include "model/order.h"
#include "profile/profile.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "views/list/list_internal.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

void RemoveMark(vantry::Hwnd window) { vantry::DestroyCursor(window); }

bool IsGroupList(vantry::Hwnd window) { return window && window == Starter().groupListClient; }

vantry::Hwnd FrameOf(vantry::Hwnd client) { return vantry::QueryWindow(client, vantry::Relation::Parent); }

// A bar between rows, or a frame around an item's title.
void ShowMark(vantry::Hwnd window, const gpi::Rect& r, bool between) {
  const StarterContext& sc = Starter();
  gpi::Rect mark;
  vantry::CursorShape shape;
  if (between) {
    mark.xLeft = r.xLeft + sc.charWidth;
    mark.yBottom = r.yTop - 2 * sc.borderHeight;
    mark.xRight = mark.xLeft + (r.xRight - r.xLeft) - 2 * sc.charWidth;
    mark.yTop = mark.yBottom + sc.borderHeight;
    shape = vantry::CursorShape::Solid;
  } else {
    mark.xLeft = r.xLeft - 2;
    mark.yBottom = r.yBottom - 2;
    mark.xRight = mark.xLeft + (r.xRight - r.xLeft) + 2;
    mark.yTop = mark.yBottom + (r.yTop - r.yBottom) + 4;
    shape = vantry::CursorShape::HalftoneFrame;
  }
  const gpi::Rect client = list::ClientRect(window);
  vantry::CreateCursor(window, mark, shape, &client);
  vantry::ShowCursor(window, true);
}

// Reads a program's definition into the work buffer and writes it again with its texts right
// behind the record, as the service takes it: a program without an executable gets an empty one.
bool ReadForCopy(uint32_t handle, std::span<uint8_t> buffer, std::vector<uint8_t>& out) {
  programs::ProgramListService* service = Starter().programList;
  const uint32_t size = service ? service->QueryDefinition(handle, {}).ValueOr(0) : 0;
  if (size < programs::kDetailsRecordSize || size > buffer.size()) return false;
  le::PutU32(buffer, 0, programs::kDetailsRecordSize);
  if (!service->QueryDefinition(handle, buffer.first(size))) return false;
  std::optional<programs::ProgramDefinition> def = programs::ReadDetails(buffer.first(size));
  if (!def) return false;
  if (!def->executable) def->executable = std::string();
  out.assign(programs::DetailsSize(*def), 0);
  return programs::WriteDetails(*def, out) != 0;
}

}  // namespace

bool DropTarget(vantry::Hwnd window, const ItemTable& t, gpi::Point desktop, uint16_t leave, uint16_t kind,
                bool precise, int* between, int* index) {
  ListDragState& drag = ListDrag();
  if (leave & kDragLeave) {
    RemoveMark(window);
    return false;
  }
  const bool groupList = IsGroupList(window);
  if (groupList)
    precise = true;
  else if (kind != kDragProgram && kind != kDragFile)
    return false;  // group items cannot go into group windows
  const gpi::Point p = vantry::MapPoint(vantry::kDesktop, window, desktop);

  int i = -1;
  int isBetween = 0;
  if (precise) i = HitTestRow(window, t, p, true);
  if (i == -1) {
    if (groupList && vantry::QueryActiveWindow() != Starter().groupListFrame) {
      RemoveMark(window);
      return false;
    }
    isBetween = 1;
    i = InsertionIndex(window, t, p);
    if (t.flags & kTableProtected) return false;
  }
  if (precise) {
    if (between) *between = isBetween;
    if (index) *index = i;
  }
  const bool refused = isBetween == 1 && kind == kDragFile;  // files that are no programs go on a program
  const bool taken = !refused && i != -1;
  if (window == drag.lastTarget && i == drag.lastIndex && isBetween == drag.lastBetween) return taken;
  drag.lastTarget = window;
  drag.lastIndex = i;
  drag.lastBetween = isBetween;
  RemoveMark(window);
  if (!taken) return false;
  const RowBox row = RowRect(window, t, i, isBetween == 0);
  if (row.visible) ShowMark(window, row.rect, isBetween == 1);
  return true;
}

int DropItem(vantry::Hwnd target, ItemTable& to, vantry::MParam mp2) {
  StarterContext& sc = Starter();
  ListDragState& drag = ListDrag();
  const vantry::Hwnd source = vantry::QueryFocus();
  // The dragged item is the pressed one of the window with the focus, this one or another.
  ItemTable* from = source == target ? &to : TableOfClient(source);
  if (!source || !from || !list::ValidIndex(*from, from->pressed)) return 0;
  const int pressed = from->pressed;
  if (source == target) {
    MoveItem(target, from, from->Entry(pressed).handle, pressed, drag.lastIndex, 1);
    return 1;
  }
  if (!sc.programList) return 0;
  const uint32_t handle = from->Entry(pressed).handle;
  const std::string title = from->Entry(pressed).title ? from->Entry(pressed).title : "";

  // Where it goes: the target window's group, or in the group list the group it was dropped on.
  uint32_t group = vantry::QueryWindowULong(FrameOf(target), vantry::QWL_USER);
  const bool intoGroupList = group == programs::kGroupList;
  if (intoGroupList) {
    if (!list::ValidIndex(to, drag.lastIndex)) return 0;  // after the last group: no group named
    group = to.Entry(drag.lastIndex).handle;
  } else if (vantry::ParamLo(mp2) == kDragGroup) {
    return 0;  // a group is no program of a group
  }

  std::unique_ptr<DetailsBuffer> buffer = CreateDetailsBuffer();
  if (!buffer) {
    ShowMessage(0, 290, MessageBoxStyle::Stop, nullptr);
    return 1;
  }
  std::vector<uint8_t> details;
  if (!ReadForCopy(handle, buffer->All(), details)) {
    ShowMessage(target, 231, MessageBoxStyle::Stop, title.c_str());
    return 0;
  }
  const auto added = sc.programList->AddProgram(details, group);
  if (!added) {
    ShowMessage(target, 215, MessageBoxStyle::Stop, title.c_str());
    return 0;
  }
  // The move's box runs a loop, in which the source window may go or its items be rebuilt.
  HeldItems dragged(source, std::span<const int>(&pressed, 1));
  if (!intoGroupList) {
    if (drag.lastIndex < to.current) ++to.current;
    MoveItem(target, &to, *added, to.count, drag.lastIndex, 0);
  }
  if (vantry::ParamHi(mp2) != 0) {
    if (!sc.programList->RemoveProgram(handle)) {
      ShowMessage(sc.groupListClient, 207, MessageBoxStyle::Stop, title.c_str());
    } else if (ItemTable* src = dragged.Table()) {
      // The item moved out came before the selection: the selection keeps its item after the refresh.
      if (const int at = dragged.IndexOf(0); at >= 0 && at < src->selected) src->current = src->selected - 1;
    }
  }
  return 1;
}

}  // namespace pallaster
