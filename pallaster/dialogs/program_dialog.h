// The program properties dialog (1002): adding a program, or changing the current one.
#pragma once

#include <cstdint>

#include "model/itemtable.h"
#include "common/command_ids.h"
#include "vantry/vantry.h"

namespace pallaster {

// The dialog's creation data.
struct ProgramDialogRequest {
  uint32_t reserved = 0;
  TableHandle table;           // the window's table for Properties; none for New
  const char* text = "";       // New: empty or a dropped file's name; Properties: the current title
  uint16_t command = kCmdNewProgram;  // or kCmdProgramProperties
};

vantry::MResult CHANGEPROGRAMDLGPROC(vantry::Hwnd hwnd, vantry::Msg msg, vantry::MParam mp1, vantry::MParam mp2);

}  // namespace pallaster
