// Pointers and icons: one shape with a mask bitmap of double height (the AND mask above the XOR
// image) and an optional colour bitmap, plus a hotspot; drawing them; building them from pointer
// files, PNG and ICO data; and the system pointer shapes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gpi/bitmap.h"
#include "gpi/gpi.h"

namespace gpi {

// Pels of masks are 0 or 0xFFFFFF, so block transfers can combine them with the screen.
inline constexpr Color kMaskSet = 0xFFFFFF;

struct Icon {
  // Width x (2 x height). Rows [height, 2 x height) hold the AND mask, rows [0, height) the XOR
  // image. Drawn monochrome: screen = (screen AND mask) XOR image.
  Bitmap mask;
  // Width x height, or empty for a monochrome icon. Where the AND mask is clear the colour pel is
  // shown; where it is set the colour pel is 0 and the screen shows through (inverted where the XOR
  // image is set).
  Bitmap color;
  Point hotspot;  // from the lower-left corner

  int32_t Width() const { return mask.Width(); }
  int32_t Height() const { return mask.Height() / 2; }
  int32_t MaskHeight() const { return mask.Height(); }
  bool HasColor() const { return color.Width() > 0; }
};
using IconPtr = std::shared_ptr<const Icon>;

// The window system's icon size.
inline constexpr Size kIconSize{32, 32};

// Draws the icon with its lower-left corner at `at` (space coordinates), within the clip, in the
// normal mode described at Icon.
void DrawIcon(Ps& ps, Point at, const Icon& icon);
// Draws a pointer with its hotspot at `at` on the whole surface (hosts draw the screen's pointer so).
void DrawPointer(Surface& s, Point at, const Icon& icon);

// Builds an icon from image pels 0xAARRGGBB (rows top first): alpha of 128 or more is opaque.
// Images larger than maxSize are reduced to fit it, keeping their proportions. Null for an empty
// image.
IconPtr IconFromImage(int32_t width, int32_t height, std::span<const uint32_t> argb, Point hotspot,
                      Size maxSize = kIconSize);

// Builds an icon from file data: the pointer format ("CI" or "BA", docs/pointer-format.md), PNG,
// or ICO/CUR. Pointer-format images keep their size; PNG and ICO images are reduced to `wanted`
// when larger (ICO: the best-suited image is taken). Null for anything malformed or truncated.
IconPtr IconFromData(std::span<const uint8_t> data, Size wanted = kIconSize);
IconPtr IconFromPointerData(std::span<const uint8_t> data, Size wanted = kIconSize);
IconPtr IconFromPng(std::span<const uint8_t> data, Size wanted = kIconSize);
IconPtr IconFromIco(std::span<const uint8_t> data, Size wanted = kIconSize);

// Image pels of a PNG (rows top first, 0xAARRGGBB); false for bad data. At most 4096 x 4096.
bool DecodePng(std::span<const uint8_t> data, int32_t& width, int32_t& height, std::vector<uint32_t>& argb);

// Names the PNG library the decoding runs with, for caches of decoded icons.
std::string IconDecoderVersion();

// One "CI" record of the pointer format; several make a "BA" array.
std::vector<uint8_t> EncodePointerRecord(const Icon& icon);
std::vector<uint8_t> EncodePointerArray(std::span<const IconPtr> icons);

enum class SystemPointer { Arrow, Wait, NoDrop, Move };
// The built-in shapes, made once and shared.
IconPtr SystemPointerIcon(SystemPointer which);

// The pointer on the screen: its shape, where its hotspot is, and a visibility count. The engine
// changes it; the host draws it over each frame it shows.
class ScreenPointer {
 public:
  void SetShape(IconPtr shape) { shape_ = std::move(shape); }
  const IconPtr& Shape() const { return shape_; }
  void SetPosition(Point p) { position_ = p; }
  Point Position() const { return position_; }
  // Hiding counts: the pointer shows again after as many Show(true) as there were Show(false).
  void Show(bool show);
  int32_t HideLevel() const { return hideLevel_; }
  bool Visible() const { return shape_ && hideLevel_ == 0; }
  // The surface rectangle the pointer covers (empty when not visible).
  Rect Bounds() const;
  void DrawOver(Surface& frame) const;

 private:
  IconPtr shape_;
  Point position_;
  int32_t hideLevel_ = 0;
};

}  // namespace gpi
