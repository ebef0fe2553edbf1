// Icons of Linux programs from the desktop's freedesktop icon theme: the icon named by the .desktop
// entry that runs the same executable, else the icon named like the executable, in the configured
// theme, the themes it inherits from and hicolor, then the pixmaps folders. PNG icons only. The
// folders are read once per process into an index, so a lookup costs no folder scan.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "gpi/icon.h"

namespace pallaster {

// The icon file for a program whose executable lies at hostPath; empty when the theme has none.
std::string ThemeIconFile(const std::filesystem::path& hostPath);

// The icon for an executable (a kernel path, located already); null when none. The file is read
// into scratch, as the other icon sources read theirs.
gpi::IconPtr IconFromTheme(std::string_view executable, std::span<uint8_t> scratch);

// Forgets the index; the next lookup reads the folders again (for a desktop that changed).
void ForgetThemeIndex();

}  // namespace pallaster
