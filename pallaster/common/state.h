// Small records of Pallaster's that several windows or dialogs share, held by StarterContext so
// that each start-up begins with fresh ones. Their functions stay with the folders that use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include "gpi/gpi.h"
#include "gpi/icon.h"
#include "kernel/sync.h"
#include "vantry/vantry.h"

namespace pallaster {

struct ItemEntry;

// Where the icons of items come from: answers an icon handle (KeepIcon) or 0. The program-icon
// search plugs in here (StartupSettings); without it items show their type's default icon.
// EntryIcon calls it the first time an entry's icon is drawn.
using IconFinder = uint32_t (*)(const ItemEntry& entry, std::span<uint8_t> scratch);

// The Close all or Shutdown operation that runs or ran last (desktop/shutdown.cpp).
struct ShutdownOperation {
  uint16_t isShutdown = 0;       // 1 for Shutdown, 0 for Close all
  bool endsPallaster = false;    // the host window was closed: Pallaster ends once all went through
  bool completed = false;        // a Shutdown went through: only the final notice is left
  bool asking = false;           // its question is open: a second one would stack on it
  void* workBlock = nullptr;     // held while a worker runs
  kernel::ThreadId worker = 0;
};

// The slots that commands, dialogs and the open of an item share (launch/current_item.cpp): the
// current group, the current program and its title.
struct CurrentItem {
  uint32_t group = 0;
  uint32_t program = 0;
  char title[61] = {};  // at most 60 bytes and the terminator
};

// What the parameters dialog (1014) leaves for its caller: the typed parameters.
inline constexpr size_t kParamsResultBytes = 256;

// Drag kinds: a program item, a group item; files that are no programs (from the file drops).
enum : uint16_t { kDragProgram = 1, kDragGroup = 2, kDragFile = 3 };

// The list views' drag (views/list/mouse.cpp): only one selection tracking or item drag runs at a
// time; the dragging side and the drop target share it.
struct ListDragState {
  bool tracking = false;  // button 1 is held: the selection follows the pointer
  bool inside = true;     // during tracking: the pointer was inside the tracking rectangle
  bool dragShown = false; // the item drag has left dragThreshold and the item's place is marked
  uint16_t moveFlag = 1;  // 1 move, 0 copy: fixed when the drag leaves dragThreshold
  uint16_t dragKind = kDragProgram;
  gpi::Rect dragThreshold;        // desktop coordinates
  vantry::Hwnd lastTarget = 0;    // the window that took the last drag-over query
  int lastIndex = -1;             // where the last drop test placed the item (a minimized frame: count)
  int lastBetween = 0;            // 1: between rows, 0: on an item
};

// The Icon view's drag (views/icon/drag.cpp): whether one runs, the process it was started for, and
// its two pointers, loaded at the first drag.
struct IconDragState {
  bool running = false;
  uint16_t process = 0;
  gpi::IconPtr movePointer, copyPointer;
};

// Where the Icon view's next unplaced item goes (the drop of another window's icon); none is
// (-32767, -32767).
inline constexpr gpi::Point kNoDropPoint{-32767, -32767};

// The Icon view's pressed button (views/icon/select.cpp), tracked until it becomes a drag, and the
// place of a drop from another window, which the drop target's next layout uses.
struct IconPressState {
  gpi::Point pressedAt;
  gpi::Rect threshold;  // around pressedAt; leaving it starts a drag
  int button = 1;       // 1 or 2
  gpi::Point pendingDrop = kNoDropPoint;
};

// The icons the item tables refer to by handle (model/itemtable.cpp, KeepIcon).
struct KeptIcons {
  std::mutex mu;
  std::unordered_map<uint32_t, gpi::IconPtr> icons;
  uint32_t next = 1;
};

// The Icon view's grid measures (views/icon/metrics.cpp), computed at start-up or at first use.
struct IconMetrics {
  bool labelFontAvailable = false;
  int32_t labelFontMatch = 0;  // the match number of the "Helv" 8-point bitmap font
  int32_t labelWidth = 0;      // widest a title may be: 16 average character widths
  int32_t cellWidth = 1;
  int32_t cellHeight = 1;
  int32_t lineHeight = 1;      // one title line: the maximum baseline extent
  // A title's rectangle: lines of at most titleLine pels within the border, so no smaller than
  // titleLeast (no line) and no larger than titleMost (two full lines).
  int32_t titleLine = 1;
  gpi::Size titleLeast;
  gpi::Size titleMost;
  bool computed = false;
};

// The Icon view's drag picture (views/icon/drag_picture.cpp): made at the first drag, for the
// icon size of this start-up.
struct DragPicture {
  std::shared_ptr<gpi::Bitmap> background;   // what the picture covers
  std::shared_ptr<gpi::Bitmap> composition;  // where a step is put together
  gpi::Ps memory;
  gpi::Rect last;  // screen box of the picture on screen (left, bottom, right, top)
};

// What an open dialog keeps beside its window, for as long as the window exists.
struct DialogRecord {
  virtual ~DialogRecord() = default;
};

}  // namespace pallaster
