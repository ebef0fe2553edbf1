// ProgramType: how a program runs, as the program list stores it and the session starter takes it.
#pragma once

#include <cstdint>

namespace programs {

enum : uint8_t {
  kTypeDefault = 0,  // decided from the executable's content when it starts
  kTypeFullScreenText = 1,
  kTypeWindowedText = 2,
  kTypeVantry = 3,  // a window-system program
  kTypeDosFullScreen = 4,
  kTypeGroup = 5,  // a group, in the list of groups; never started
  kTypeDosWindowed = 7,
};

}  // namespace programs
