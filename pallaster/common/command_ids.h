// The numbers of the item windows' commands and pull-down menus. Menus, accelerator tables, the
// help table and the dispatch all take them from here (the rows are in windows/commands.cpp);
// the numbers themselves are fixed: stored records ("CurrentView") and help files depend on them.
#pragma once

#include <cstdint>

namespace pallaster {

// Pull-down menus of the menu bars.
enum : uint16_t {
  kMenuProgram = 100,  // group windows
  kMenuGroup = 200,    // the group list window
  kMenuDesktop = 300,  // the group list window
  kMenuView = 400,
  kMenuHelp = 500,
};

enum : uint16_t {
  // Program menu (group windows)
  kCmdOpenProgram = 101,
  kCmdNewProgram = 102,
  kCmdProgramProperties = 103,
  kCmdDeleteProgram = 104,
  kCmdCopyProgram = 105,
  // Group menu (the group list window)
  kCmdNewGroup = 201,
  kCmdDeleteGroup = 202,
  kCmdGroupProperties = 204,
  kCmdGroupListMinimizeOnUse = 205,
  kCmdGroupMinimizeOnUse = 206,  // in the Program menu
  kCmdOpenGroup = 207,
  // the system command of Alt+Insert, which nothing acts on
  kCmdConsumedKey = 255,
  // Desktop menu
  kCmdCascade = 301,
  kCmdTile = 302,
  kCmdArrangeIcons = 303,
  kCmdSave = 304,
  kCmdShutdown = 305,
  kCmdCloseAll = 307,
  // View menu; the three views' numbers are also their ViewMode values
  kCmdViewName = 401,
  kCmdViewIcon = 402,
  kCmdViewText = 403,
  kCmdAutoArrange = 404,
  kCmdArrangeNow = 405,
  kCmdSaveIconPositions = 406,
  // Help menu
  kCmdHelpForHelp = 501,
  kCmdExtendedHelp = 502,
  kCmdKeysHelp = 503,
  kCmdHelpIndex = 504,
  kCmdAbout = 506,
};

}  // namespace pallaster
