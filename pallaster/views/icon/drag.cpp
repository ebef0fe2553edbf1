// Dragging icons: the start of a drag from the Icon view and the modal drag loop, which asks the
// window under the pointer whether it takes the items and moves the drag picture over the screen.
#include <cstring>

#include "kernel/sharedmem.h"
#include "common/context.h"
#include "vantry/resources.h"
#include "vantry/tasklist.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"
#include "views/list/list_view.h"

namespace pallaster {

namespace {

IconDragState& Drag() { return Starter().iconDrag; }

// The layer points into the icon's own bitmaps, so the icon must stay alive while the layer is in
// use. The mask bitmap holds two halves, one above the other, hence half its height: 64 rows give
// a 32-row picture.
DragLayer LayerOf(const gpi::IconPtr& icon, int32_t dx, int32_t dy) {
  DragLayer l;
  if (!icon) return l;
  l.mask = &icon->mask;
  l.color = icon->HasColor() ? &icon->color : nullptr;
  l.width = static_cast<int16_t>(icon->Width());
  l.height = static_cast<int16_t>(icon->MaskHeight() / 2);
  l.x = static_cast<int16_t>(dx);
  l.y = static_cast<int16_t>(dy);
  return l;
}

// Shifts the picture so that the hotspot falls on the drag position: a hotspot at (5, 7) puts the
// layer at (-5, -7).
DragLayer PointerLayer(const gpi::IconPtr& p) {
  return p ? LayerOf(p, -p->hotspot.x, -p->hotspot.y) : DragLayer{};
}

// Fields of the record where it lies (offsets of the IconDragRecord).
uint16_t U16At(void* record, size_t at) { return le::GetU16(DragRecordBytes(record), at); }
void PutU16At(void* record, size_t at, uint16_t v) { le::PutU16(DragRecordBytes(record), at, v); }

bool KeyDown(uint16_t vk) { return (vantry::QueryPhysKeyState(vk) & 0x8000) != 0; }

// Draws one step of the picture on the screen and tells the host which part changed.
void Picture(std::span<const DragLayer> layers, gpi::Point p, PictureMode mode) {
  gpi::Ps screen = vantry::GetScreenPS();
  const gpi::Rect before = LastPictureBox();
  DrawDragPicture(screen, layers, p.x, p.y, mode);
  gpi::SetClip(screen, gpi::Region(gpi::Union(before, LastPictureBox())));
  vantry::ReleasePS(screen);
}

}  // namespace

// IconDragQuery asks this when a drag leaves a window: while the drag runs in this process the
// record is still needed and must not be freed.
bool DragRunning() { return Drag().running; }

void StartIconDrag(vantry::Hwnd window, ItemTable& table, gpi::Point pressedAt) {
  if (!icon::ValidIndex(table, table.pressed)) return;
  const ItemEntry& e = table.Entry(table.pressed);
  IconDragInfo info;
  info.operation = kDragOpMove;
  info.source = window;
  info.x = icon::Clamp16(pressedAt.x - e.iconRect.xLeft);
  info.y = icon::Clamp16(pressedAt.y - e.iconRect.yBottom);
  info.elements.push_back({window, e.handle, e.type == 5 ? kDragKindGroup : kDragKindProgram});
  const std::vector<uint8_t> bytes = EncodeIconDragRecord(info);
  void* const record = kernel::AllocSharedMemory(bytes.size()).ValueOr(nullptr);
  if (!record) return;
  std::memcpy(record, bytes.data(), bytes.size());
  // Keeps where in the icon the press fell until IconDrop subtracts it: an icon at (100, 40)
  // pressed at (110, 55) stores (10, 15), and a release at (310, 215) puts its corner at (300,
  // 200).
  PendingDropPoint() = {info.x, info.y};

  const gpi::IconPtr icon = EntryIcon(e);
  const vantry::Hwnd target = DragItems(record, icon, Starter().noDropPointer, DragButton());
  const uint16_t own = vantry::QueryWindowProcess(window);
  const bool otherProcess = target && vantry::QueryWindowProcess(target) != own;
  // Who frees the record depends on the target. Without one, or with one in another process that
  // was given its own share, this process is done with it; a target in this process still has the
  // posted drop to handle, and IconDrop frees it.
  if (!target || otherProcess) (void)kernel::FreeSharedMemory(record);
  if (!target || otherProcess) PendingDropPoint() = kNoDropPoint;
}

// Returns the window a drop was posted to, or 0 when the drag was cancelled or ended where it was
// not taken.
vantry::Hwnd DragItems(void* record, const gpi::IconPtr& icon, const gpi::IconPtr& noDrop, int button) {
  IconDragState& d = Drag();
  if (!d.movePointer) d.movePointer = ProgramPointer(9);
  if (!d.copyPointer) d.copyPointer = ProgramPointer(10);
  const vantry::Hab hab = Starter().anchor ? Starter().anchor : vantry::CurrentAnchor();
  const vantry::Hwnd source = le::GetU32(DragRecordBytes(record), 8);

  vantry::SetCapture(0);
  vantry::SetCapture(source);
  d.running = true;
  d.process = vantry::QueryWindowProcess(source);

  // Taken as signed, so a stored 0xFFFB means -5. Both are read now because a drop overwrites
  // these fields with the release point.
  const int16_t grabX = static_cast<int16_t>(U16At(record, 12)), grabY = static_cast<int16_t>(U16At(record, 14));
  DragLayer layers[2] = {LayerOf(icon, -grabX, -grabY), PointerLayer(d.movePointer)};
  // Windows must not paint under the picture, or the saved background would later put old pixels
  // back.
  vantry::LockWindowUpdate(vantry::kDesktop);
  gpi::Point p = vantry::QueryMsgPos(hab);
  vantry::ShowPointer(false);
  Picture(layers, p, PictureMode::Fresh);
  bool shown = true;
  vantry::Hwnd target = 0;
  vantry::MResult answer = 0;
  vantry::Hwnd result = 0;

  auto retest = [&](gpi::Point at) {
    p = at;
    const vantry::Hwnd w = vantry::WindowFromPoint(vantry::kDesktop, at, true);
    if (w == target) {
      // A window that refused is not asked again while it stays the target; one that accepted is,
      // since its answer may change with the place or the keys.
      if (vantry::ParamLo(answer) == 0) return;
    } else {
      if (target) vantry::SendMsg(target, kMsgIconDragLeave, reinterpret_cast<vantry::MParam>(record), 0);
      target = w;
    }
    const bool alt = KeyDown(vantry::VK_ALT), ctrl = KeyDown(vantry::VK_CTRL);
    // Written before the message goes out, since IconDragQuery builds its answer from the record.
    // Alt alone copies, Alt with Ctrl gives kDragOpMoveBoth, and Ctrl alone still moves.
    PutU16At(record, 6, !alt ? kDragOpMove : (ctrl ? kDragOpMoveBoth : kDragOpCopy));
    answer = w ? vantry::SendMsg(w, kMsgIconDragOver, reinterpret_cast<vantry::MParam>(record),
                                 vantry::PointParam(at))
               : 0;
    if (vantry::ParamLo(answer) == kDragTaken) {
      layers[1] = PointerLayer(vantry::ParamHi(answer) == kDragOpCopy ? d.copyPointer : d.movePointer);
      if (!shown) {
        vantry::ShowPointer(false);
        Picture(layers, at, PictureMode::Fresh);
        shown = true;
      } else {
        Picture(layers, at, PictureMode::Move);
      }
    } else {
      vantry::SetPointer(noDrop);
      if (shown) {
        Picture(layers, at, PictureMode::Remove);
        vantry::ShowPointer(true);
        shown = false;
      }
    }
  };

  const vantry::Msg up = button == 2 ? vantry::VM_BUTTON2UP : vantry::VM_BUTTON1UP;
  for (bool done = false; !done;) {
    vantry::QMsg m;
    if (!vantry::GetMsg(hab, m)) break;  // the quit message ends the drag and goes no further
    switch (m.msg) {
      case vantry::VM_BUTTON1UP:
      case vantry::VM_BUTTON2UP:
        if (m.msg != up) break;
        done = true;
        if (target && vantry::ParamLo(answer) == kDragTaken) {
          // On this message IconDragQuery in another process frees its share of the record, so the
          // share is given again below, before the drop is posted.
          vantry::SendMsg(target, kMsgIconDragLeave, reinterpret_cast<vantry::MParam>(record), 0);
          PutU16At(record, 12, static_cast<uint16_t>(m.ptl.x));
          PutU16At(record, 14, static_cast<uint16_t>(m.ptl.y));
          const uint16_t pid = vantry::QueryWindowProcess(target);
          if (pid != d.process) (void)kernel::GiveSharedMemory(record, pid);
          // Posted, not sent: a target on this thread handles it after the loop has ended and the
          // screen is restored.
          vantry::PostMsg(target, kMsgIconDrop, reinterpret_cast<vantry::MParam>(record), 0);
          result = target;
        }
        break;
      case vantry::VM_BUTTON1DOWN:
      case vantry::VM_BUTTON1DBLCLK:
      case vantry::VM_BUTTON2DOWN:
      case vantry::VM_BUTTON2DBLCLK:
      case vantry::VM_BUTTON3DOWN:
      case vantry::VM_BUTTON3UP:
      case vantry::VM_BUTTON3DBLCLK:
        break;
      case vantry::VM_CHAR: {
        const uint16_t flags = vantry::ParamLo(m.mp1), vk = vantry::ParamHi(m.mp2);
        if (!(flags & vantry::KC_VIRTUALKEY)) break;
        if (vk == vantry::VK_ESC && !(flags & vantry::KC_KEYUP)) {
          done = true;
        } else if ((vk == vantry::VK_SHIFT || vk == vantry::VK_CTRL || vk == vantry::VK_ALT) &&
                   !(flags & vantry::KC_PREVDOWN)) {
          // Asks again without a mouse move, so that the pointer picture can follow Alt and Ctrl;
          // repeats of a held key are skipped.
          retest(m.ptl);
        }
        break;
      }
      case vantry::VM_MOUSEMOVE:
      case vantry::VM_COMMAND:
      case vantry::VM_SYSCOMMAND:
        retest(m.ptl);
        break;
      default:
        vantry::DispatchMsg(hab, m);
        break;
    }
    // Something took the mouse away from the drag: the system cancelled the tracking.
    if (!done && vantry::QueryCapture() != source) done = true;
  }

  vantry::SetCapture(0);
  vantry::SetPointer(vantry::QuerySysPointer(gpi::SystemPointer::Arrow));
  d.running = false;
  // Not shown means that the last window refused: the picture is gone and the pointer visible
  // already. Otherwise the picture goes before window updates are unlocked, so that its background
  // does not overwrite fresh painting.
  if (shown) {
    Picture(layers, p, PictureMode::Remove);
    vantry::ShowPointer(true);
  }
  vantry::LockWindowUpdate(0);
  return result;
}

}  // namespace pallaster
