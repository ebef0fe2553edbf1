// The end of the programs started from here when every program is asked to end (Close all,
// Shutdown, the close of the screen's host window).
#pragma once

namespace pallaster {

// On a desktop with other programs, the started programs' windows that take the delete-window
// protocol are asked to close first (so that an editor can ask to save) and are given the
// time-out every program of the window system gets; whatever is still running then is ended, as
// every started program is where there is no such desktop. True when all have ended. Runs on the
// shutdown's own thread.
bool EndStartedPrograms();

}  // namespace pallaster
