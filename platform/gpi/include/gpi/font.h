// Fonts from real font files through FreeType: the public fonts of the display, logical fonts of a
// presentation space by local identifier, and font metrics.
//
// The display's font resolution is 96 x 96 dots per inch. Bitmap fonts are offered at that
// resolution under their design point size, so the 8-point bitmap Helvetica is "Helv", 8 points,
// 96 x 96. The faces offered:
//   "Helv"                 an outline face first (DejaVu Sans), then the bitmap Helvetica of the
//                          75 dpi X fonts at 8, 10, 12, 14, 18 and 24 points
//   "System Proportional"  the system (desktop) font: bitmap Helvetica 12 points, or DejaVu Sans
//                          at 14 pels when the bitmap fonts are not installed
//   "DejaVu Sans"          outline
// Missing font files are left out of the list; with no font file at all the system font still
// measures (fixed advance, no glyphs), so nothing fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gpi/gpi.h"

namespace gpi {

// Definition flags.
inline constexpr uint16_t kFontOutline = 0x0001;  // scalable; absent for bitmap fonts

struct FontMetrics {
  std::string faceName;
  int32_t match = 0;         // unique among the public fonts; names one of them exactly
  uint16_t definition = 0;   // kFontOutline
  int32_t xDeviceRes = 0;    // dots per inch the font is made for
  int32_t yDeviceRes = 0;
  int32_t nominalPointSize = 0;  // tenths of a point
  int32_t averageCharWidth = 0;  // mean advance of the printable ASCII characters
  int32_t maxBaselineExt = 0;    // maxAscender + maxDescender
  int32_t externalLeading = 0;   // recommended space between lines
  int32_t maxAscender = 0;
  int32_t maxDescender = 0;
  int32_t maxCharInc = 0;
};

// The public fonts of one face name (case-insensitive), in the order they are offered. Outline
// fonts are listed at a nominal 12 points with the metrics of that size.
std::vector<FontMetrics> QueryFonts(std::string_view faceName);

// The display's horizontal (cx) and vertical (cy) font resolution, dots per inch.
Size FontResolution();

// What a logical font asks for.
struct FontAttrs {
  std::string faceName;
  uint16_t selection = 0;        // no selections (italic, bold) are offered yet; kept for callers
  int32_t match = 0;             // from QueryFonts; 0 = choose by the measures below
  int32_t maxBaselineExt = 0;    // wanted height in pels; 0 = the face's first font
  int32_t averageCharWidth = 0;  // 0 = any
};

enum class FontMatch {
  Error = 0,    // bad identifier; nothing created
  Default = 1,  // created from the nearest font the system has
  Exact = 2,    // created from exactly the font asked for
};

// Creates logical font `id` (1..254) of the space from the attributes, replacing an earlier one
// with that identifier.
FontMatch CreateLogFont(Ps& ps, int32_t id, const FontAttrs& attrs);
// Makes logical font `id` the current font; 0 selects the system font. False for an unknown id.
bool SetCharSet(Ps& ps, int32_t id);
// Forgets logical font `id` (the current font stays usable until another is selected).
bool DeleteLogFont(Ps& ps, int32_t id);
// Metrics of the space's current font.
FontMetrics QueryFontMetrics(const Ps& ps);

// One rendered character: coverage 0..255, rows top first; left and top are the offsets of the
// image's top-left corner from the pen position on the baseline (top grows upward).
struct Glyph {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t advance = 0;
  std::vector<uint8_t> coverage;
};

class Font {
 public:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontMetrics& Metrics() const;
  // Rendered once and kept; safe to call from several threads.
  const Glyph& GlyphFor(char32_t ch) const;

 private:
  std::unique_ptr<Impl> impl_;
};

// The system font, and the font a space draws with (its current font or the system font).
std::shared_ptr<const Font> SystemFont();
const Font& CurrentFont(const Ps& ps);

// Rebuilds the list of public fonts from other folders (tests use it to stand for a machine without
// the bitmap fonts). An empty list restores the standard folders. Fonts already handed out stay
// valid.
void SetFontFolders(std::vector<std::string> bitmapFolders, std::vector<std::string> outlineFolders);

// Characters that none of the fonts above has are drawn from faces that fontconfig finds, one
// character at a time, remembered for the process. True once the first such character made the
// process load fontconfig's configuration: Latin text never does, which keeps start-up short.
bool FontSearchStarted();

}  // namespace gpi
