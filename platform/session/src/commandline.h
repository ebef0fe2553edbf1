// How a start request becomes the command line of a process.
#pragma once

#include "spawn.h"

namespace session::detail {

// Fills the launch for a request and its parameters text; None or the error, with
// the cause in the system's words.
kernel::Error BuildLaunch(const StartRequest& request, std::string_view parameters, Launch& launch, std::string& cause);

// DOSBox's arguments that mount every mapped drive.
std::vector<std::string> DosMounts();
// The DOS emulator's host path; empty when there is none.
std::filesystem::path DosEmulator();

}  // namespace session::detail
