// An engine on a headless screen for the length of a scope, for tests that only register and read
// the program's resources (which belong to the engine).
#pragma once

#include "host/host.h"
#include "vantry/vantry.h"

namespace pallaster_test {

class HeadlessEngine {
 public:
  HeadlessEngine() : started_(vantry::StartEngine(host_)) {}
  ~HeadlessEngine() {
    if (started_) vantry::StopEngine();
  }
  HeadlessEngine(const HeadlessEngine&) = delete;
  HeadlessEngine& operator=(const HeadlessEngine&) = delete;
  bool Started() const { return started_; }

 private:
  host::HeadlessHost host_{vantry::Size{640, 480}};
  bool started_;
};

}  // namespace pallaster_test
