// Colours written as X writes them in XPM files and resources: "#" and 1 to 4 hexadecimal digits a
// channel ("#f80", "#ff8000", "#fff888000", "#ffff88880000"), or a name of the X colour database.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace xdg::detail {

// The colour as 0xRRGGBB; none for a malformed value or a name the database lacks. Fewer than four
// digits a channel are its high bits, as X reads them ("#f80" is 0xF08000). Names are matched
// without regard to case or blanks, and "grey" is "gray" ("Light Grey" is "lightgray").
std::optional<uint32_t> ParseXColor(std::string_view spec);

}  // namespace xdg::detail
