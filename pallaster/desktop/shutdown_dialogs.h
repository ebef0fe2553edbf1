// The dialogs of Close all (1011) and Shutdown (1013), which ask before every program is ended and
// offer to let the programs save their state first, and the final notice (1012) that stays on the
// covered screen after a shutdown.
#pragma once

#include <cstdint>
#include <string_view>

#include "vantry/vantry.h"

namespace pallaster {

inline constexpr uint16_t kCloseAllDialog = 1011;
inline constexpr uint16_t kSysLockedDialog = 1012;
inline constexpr uint16_t kShutdownDialog = 1013;

// Button 1 of dialogs 1011 and 1013 goes on; 2 is Cancel; 258 the Save check box.
inline constexpr uint16_t kShutdownGoOn = 1;
inline constexpr uint16_t kShutdownCancel = 2;
inline constexpr uint16_t kShutdownHelp = 8;
inline constexpr uint16_t kSaveCheckBox = 258;

// Where the Save check box's last state lives, shared with the task manager: "1" or "0".
inline constexpr std::string_view kSaveStateApp = "VI_ZevoRidorev";
inline constexpr std::string_view kSaveStateKey = "SAVE_CHECKBOX_STATE";

// Registers the three templates with the window system.
void RegisterShutdownDialogs();

// Dialogs 1011 and 1013; no creation data. Ends with 1 to go on (after storing the check box and,
// when it is checked, asking every program to save), 2 for Cancel.
vantry::MResult SHUTDOWNDLGPROC(vantry::Hwnd dlg, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);
// Dialog 1012: centred, system-modal, flushes the file systems whenever it is activated, and
// never ends by itself.
vantry::MResult SYSLOCKEDDLGPROC(vantry::Hwnd dlg, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);

}  // namespace pallaster
