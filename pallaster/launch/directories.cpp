#include "launch/directories.h"

#include <string>

#include "kernel/kernel.h"
#include "common/context.h"
#include "common/messages.h"
#include "text/dbcs.h"
#include "vantry/vantry.h"

namespace pallaster {

namespace {

const char* SkipBlanks(const char* s) {
  while (*s == ' ') ++s;
  return s;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Makes the drive named by "X:" at s current; while it is not ready the user may retry (OK) or
// give up (Cancel). The box is owned by `owner`.
int SelectDriveOf(const char* s, vantry::Hwnd owner) {
  const char letter = Upper(s[0]);
  const int drive = letter - 'A' + 1;
  const char name[3] = {letter, ':', '\0'};
  while (!kernel::SelectDrive(drive)) {
    const uint16_t answer = ShowMessage(owner, 238, MessageBoxStyle::RetryDrive, name);
    WaitPointerOn();
    if (answer != kBoxOk) return kCancelled;
  }
  return kGoOn;
}

// Changes to dir; while that fails the user decides: Yes starts anyway, No gives up, anything
// else tries again.
int ChangeTo(const char* dir, bool* missing = nullptr) {
  if (missing) *missing = false;
  while (!kernel::ChangeDirectory(dir)) {
    const uint16_t answer = ShowMessage(vantry::QueryActiveWindow(), 221, MessageBoxStyle::Confirm, dir);
    WaitPointerOn();
    if (answer == kBoxNo) return kCancelled;
    if (answer == kBoxYes) {
      if (missing) *missing = true;
      return kGoOn;
    }
  }
  return kGoOn;
}

}  // namespace

int SaveDirectory(const char* directory, char (&saveArea)[kSaveAreaBytes]) {
  saveArea[0] = '\0';
  if (!directory || !*directory) return kGoOn;
  const char* d = SkipBlanks(directory);
  if (d[0] && d[1] == ':' && SelectDriveOf(d, Starter().groupListFrame) == kCancelled) return kCancelled;
  const int drive = kernel::QueryCurrentDrive();
  const std::string current = kernel::QueryCurrentDirectory(drive).ValueOr("");
  std::string saved;
  saved += static_cast<char>('A' + (drive >= 1 && drive <= 26 ? drive - 1 : 2));
  saved += ":\\";
  saved += current;
  appendBounded(Starter().dbcs, saveArea, saved.c_str(), kSaveAreaBytes - 1);
  saveArea[kSaveAreaBytes - 1] = '\0';
  return kGoOn;
}

int EnterDirectory(const char* directory, bool* missing) {
  if (missing) *missing = false;
  if (!directory || !*directory) return kGoOn;
  const char* d = SkipBlanks(directory);
  if (d[0] && d[1] == ':' && SelectDriveOf(d, vantry::QueryActiveWindow()) == kCancelled) return kCancelled;
  return ChangeTo(d, missing);
}

int RestoreDirectory(char* saved) {
  if (!saved || !*saved) return kGoOn;
  convertDbcsSpaces(Starter().dbcs, saved);
  return ChangeTo(SkipBlanks(saved));
}

}  // namespace pallaster
