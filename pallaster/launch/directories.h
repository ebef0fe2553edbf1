// Making a program's working directory current and putting the process's own back afterwards.
// Each answers kGoOn, or kCancelled when the user chose to give up the start.
#pragma once

#include <cstddef>

namespace pallaster {

inline constexpr int kGoOn = 1;
inline constexpr int kCancelled = 3;
inline constexpr size_t kSaveAreaBytes = 260;

// Makes the working directory's drive current and records that drive's current directory in the
// save area ("X:\DIR"); an absent or empty directory leaves the save area empty.
int SaveDirectory(const char* directory, char (&saveArea)[kSaveAreaBytes]);
// Makes the working directory's drive and directory current. When the directory is missing and
// the user chose to go on, *missing (when given) is set: the program then starts where the
// process is.
int EnterDirectory(const char* directory, bool* missing = nullptr);
// Changes back to a directory that SaveDirectory recorded.
int RestoreDirectory(char* saved);

}  // namespace pallaster
