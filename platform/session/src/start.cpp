// The SessionStarter's start operation.
#include "commandline.h"
#include "executable.h"
#include "kernel/kernel.h"

namespace session {

uint16_t StartSession(const StartRequest& request, std::string_view parameters, uint16_t options, SessionId* id) {
  return StartSession(request, parameters, options, id, nullptr);
}

uint16_t StartSession(const StartRequest& request, std::string_view parameters, uint16_t options, SessionId* id,
                      std::string* cause) {
  std::string why;
  auto failed = [&](uint16_t code) {
    if (cause) *cause = std::move(why);
    return code;
  };
  if (options != 0) {
    why = detail::CodeCause(kernel::Code(kernel::Error::InvalidParameter), "start options " + std::to_string(options));
    return failed(kernel::Code(kernel::Error::InvalidParameter));
  }
  detail::Launch launch;
  if (uint16_t e = detail::BuildLaunch(request, parameters, launch, why)) return failed(e);
  SessionId started = 0;
  if (uint16_t e = detail::Spawn(launch, nullptr, started)) {
    why = detail::CodeCause(e, launch.argv.empty() ? std::string_view() : launch.argv[0], launch.role);
    return failed(e);
  }
  if (id) *id = started;
  return (request.position.flags & kPosMinimized) ? kStartedInBackground : 0;
}

}  // namespace session
