// The drag picture on a surface of its own: a move composed off screen leaves the same pels as
// drawing the picture afresh at the new place, and removing it gives back the screen as it was.
#include <gtest/gtest.h>

#include <vector>

#include "gpi/icon.h"
#include "views/icon/icon_view.h"

namespace {

using pallaster::DragLayer;
using pallaster::PictureMode;

struct Picture {
  gpi::Surface screen{240, 200};
  gpi::Ps ps;
  gpi::IconPtr icon, pointer;
  std::vector<DragLayer> layers;

  Picture() {
    for (int32_t y = 0; y < screen.Height(); ++y)
      for (int32_t x = 0; x < screen.Width(); ++x) screen.Set({x, y}, static_cast<gpi::Color>((x * 7) << 16 | (y * 5) << 8 | 0x40));
    ps.surface = &screen;
    ps.clip = gpi::Region(screen.Bounds());
    // A colour icon, opaque red but for a transparent left column, and a monochrome pointer.
    std::vector<uint32_t> argb(32 * 32, 0xFFCC0000);
    for (int y = 0; y < 32; ++y) argb[static_cast<size_t>(y * 32)] = 0;
    icon = gpi::IconFromImage(32, 32, argb, {0, 0});
    pointer = gpi::SystemPointerIcon(gpi::SystemPointer::Arrow);
    layers.push_back({&icon->mask, &icon->color, 32, 32, -10, -12});
    layers.push_back({&pointer->mask, pointer->HasColor() ? &pointer->color : nullptr,
                      static_cast<int16_t>(pointer->Width()), static_cast<int16_t>(pointer->Height()),
                      static_cast<int16_t>(-pointer->hotspot.x), static_cast<int16_t>(-pointer->hotspot.y)});
  }
  std::vector<uint32_t> Pels() const { return {screen.Pixels().begin(), screen.Pixels().end()}; }
  void Draw(int32_t x, int32_t y, PictureMode mode) { pallaster::DrawDragPicture(ps, layers, x, y, mode); }
};

struct MoveCase {
  const char* what;
  gpi::Point from, to;
};

TEST(DragPicture, AMoveLeavesWhatAFreshDrawingDoesAndRemovingRestoresTheScreen) {
  const MoveCase cases[] = {{"overlapping boxes", {60, 60}, {70, 65}}, {"apart", {40, 40}, {180, 150}}};
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    Picture p;
    const std::vector<uint32_t> original = p.Pels();
    p.Draw(c.to.x, c.to.y, PictureMode::Fresh);
    const std::vector<uint32_t> fresh = p.Pels();
    EXPECT_NE(fresh, original);
    // The icon's opaque pels show its colour, the transparent column the screen.
    const gpi::Point corner{c.to.x - 10, c.to.y - 12};
    EXPECT_EQ(p.screen.At({corner.x + 5, corner.y + 20}), 0xCC0000u);  // left of the pointer
    EXPECT_EQ(p.screen.At(corner), original[static_cast<size_t>((199 - corner.y) * 240 + corner.x)] & 0xFFFFFF);
    p.Draw(c.to.x, c.to.y, PictureMode::Remove);
    EXPECT_EQ(p.Pels(), original);

    p.Draw(c.from.x, c.from.y, PictureMode::Fresh);
    p.Draw(c.to.x, c.to.y, PictureMode::Move);
    EXPECT_EQ(p.Pels(), fresh);
    p.Draw(0, 0, PictureMode::Remove);
    EXPECT_EQ(p.Pels(), original);
  }
}

}  // namespace
