// The Program Properties dialog's checks of a program's title and path, in one place for the
// dialog and for pallaster-programs add: the same refusals, with the same messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/dbcs.h"

namespace pallaster {

// 0 when the title may be stored; else the message: 216 empty or blank, 213 (with the title) it
// holds a backslash.
uint16_t CheckProgramTitle(const DbcsInfo& info, const char* title);

struct PathCheck {
  uint16_t message = 0;    // 0, or 241 an empty path, 239 (with the path) a dynamic link library
  std::string executable;  // what is stored: the path trimmed, empty for "*" (the command processor)
  bool shell = false;      // the path was "*"
  uint8_t type = 0;        // the type the dialog selects for the path when the record has none
};
PathCheck CheckProgramPath(const DbcsInfo& info, std::string_view path);

// The string table's text of a message with "%0" replaced by insert, for callers without a
// message box.
std::string ProgramCheckText(uint16_t id, std::string_view insert);

}  // namespace pallaster
