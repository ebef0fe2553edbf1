// Process-wide state shared by the kernel's source files.
#pragma once

#include <array>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "kernel/settings.h"

namespace kernel::detail {

struct DriveState {
  // Each drive's current directory as components below its root, already in their on-disk case.
  std::array<std::vector<std::string>, 26> directories;
  int current = 3;
  // Set while a host directory is the current directory.
  std::optional<std::filesystem::path> hostDirectory;
};

struct KernelState {
  std::mutex mutex;
  bool configured = false;
  Settings settings;
  bool driveCIsDefault = false;  // drive C is the folder made on first use
  DriveState drives;
  uint16_t codePage = 850;
};

// Never destroyed, so detached threads may use it while the process ends.
KernelState& State();
// Applies LoadSettings() when nothing was configured yet; the caller holds the mutex.
void EnsureConfigured(KernelState& state);

// ASCII case-insensitive equality.
bool EqualNoCase(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view s);

// The locale's code page name, as LC_ALL, LC_CTYPE or LANG give it.
std::string LocaleName();
uint16_t CodePageFromLocale();

}  // namespace kernel::detail
