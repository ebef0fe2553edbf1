// The rows of the item windows' command table: each command's menu text, accelerator key, help
// panel and handler in one row. The rows themselves sit beside their handlers (windows/commands.cpp);
// the menus and accelerator tables (resources/menus.cpp) and the help table
// (resources/help/help_table.cpp) are built from the rows they are given, DispatchCommand from its own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/command_ids.h"
#include "vantry/vantry.h"

namespace pallaster {

class TableHandle;

// What a handler is given for one command.
struct CommandCall {
  vantry::Hwnd window;      // the client window that received it
  vantry::Hwnd frame;       // its frame
  uint16_t command;
  const TableHandle& held;  // the window's table, checked again after every nested loop
};
using CommandHandler = void (*)(const CommandCall&);

// The accelerator tables a command's key is in.
enum : uint8_t { kKeysGroupList = 1, kKeysGroupWindow = 2, kKeysBoth = kKeysGroupList | kKeysGroupWindow };

struct CommandKey {
  uint16_t vk = 0;         // 0: the command has no key
  uint16_t modifiers = 0;  // AF_SHIFT, AF_ALT, AF_SYSCOMMAND, ...
  uint8_t tables = 0;
};

struct CommandInfo {
  uint16_t id;
  std::string_view text;   // as the menus show it: "~" before the mnemonic, "\t" before the key's name
  CommandKey key;
  uint16_t helpPanel;      // 0: none of its own
  CommandHandler handler;  // nullptr: nothing acts on it
  bool whenMinimized;      // still acts while the window is minimized
};

struct PullDownInfo {
  uint16_t id;
  std::string_view text;
  uint16_t helpPanel;
};

// The row of a command or pull-down among rows; nullptr for a number that is none.
const CommandInfo* FindCommand(std::span<const CommandInfo> rows, uint16_t id);
const PullDownInfo* FindPullDown(std::span<const PullDownInfo> rows, uint16_t id);

}  // namespace pallaster
