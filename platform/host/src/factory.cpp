// The one place that chooses the host: headless when asked for, else the X11 host on the display.
#include "host/host.h"
#include "host/x11_host.h"

namespace host {

bool X11HostAvailable(const std::string& display) {
  std::string error;
  return X11Host::Probe(display, error);
}

std::unique_ptr<vantry::Host> CreateHost(const HostOptions& options, std::string& error) {
  if (options.screen.cx < 64 || options.screen.cy < 64 || options.screen.cx > 8192 || options.screen.cy > 8192) {
    error = "the screen size must be between 64x64 and 8192x8192";
    return nullptr;
  }
  if (options.headless) return std::make_unique<HeadlessHost>(options.screen);
  return X11Host::Open(options, error);
}

}  // namespace host
