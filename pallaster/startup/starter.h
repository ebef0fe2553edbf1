// The process: start-up in its fixed order of steps, the message loop with its quit rule, and the
// exit sequence.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/messages.h"
#include "common/state.h"
#include "profile/profile.h"

namespace pallaster {

struct StartupSettings {
  bool quitAllowed = false;
  std::string profilePath;  // empty: the user's default profile
  profile::OpenOptions profileOptions;
  // A new profile (no groups) is filled from the desktop's applications, unless the platform
  // settings say otherwise.
  bool importDesktop = false;
  // Called once the thread has its message queue, before any window is made: the desktop's own
  // parts (the task list) start there.
  std::function<void()> desktopReady;
  // Where items' own icons come from; none: they show their types' default icons.
  IconFinder iconFinder = nullptr;
  // Where message boxes are shown; none: the window system's box.
  MessageBoxShower messageBoxShower = nullptr;
  // On: Icon view layouts leave the measuring of titles until their rectangles are read. Off: they
  // measure at once, as the comparisons of the two do.
  bool deferTitleMeasuring = true;
};

// Runs the start-up steps; non-zero on success. On failure the user has seen why, where there was
// anything to say, and the exit sequence is what remains.
int StartUp(const StartupSettings& settings);
// Gets and dispatches messages; the quit message ends it only when quitting is allowed. `idle`, when
// given, runs each time the queue has nothing to deliver, before the loop waits.
void MessageLoop(void (*idle)() = nullptr);
// Tears down what exists, in order. The caller ends the process with status 0.
void ExitSequence();

// A second Pallaster on the same profile is refused: start-up holds an advisory lock on a file
// beside the profile for as long as the process runs.
std::string InstanceLockPath(const std::string& profilePath);

}  // namespace pallaster
