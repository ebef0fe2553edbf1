// Icons of Linux programs from the desktop's freedesktop icon theme: the icon named like the
// executable (or like it without its extension, "tool" for "tool.sh"), looked up by the platform's
// one icon-theme lookup. An entry without an icon of its own borrows none from another entry.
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
