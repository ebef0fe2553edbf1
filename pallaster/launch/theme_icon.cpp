/*
 * Maps an executable's kernel path to its host path, then searches the icon theme by file name and
 * after that by stem. A path that does not resolve or a name without a match ends in a null icon.
 */
#include "launch/theme_icon.h"

#include "kernel/kernel.h"
#include "launch/program_icon.h"
#include "xdg/xdg.h"

namespace pallaster {

namespace {

namespace fs = std::filesystem;

// IconFromFile draws every format the lookup offers.
std::string Lookup(const std::string& name) {
  return xdg::FindIcon(name, gpi::kIconSize.cx, 1, xdg::kIconExtensions);
}

}  // namespace

std::string ThemeIconFile(const fs::path& hostPath) {
  const std::string name = hostPath.filename().string();
  if (name.empty()) return "";
  if (std::string f = Lookup(name); !f.empty()) return f;
  const std::string stem = hostPath.stem().string();
  // Only the last extension goes: "a.tar.gz" is tried again as "a.tar".
  return stem != name && !stem.empty() ? Lookup(stem) : "";
}

gpi::IconPtr IconFromTheme(std::string_view executable, std::span<uint8_t> scratch) {
  if (executable.empty()) return nullptr;
  const auto host = kernel::ResolvePath(executable);
  if (!host) return nullptr;
  const std::string file = ThemeIconFile(*host);
  return file.empty() ? nullptr : IconFromFile(file, scratch);
}

void ForgetThemeIndex() { xdg::ForgetIconIndex(); }

}  // namespace pallaster
