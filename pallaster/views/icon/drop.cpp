// The Icon view as a drop target: which windows take an icon drag, and what a drop does (a move
// within the window, or a program moved or copied into another group through the program list).
#include "kernel/sharedmem.h"
#include "launch/details_buffer.h"
#include "programs/programs.h"
#include "common/context.h"
#include "common/messages.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

vantry::MResult IconDragQuery(vantry::Hwnd window, vantry::Msg msg, void* record) {
  if (!record) return 0;
  if (msg == kMsgIconDragLeave) {
    if (!DragRunning()) (void)kernel::FreeSharedMemory(record);
    return 0;
  }
  if (!kernel::GetSharedMemory(record)) return 0;
  const std::optional<IconDragInfo> info = ReadIconDragRecord(DragRecordBytes(record));
  if (!info) return 0;
  const uint16_t wanted = window == Starter().groupListClient ? kDragKindGroup : kDragKindProgram;
  for (const IconDragElement& e : info->elements)
    if (e.kind != wanted) return 0;
  const uint16_t op = info->operation == kDragOpMoveBoth ? kDragOpMove : info->operation;
  return vantry::MakeParam(kDragTaken, op);
}

void IconDrop(vantry::Hwnd window, ItemTable* table, void* record) {
  // Only a record that is still shared is read. A drop that comes to nothing leaves no drop point
  // behind: the next new icon of any window would land there.
  if (!record || kernel::SharedMemoryUsers(record) == 0) {
    PendingDropPoint() = kNoDropPoint;
    return;
  }
  const std::optional<IconDragInfo> info = ReadIconDragRecord(DragRecordBytes(record));
  if (!info || info->elements.empty()) {
    PendingDropPoint() = kNoDropPoint;
  } else {
    const uint32_t handle = info->elements[0].handle;
    gpi::Point& pending = PendingDropPoint();
    const gpi::Point corner{info->x - pending.x, info->y - pending.y};
    pending = vantry::MapPoint(vantry::kDesktop, window, corner);
    if (window == info->source) {
      const int i = table ? FindItemByHandle(*table, handle) : -1;
      if (i >= 0) MoveIcon(window, *table, i, pending);
      pending = kNoDropPoint;
    } else {
      DropIntoGroup(record, window, table, handle, info->operation != kDragOpCopy);
    }
  }
  (void)kernel::FreeSharedMemory(record);
}

void DropIntoGroup(void* record, vantry::Hwnd window, const ItemTable* table, uint32_t handle, bool move) {
  StarterContext& sc = Starter();
  // A drop that adds nothing must not leave its place waiting: the next new icon of any window
  // would land there.
  std::unique_ptr<DetailsBuffer> buffer = CreateDetailsBuffer();
  if (!buffer) {
    PendingDropPoint() = kNoDropPoint;
    ShowMessage(0, 290, MessageBoxStyle::Stop, nullptr);
    return;
  }
  if (!ReadDefinition(*buffer, handle)) {
    PendingDropPoint() = kNoDropPoint;
    // Nothing has been read into the title slot: the message names no title.
    const char* slot = reinterpret_cast<const char*>(buffer->bytes + kTitleSlot);
    ShowMessage(window, 231, MessageBoxStyle::Stop, slot);
    return;
  }
  ReplaceAbsentExecutable(*buffer);
  RehomeTexts(*buffer);
  const vantry::Hwnd frame = vantry::QueryWindow(window, vantry::Relation::Parent);
  const uint32_t group = vantry::QueryWindowULong(frame, vantry::QWL_USER);
  if (group == programs::kGroupList || !sc.programList) {
    PendingDropPoint() = kNoDropPoint;
    return;
  }
  const std::optional<IconDragInfo> info = ReadIconDragRecord(DragRecordBytes(record));
  if (info) {
    const gpi::Point at = vantry::MapPoint(vantry::kDesktop, window, {info->x, info->y});
    if (!icon::ClientRect(window).Contains(at)) PendingDropPoint() = kNoDropPoint;
  }
  // An auto-arranged window puts the new icon on its grid: the point has no use.
  if (table && (table->flags & kTableAutoArrange))
    PendingDropPoint() = kNoDropPoint;
  const char* title = buffer->Text(kFieldTitle);
  const std::string name = title ? title : "";
  if (!sc.programList->AddProgram(buffer->All(), group)) {
    PendingDropPoint() = kNoDropPoint;
    ShowMessage(window, 215, MessageBoxStyle::Stop, name.c_str());
    return;
  }
  if (move && !sc.programList->RemoveProgram(handle))
    ShowMessage(sc.groupListClient, 207, MessageBoxStyle::Stop, name.c_str());
}

}  // namespace pallaster
