// DOS programs and the single DOS session: how DOS programs start is decided once at start-up;
// when the DOS session is in use, a program's commands are written to the device "DOS$" as one
// command block, and a watcher thread puts the session's task-list title back to "DOS" each time
// the session signals the semaphore "\SEM\DOS$".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "launch/details_buffer.h"
#include "vantry/vantry.h"

namespace pallaster {

enum : int {
  kNoDosSession = 0,      // DOS full-screen programs cannot start
  kDosSessionInUse = 1,   // DOS programs are typed into the DOS session
  kDosPropertiesModule = 2,  // DOS programs start like any other program
};

// The mode decided at start-up.
int DosSupportMode();

// Decides the mode (and, when the DOS session is in use, finds its task-list entry and starts the
// watcher). Called once by start-up.
int DetectDosSupport();
void StartDosWatcher();

// Starts the platform's DOS session where it is available, its task-list entry standing for a
// window of its own; start-up calls it before DetectDosSupport.
void StartDosSessionEntry();
// Closes the device and stops the DOS session this process started (the end of a shutdown, and
// the exit).
void EndDosSupport();

// Line limits of a command block, counted from the 0x80 byte to the carriage return.
inline constexpr size_t kDosDirectoryLineMax = 124;
inline constexpr size_t kDosProgramLineLimit = 127;  // a program line must be shorter

// Builds the command block for a program: the drive line, the directory line and the program
// line, then the NUL byte. Answers 0, or the message (261, 262) that refuses the start.
uint16_t BuildDosCommandBlock(const char* directory, const char* executable, const char* parameters,
                              std::vector<uint8_t>& block);

// Starts the program of the record in buffer in the DOS session, owned by owner (a group
// window's frame). Failures are reported here.
void StartDosProgram(vantry::Hwnd owner, DetailsBuffer& buffer);

}  // namespace pallaster
