// The command line: Pallaster's own "/d", and the options that choose the host, the profile and an
// automation script.
#pragma once

#include <string>
#include <vector>

#include "vantry/vantry.h"

namespace pallaster {

struct Options {
  bool quitAllowed = false;  // "/d": the message loop may end on the quit message
  bool headless = false;
  bool hasX11HostQuery = false;  // --has-x11-host: answer by exit status whether the X11 host can open
  std::string profile;           // empty: the user's default profile
  std::string script;
  vantry::Size screen{1024, 768};
  int scale = 0;
  bool noImport = false;  // --no-import: a new profile starts empty, not filled from the desktop
};

// Parses argv. Arguments that are neither options nor "/d" are ignored, as they always were; a bad
// option value answers false with a message.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

}  // namespace pallaster
