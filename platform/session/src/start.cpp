// The SessionStarter's start operation.
#include "commandline.h"
#include "kernel/kernel.h"

namespace session {

uint16_t StartSession(const StartRequest& request, std::string_view parameters, uint16_t options, SessionId* id) {
  if (options != 0) return kernel::Code(kernel::Error::InvalidParameter);
  detail::Launch launch;
  if (uint16_t e = detail::BuildLaunch(request, parameters, launch)) return e;
  SessionId started = 0;
  if (uint16_t e = detail::Spawn(launch, nullptr, started)) return e;
  if (id) *id = started;
  return (request.position.flags & kPosMinimized) ? kStartedInBackground : 0;
}

}  // namespace session
