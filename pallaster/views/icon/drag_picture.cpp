// The drag picture: the dragged icon and the move or copy pointer, drawn straight on the screen
// over a saved background. When the old and new places overlap, the step is composed off screen and
// written in one transfer, so the picture moves without flicker.
#include "common/context.h"
#include "views/icon/icon_internal.h"
#include "views/icon/icon_view.h"

namespace pallaster {

namespace {

DragPicture& State() {
  StarterContext& sc = Starter();
  DragPicture& s = sc.dragPicture;
  if (!s.background) {
    const int32_t iw = sc.iconWidth > 0 ? sc.iconWidth : gpi::kIconSize.cx;
    const int32_t ih = sc.iconHeight > 0 ? sc.iconHeight : gpi::kIconSize.cy;
    s.background = gpi::CreateBitmap({3 * iw, 3 * ih});
    s.composition = gpi::CreateBitmap({4 * iw, 4 * ih});
    s.memory = gpi::CreateMemoryPs();
  }
  return s;
}

void Blit(gpi::Ps& dst, const gpi::Rect& r, const gpi::Surface& src, gpi::Point from, gpi::Rop rop) {
  gpi::BitBlt(dst, r, src, from, rop);
}

// One layer into the composition at (lx, ly): transparency mask, then image or colours.
void DrawLayer(gpi::Ps& comp, const DragLayer& l, int32_t lx, int32_t ly) {
  if (!l.mask) return;
  const gpi::Rect r{lx, ly, lx + l.width, ly + l.height};
  if (!l.color) {
    Blit(comp, r, *l.mask, {0, l.height}, gpi::Rop::And);
    Blit(comp, r, *l.mask, {0, 0}, gpi::Rop::Xor);
  } else {
    // The mask is set where the screen shows through, so it is ANDed in; destination-and-not-
    // source would keep the screen exactly where the icon is opaque.
    Blit(comp, r, *l.mask, {0, l.height}, gpi::Rop::And);
    Blit(comp, r, *l.color, {0, 0}, gpi::Rop::Or);
  }
}

}  // namespace

gpi::Rect LastPictureBox() { return State().last; }

void DrawDragPicture(gpi::Ps& screen, std::span<const DragLayer> layers, int32_t x, int32_t y, PictureMode mode) {
  DragPicture& s = State();
  gpi::Ps& mem = s.memory;
  const gpi::Rect last = s.last;
  auto restoreLast = [&] {
    if (last.Empty()) return;
    gpi::BitBlt(screen, {last.xLeft, last.yBottom, last.xLeft + last.Width(), last.yBottom + last.Height()},
                *s.background, {0, 0}, gpi::Rop::Copy);
  };
  if (mode == PictureMode::Remove) {
    restoreLast();
    s.last = {};
    return;
  }
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const DragLayer& l : layers) {
    minX = std::min<int32_t>(minX, l.x);
    maxX = std::max<int32_t>(maxX, l.x + l.width);
    minY = std::min<int32_t>(minY, l.y);
    maxY = std::max<int32_t>(maxY, l.y + l.height);
  }
  const gpi::Rect box{x + minX, y + minY, x + maxX, y + maxY};
  const int32_t w = box.Width(), h = box.Height();
  auto saveBackground = [&] {
    gpi::SelectBitmap(mem, s.background.get());
    gpi::BitBlt(mem, {0, 0, w, h}, *screen.surface, {box.xLeft + screen.origin.x, box.yBottom + screen.origin.y},
                gpi::Rop::Copy);
  };
  auto freshDraw = [&] {
    gpi::SelectBitmap(mem, s.composition.get());
    gpi::BitBlt(mem, {0, 0, w, h}, *screen.surface, {box.xLeft + screen.origin.x, box.yBottom + screen.origin.y},
                gpi::Rop::Copy);
    for (const DragLayer& l : layers) DrawLayer(mem, l, l.x - minX, l.y - minY);
    gpi::BitBlt(screen, box, *s.composition, {0, 0}, gpi::Rop::Copy);
  };
  if (mode == PictureMode::Fresh || last.Empty()) {
    saveBackground();
    freshDraw();
  } else if (Meet(last, box)) {
    const gpi::Rect u = gpi::Union(last, box);
    gpi::SelectBitmap(mem, s.composition.get());
    // The screen as it is, with the old background put back where the picture was ...
    gpi::BitBlt(mem, {0, 0, u.Width(), u.Height()}, *screen.surface,
                {u.xLeft + screen.origin.x, u.yBottom + screen.origin.y}, gpi::Rop::Copy);
    gpi::BitBlt(mem, last.Offset(-u.xLeft, -u.yBottom), *s.background, {0, 0}, gpi::Rop::Copy);
    // ... gives the new background ...
    gpi::Ps bg = gpi::CreateMemoryPs();
    gpi::SelectBitmap(bg, s.background.get());
    gpi::BitBlt(bg, {0, 0, w, h}, *s.composition, {box.xLeft - u.xLeft, box.yBottom - u.yBottom}, gpi::Rop::Copy);
    // ... and the picture drawn over it goes to the screen in one transfer.
    for (const DragLayer& l : layers) DrawLayer(mem, l, x - u.xLeft + l.x, y - u.yBottom + l.y);
    gpi::BitBlt(screen, u, *s.composition, {0, 0}, gpi::Rop::Copy);
  } else {
    restoreLast();
    saveBackground();
    freshDraw();
  }
  gpi::SelectBitmap(mem, nullptr);
  s.last = box;
}

}  // namespace pallaster
