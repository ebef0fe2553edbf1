// The SessionStarter: starts programs as Linux processes, never through a shell unless the
// program is the command processor itself, and keeps track of them so that they can be ended.
// docs/sessions.md describes how each program type starts and how parameters become arguments.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "base/error_or.h"
#include "base/program_types.h"

namespace session {

// The 22-byte initial position of a program, field by field (origin at the screen's lower left).
struct Position {
  uint16_t flags = 0;
  int16_t cy = 0;
  int16_t cx = 0;
  int16_t y = 0;
  int16_t x = 0;
  int16_t minX = 0;
  int16_t minY = 0;
};

// The fields of a 22-byte little-endian initial-position record (flags, cy, cx, y, x, 8 unused
// bytes, minX, minY); a shorter record gives zeros for what is missing.
Position PositionFromBytes(std::span<const uint8_t> record);

inline constexpr uint16_t kPosMaximized = 0x0002;
inline constexpr uint16_t kPosMinimized = 0x0004;
inline constexpr uint16_t kPosKeepOpen = 0x0008;  // keep the window open when the program ends
inline constexpr uint16_t kPosSetByHand = 0x8000;

struct StartRequest {
  uint8_t programType = programs::kTypeDefault;  // base/program_types.h
  uint8_t flags = 0;
  std::string title;
  std::string executable;        // empty: the command processor
  std::string workingDirectory;  // empty: the current directory
  std::string iconFile;
  // Variables added to the child's environment: NAME=VALUE entries separated by line feeds,
  // carriage returns or NUL bytes.
  std::string environment;
  Position position;
  // For the command processor's "/c" and "/k": the values its command refers to as "$1", "$2",
  // ... (names of dropped files). They reach the shell as its arguments, never as command text.
  std::vector<std::string> commandValues;
  // The start-up notification id the desktop handed out for this start (empty: none); the program
  // gets it as DESKTOP_STARTUP_ID. Visible ASCII only.
  std::string startupId;
};

using SessionId = uint32_t;

struct Started {
  SessionId id = 0;
  // The program started but not in the foreground: it was asked to start minimized.
  bool background = false;
};

// Starts a program with its parameters text; options must be 0. Fails with FileNotFound (the
// program, a script's interpreter, the terminal or DOSBox is not there), PathNotFound (working
// directory), AccessDenied (not executable, a directory), InvalidParameter (type, environment,
// options), BadExecutableFormat (not a program), ... Nothing is started for a program that cannot
// run; an exec that fails is reported here, never lost. An empty working directory is the user's
// home (for DOS programs the current directory). When the start fails, `cause` says why in the
// system's words, naming the file it concerns ("No such file or directory: /usr/bin/foo",
// "Permission denied: /home/u/notes.txt").
kernel::ErrorOr<Started> StartSession(const StartRequest& request, std::string_view parameters, uint16_t options = 0,
                                      std::string* cause = nullptr);

// The arguments a parameters text stands for: blanks (spaces and tabs) separate arguments; a
// double quote begins or ends a quoted part, in which blanks are ordinary characters and two
// double quotes stand for one; the quotes themselves are dropped ("" gives an empty argument);
// nothing else is special. An unclosed quote ends with the text.
std::vector<std::string> SplitParameters(std::string_view parameters);

// ---- Started sessions.

struct SessionInfo {
  SessionId id = 0;
  pid_t pid = 0;
  std::string title;
  std::chrono::steady_clock::time_point started;  // when the program was running (its exec done)
};

// The sessions that are still running, oldest first.
std::vector<SessionInfo> ListSessions();
// Asks a session's processes to end, and forces them after the grace period. Fails with
// InvalidHandle for an unknown session.
kernel::ErrorOr<void> EndSession(SessionId id, std::chrono::milliseconds grace = std::chrono::seconds(3));
// The same for every running session at once; answers the number of sessions that were running.
size_t EndAllSessions(std::chrono::milliseconds grace = std::chrono::seconds(3));
// Waits for a session to end; true with its wait status when it did within the time-out.
bool WaitSession(SessionId id, std::chrono::milliseconds timeout, int* status = nullptr);

}  // namespace session
