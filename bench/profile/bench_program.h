// The program definition the profile benchmarks fill their groups with.
#pragma once

#include <string>

#include "programs/programs.h"

namespace bench_profile {

inline programs::ProgramDefinition Program(size_t i) {
  programs::ProgramDefinition d;
  d.type = programs::kTypeVantry;
  d.title = "Program number " + std::to_string(i);
  d.executable = "/usr/bin/program-" + std::to_string(i);
  d.parameters = "--file %";
  d.directory = "/home/user";
  return d;
}

}  // namespace bench_profile
