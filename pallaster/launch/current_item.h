// The process-wide slots that commands, dialogs and the open of an item share: the current group,
// the current program and its title.
#pragma once

#include <cstdint>

namespace pallaster {

struct CurrentItem {
  uint32_t group = 0;
  uint32_t program = 0;
  char title[61] = {};  // at most 60 bytes and the terminator
};

CurrentItem& Current();
// Copies a title into the current program title, cut to 60 bytes.
void SetCurrentTitle(const char* title);

}  // namespace pallaster
