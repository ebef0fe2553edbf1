// StarterContext: Pallaster's instance in the process, the record that start-up fills and every
// other part reads. Each start-up begins with a fresh one, so nothing of an earlier run (a test's)
// is left in it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/messages.h"
#include "common/seams.h"
#include "common/state.h"
#include "gpi/icon.h"
#include "text/dbcs.h"
#include "vantry/heap.h"
#include "vantry/vantry.h"

namespace profile {
class ProfileStore;
}
namespace programs {
class ProgramListService;
}

namespace pallaster {

struct ItemTable;

struct StarterContext {
  uint16_t quitAllowed = 0;  // 1: the quit message ends the loop and Close stays in the system menu
  vantry::Hab anchor = 0;
  vantry::Hmq queue = 0;
  DbcsInfo dbcs;
  gpi::IconPtr arrowPointer, waitPointer, noDropPointer;
  // The program's pointer resources by identifier, each made when first asked for (ProgramPointer).
  std::array<gpi::IconPtr, 11> pointers;
  int32_t borderWidth = 0, borderHeight = 0;
  int32_t iconWidth = 0, iconHeight = 0;
  int32_t doubleClickX = 0, doubleClickY = 0;
  int32_t vScrollWidth = 0, hScrollHeight = 0;
  std::string caption;           // string 201: title of the group list window and of every message box
  std::string helpTitle;         // string 253
  std::string groupTitlePrefix;  // string 254
  int32_t charWidth = 0;
  int32_t lineHeight = 0;        // row height of the Text view
  std::unique_ptr<vantry::Heap> scratchHeap, titleHeap;
  uint32_t helpInstance = 0;     // none until a help facility exists
  gpi::Color highlightText = 0, highlightBackground = 0;
  vantry::Hwnd groupListFrame = 0, groupListClient = 0;
  vantry::WindowProc savedFrameProc = nullptr;
  uint16_t systemVersion = 0;
  std::string startupDirectory;  // "C:\..." at most 260 bytes
  int32_t pointerShown = 0;      // the wait pointer raised the pointer's visibility
  // Where groups, programs and settings live.
  profile::ProfileStore* profile = nullptr;
  programs::ProgramListService* programList = nullptr;
  // What start-up opened for them, closed by the exit sequence (the list before the store it
  // uses), and the lock on the file beside the profile that keeps a second Pallaster off it (-1:
  // none held).
  std::unique_ptr<profile::ProfileStore> openedProfile;
  std::unique_ptr<programs::ProgramListService> openedProgramList;
  int instanceLock = -1;
  // The item windows' tables (model/itemtable.cpp): a client's 4-byte window data holds a reference
  // number, and this map the table's address for it (addresses are wider than 4 bytes here).
  std::unordered_map<uint32_t, ItemTable*> itemTables;
  uint32_t nextTableRef = 1;
  uint32_t nextGeneration = 1;  // of item tables' entries
  // The title of the group the new-group dialog has just created (61 bytes); the refresh opens its
  // window.
  char pendingGroupName[61] = {};
  // The group list window, started minimized, still has to go to its corner once it shows.
  bool reminimizePending = true;
  ShutdownOperation shutdown;
  CurrentItem current;
  char paramsResult[kParamsResultBytes] = {};
  ListDragState listDrag;
  IconDragState iconDrag;
  IconPressState iconPress;
  std::unique_ptr<KeptIcons> keptIcons = std::make_unique<KeptIcons>();
  // The open dialogs' records, by dialog window (dialogs/program_dialog.cpp).
  std::map<vantry::Hwnd, std::unique_ptr<DialogRecord>> dialogRecords;
  MessageBoxShower messageBoxShower = nullptr;  // none: the window system's box
  std::unique_ptr<ShownBoxes> shownBoxes = std::make_unique<ShownBoxes>();
  bool deferTitleMeasuring = true;  // StartupSettings::deferTitleMeasuring
  IconMetrics iconMetrics;
  gpi::Ps labelMeasureSpace;  // the label font only: measuring needs no surface
  DragPicture dragPicture;
  IconFinder iconFinder = nullptr;   // none: items keep their types' default icons
  uint32_t iconFitsChanged = 0;      // icon rectangles a look-up gave another size (IconFitsChanged)
  std::vector<uint8_t> iconScratch;  // the finder's scratch area, made at its first look-up
  const char* substitutionSlot = nullptr;  // message text 0 inserts (SetSubstitutionSlot)
  // What the lower layers ask of the upper ones; start-up installs them.
  LayerSeams seams;
};

StarterContext& Starter();

// The default icon of an item type: group 2, windowed text 4, window-system 5, DOS full screen 7,
// every other type 3.
const gpi::IconPtr& DefaultIconFor(uint8_t type);
// Pointer resource id (1 to 10) of the program, made the first time it is asked for in this
// start-up and the same icon after; null for another id. 2 to 5 and 7 are the default icons of
// items without their own.
const gpi::IconPtr& ProgramPointer(uint16_t id);

}  // namespace pallaster
