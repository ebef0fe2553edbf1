// The single DOS session: the device "DOS$" takes blocks of command lines and runs them in the
// DOS emulator, one program at a time, and clears the semaphore handed to it when the program
// ends. The window system's task list is reached through hooks, so this library needs none of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace session {

inline constexpr uint16_t kDosSessionNumber = 2;
inline constexpr uint8_t kDosControlCategory = 0xD5;
inline constexpr uint8_t kDosControlSetSemaphore = 0xAA;

struct DosSessionHooks {
  // Adds the DOS session's task-list entry (session number 2, title "DOS").
  std::function<void(uint16_t sessionNumber, std::string_view title)> addTaskListEntry;
  // Removes it again when the session stops.
  std::function<void(uint16_t sessionNumber)> removeTaskListEntry;
};

// Starts the DOS session when DOS support is on (global information byte 27 is 0) and the DOS
// emulator can be found: registers the device "DOS$" and adds the task-list entry. Answers
// whether the session runs.
bool StartDosSession(const DosSessionHooks& hooks);
// Removes the device and the task-list entry; a program still running goes on to its end.
void StopDosSession();
// Whether a program runs in the DOS session now.
bool DosProgramRunning();

}  // namespace session
