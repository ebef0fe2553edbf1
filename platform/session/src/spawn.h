// Starting processes and keeping the table of running sessions.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "session/session.h"

namespace session::detail {

struct Launch {
  std::vector<std::string> argv;  // argv[0] is the host path of the program to run
  std::filesystem::path directory;
  std::vector<std::string> environment;  // the child's whole environment; empty: this process's
  std::string title;
  std::string role;  // what argv[0] is to the start when it is not the program ("the terminal")
};

// Starts the process in a process group of its own, with default signal handling and only the
// standard descriptors. Answers None or the error of the failure (exec failures too).
// `ended` runs on the reaper thread with the wait status when the process has ended.
kernel::Error Spawn(const Launch& launch, std::function<void(int status)> ended, SessionId& id);

// The environment of this process with NAME=VALUE entries of `additions` put over it; 87 when an
// entry has no name. Without additions it is left empty, which stands for this process's own.
kernel::Error MergeEnvironment(std::string_view additions, std::vector<std::string>& environment);

// A program found in the PATH directories only; empty when there is none.
std::filesystem::path FindOnPath(std::string_view program);

}  // namespace session::detail
