// How a start request becomes the command line of a process.
#pragma once

#include "spawn.h"

namespace session::detail {

// Fills the launch for a request and its parameters text; answers 0 or a kernel error code, with
// the cause in the system's words.
uint16_t BuildLaunch(const StartRequest& request, std::string_view parameters, Launch& launch, std::string& cause);

// DOSBox's arguments that mount every mapped drive.
std::vector<std::string> DosMounts();
// The DOS emulator's host path; empty when there is none.
std::filesystem::path DosEmulator();

}  // namespace session::detail
