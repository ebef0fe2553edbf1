// Pallaster's side of the ProgramListService: the service the process uses, the title query done
// twice (size, then records), and the change notices turned into messages posted to the group list
// client, where GROUPWNDPROC handles them on the window thread.
#pragma once

#include <cstdint>

#include "programs/programs.h"
#include "vantry/heap.h"
#include "vantry/vantry.h"

namespace pallaster {

// Posted to the group list client. mp1: the change code (1 to 6); mp2: a group's ProgramHandle.
inline constexpr vantry::Msg PM_PROGRAMLISTCHANGE = vantry::kMsgUser + 0x10;
// Posted to the group list client when the whole list was replaced.
inline constexpr vantry::Msg PM_WHOLELISTCHANGED = vantry::kMsgUser + 0x11;

// Registers the group list frame as the program starter; notices then reach its client. The
// answer is not relied on.
bool RegisterStarter(vantry::Hwnd frame);
void UnregisterStarter();

// The title list of a group in a block of heap: the ProgramTitle records and their strings.
struct TitleList {
  uint8_t* block = nullptr;
  uint32_t bytes = 0;
  uint32_t count = 0;
  vantry::Heap* heap = nullptr;
};
enum class TitleQuery { Ok, Empty, NoRoom, Failed };
// Asks the size, allocates it from heap and fetches the records.
TitleQuery QueryTitleList(uint32_t group, vantry::Heap& heap, TitleList& out);
void ReleaseTitleList(TitleList& list);

}  // namespace pallaster
