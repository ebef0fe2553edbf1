/*
 * Ends the listed sessions in two steps: close requests go to windows matched to sessions by
 * process id, and after one shared wait EndAllSessions deals with the rest.
 */
#include "desktop/started_programs.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "session/session.h"
#include "vantry/desktop.h"
#include "vantry/other_windows.h"

namespace pallaster {

bool EndStartedPrograms() {
  const std::vector<session::SessionInfo> sessions = session::ListSessions();
  std::vector<session::SessionId> asked;
  if (vantry::OtherWindows* desktop = vantry::QueryOtherWindows()) {
    const std::vector<vantry::OtherWindow> windows = desktop->List();
    for (const session::SessionInfo& s : sessions) {
      bool any = false;
      for (const vantry::OtherWindow& w : windows) {
        if (w.pid != s.pid || !w.closable) continue;
        desktop->Close(w.id);
        any = true;
      }
      // Sessions without a closable window got no request, so they are not waited for.
      if (any) asked.push_back(s.id);
    }
  }
  using Clock = std::chrono::steady_clock;
  // One deadline serves every wait: 300 ms spent on the first leaves the next 300 ms less, down to
  // 0.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(vantry::kShutdownTimeoutMs);
  for (const session::SessionId id : asked)
    session::WaitSession(id, std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                                      std::chrono::milliseconds(0)));
  session::EndAllSessions();
  return session::ListSessions().empty();
}

}  // namespace pallaster
