// Pallaster's help table, resource 850: which panel of the help file TOLMARH.HLP belongs to each
// window, dialog, control, menu item and message. Message boxes carry the message's string
// identifier as window identifier, so each message has a row of its own with the empty subtable 820.
// The menu items' rows (subtable 810) come from the command table (windows/command_table.h).
#pragma once

#include "help/help.h"

namespace pallaster {

inline constexpr uint16_t kHelpTableId = 850;

help::HelpTable PallasterHelpTable();

}  // namespace pallaster
