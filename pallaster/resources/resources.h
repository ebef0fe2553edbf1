// The program's own resources: the string table, menus 1 and 2 with accelerator tables 1 and 2,
// and pointers 1 to 10. They are data tables; start-up registers them with the window system.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/command_table.h"

namespace pallaster {

struct StringResource {
  uint16_t id;
  std::string_view text;
};
// Every entry of the string table, in identifier order.
std::span<const StringResource> StringTable();

void RegisterStringTable();
// Menus 1 and 2 and their accelerator tables, from the item windows' command rows (the windows
// give them: CommandTable() and PullDownTable()).
void RegisterMenusAndAccelerators(std::span<const CommandInfo> commands, std::span<const PullDownInfo> pullDowns);
// Registers the pointer drawings; each is converted to the pointer format when first looked up
// (vantry::FindPointer). The drawings' sizes are checked when the program is built: true.
bool RegisterPointers();
// The pointer-format bytes of pointer id (1 to 10); empty for another id.
std::vector<uint8_t> PointerData(uint16_t id);
bool RegisterProgramResources(std::span<const CommandInfo> commands, std::span<const PullDownInfo> pullDowns);

// Resource identifiers of the two kinds of item window (menu, accelerator table and icon).
inline constexpr uint16_t kGroupListResource = 1;
inline constexpr uint16_t kGroupWindowResource = 2;

}  // namespace pallaster
