// XPM icon files as the icon lookup finds them in the pixmaps folders and the themes: a refusal
// says why; an accepted image has a pel for each place, each transparent or opaque, within the
// limits, a hot spot inside it, and becomes an icon of at most the icon size as Pallaster builds it.
#include <string>

#include "fuzz_entries.h"
#include "gpi/icon.h"
#include "xdg/xdg.h"

namespace fuzz {

bool Xpm(std::span<const uint8_t> data) {
  std::string error;
  const std::optional<xdg::XpmImage> image = xdg::DecodeXpm(data, &error);
  if (!image) {
    Require(!error.empty(), "a refused file says why");
    return false;
  }
  const int32_t w = image->width, h = image->height;
  const int32_t most = static_cast<int32_t>(xdg::kMaxXpmSide);
  Require(w >= 1 && w <= most && h >= 1 && h <= most, "the image is 1 to the largest side a side");
  Require(image->argb.size() == static_cast<size_t>(w) * static_cast<size_t>(h), "there is a pel for each place");
  for (uint32_t p : image->argb) Require(p == 0 || (p >> 24) == 0xFF, "pels are transparent or opaque");
  Require(!image->hasHotspot || (image->hotX >= 0 && image->hotX < w && image->hotY >= 0 && image->hotY < h),
          "the hot spot lies inside the image");
  const gpi::Point hotspot = image->hasHotspot ? gpi::Point{image->hotX, h - 1 - image->hotY} : gpi::Point{0, h - 1};
  const gpi::IconPtr icon = gpi::IconFromImage(w, h, image->argb, hotspot);
  Require(icon && icon->Width() <= gpi::kIconSize.cx && icon->Height() <= gpi::kIconSize.cy,
          "the icon is no larger than the icon size");
  Require(icon->hotspot.x >= 0 && icon->hotspot.x < icon->Width() && icon->hotspot.y >= 0 &&
              icon->hotspot.y < icon->Height(),
          "the icon's hot spot lies inside it");
  return true;
}

}  // namespace fuzz
