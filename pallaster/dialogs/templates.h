// The templates of the program's own dialogs: program properties, copy program, the three group
// dialogs, About and the two Position dialogs.
#pragma once

#include <cstdint>

namespace pallaster {

inline constexpr uint16_t kProgramDialog = 1002;
inline constexpr uint16_t kCopyProgramDialog = 1003;
inline constexpr uint16_t kNewGroupDialog = 1004;
inline constexpr uint16_t kDeleteGroupDialog = 1005;
inline constexpr uint16_t kGroupPropertiesDialog = 1006;
inline constexpr uint16_t kAboutDialog = 1010;
inline constexpr uint16_t kProgramPositionDialog = 1015;
inline constexpr uint16_t kGroupPositionDialog = 1016;

// The Help push button of every dialog that has one.
inline constexpr uint16_t kHelpButton = 3;
// The Position... push button of both properties dialogs.
inline constexpr uint16_t kPositionButton = 312;

// Controls of the program properties dialog.
enum : uint16_t {
  kProgramTitleField = 103,
  kProgramPathField = 104,
  kProgramParametersField = 105,
  kProgramDirectoryField = 106,
  kProgramCloseOnExit = 116,
  kProgramTypeBox = 122,
  kProgramStartMinimized = 124,
};

// Controls of the copy program dialog.
enum : uint16_t {
  kCopyGroupList = 101,
  kCopyNewTitle = 102,
  kCopyHeading = 103,
  kCopyTitleLabel = 261,
};

// Controls of the group dialogs.
enum : uint16_t {
  kNewGroupName = 102,
  kGroupNameControl = 118,  // Delete Group: the title shown; Properties: the name field
  kGroupOpenAtStartup = 125,
  kGroupRunOnOpen = 126,
};

// Controls of the Position dialogs.
enum : uint16_t {
  kPositionDefault = 300,
  kPositionManual = 301,
  kPositionX = 302,
  kPositionY = 303,
  kPositionCx = 304,
  kPositionCy = 305,
  kPositionMinX = 306,  // the group variant only
  kPositionMinY = 307,
  kPositionMinimize = 308,
  kPositionMaximize = 309,
  kPositionMouseWindow = 310,
  kPositionMouseXY = 311,
};

// Registers every template above with the window system.
void RegisterDialogTemplates();

}  // namespace pallaster
