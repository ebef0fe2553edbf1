// Pallaster's help table, resource 850: which panel of the help file TOLMARH.HLP belongs to each
// window, dialog, control, menu item and message. Message boxes carry the message's string
// identifier as window identifier, so each message has a row of its own with the empty subtable 820.
// The menu items' rows (subtable 810) come from the command rows it is given (the windows'
// CommandTable() and PullDownTable()).
#pragma once

#include <span>

#include "common/command_table.h"
#include "help/help.h"

namespace pallaster {

inline constexpr uint16_t kHelpTableId = 850;

help::HelpTable PallasterHelpTable(std::span<const CommandInfo> commands, std::span<const PullDownInfo> pullDowns);

}  // namespace pallaster
