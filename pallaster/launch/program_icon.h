// Program icons: where the icon of an item without one comes from. In order: the icon file named in
// the program's definition, the executable's ".ICON" extended attribute, an icon file beside a text
// program's executable, the pointer resources inside a window-system program's executable, and last
// the desktop's icon theme (Linux programs carry no icon of their own). DOS programs and groups only
// take the icon file of their definition.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gpi/icon.h"
#include "model/itemtable.h"

namespace pallaster {

// The refresh lends every search one scratch area of this size; pointer-format, PNG and ICO data
// must be smaller (SVG and XPM files are read apart).
inline constexpr size_t kIconScratchBytes = 64 * 1024;

// For the refresh (StartupSettings::iconFinder): an icon handle (KeepIcon) for the entry, or 0 when none is found.
uint32_t FindProgramIcon(const ItemEntry& entry, std::span<uint8_t> scratch);

// Writes the icons read from files since the last time to the cache kept across starts; cheap when
// there are none. For the message loop's pauses (ending the engine writes them too).
void SaveIconCache();

// The sources; each answers null when it has no icon. File names are kernel paths. An icon file
// is read by its extension: ".svg" and ".xpm" (any case) as SVG and XPM, any other as the pointer
// format, PNG or ICO by its first bytes.
gpi::IconPtr IconFromFile(std::string_view file, std::span<uint8_t> scratch);
gpi::IconPtr IconFromAttribute(std::string_view file, std::span<uint8_t> scratch);
gpi::IconPtr IconBesideFile(std::string_view file, std::span<uint8_t> scratch);
gpi::IconPtr IconFromExecutable(std::string_view file, std::span<uint8_t> scratch);

}  // namespace pallaster
