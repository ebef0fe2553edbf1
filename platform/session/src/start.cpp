// The SessionStarter's start operation.
#include "commandline.h"
#include "executable.h"
#include "kernel/kernel.h"

namespace session {

kernel::ErrorOr<Started> StartSession(const StartRequest& request, std::string_view parameters, uint16_t options,
                                      std::string* cause) {
  using kernel::Error;
  std::string why;
  // Moves `why` out, so a path fills it before calling this; with a null `cause` only the code is
  // answered.
  auto failed = [&](Error code) {
    if (cause) *cause = std::move(why);
    return code;
  };
  if (options != 0) {
    // Options 4 gives "Invalid argument: start options 4".
    why = detail::CodeCause(Error::InvalidParameter, "start options " + std::to_string(options));
    return failed(Error::InvalidParameter);
  }
  detail::Launch launch;
  if (Error e = detail::BuildLaunch(request, parameters, launch, why); !kernel::Ok(e)) return failed(e);
  SessionId started = 0;
  if (Error e = detail::Spawn(launch, nullptr, started); !kernel::Ok(e)) {
    // Spawn answers a code without a text, so the text is made here. An empty argv is one of its
    // failures, hence the test before argv[0].
    why = detail::CodeCause(e, launch.argv.empty() ? std::string_view() : launch.argv[0], launch.role);
    return failed(e);
  }
  return Started{started, (request.position.flags & kPosMinimized) != 0};
}

}  // namespace session
