/*
 * Turns an icon into two one-bit grids, one choosing black or white and one choosing which pels
 * show, paints each into a pixmap and has the X server build a cursor from the pair. The grids
 * hold unscaled pels with the top row first; scaling is applied when they are painted and to the
 * hotspot. The pixmaps and graphics context are temporary, while the returned cursor is the
 * caller's to free.
 */
#include "x11_cursor.h"

#include <algorithm>
#include <vector>

namespace host::x11 {

namespace {

// Fills the rectangles of the pels that are set into a 1-bit pixmap.
void PaintBits(xcb_connection_t* c, xcb_pixmap_t pm, xcb_gcontext_t gc, int w, int h, int scale,
               const std::vector<bool>& bits) {
  // A new pixmap's contents are undefined, so all of it is cleared before the set pels are drawn.
  uint32_t zero = 0, one = 1;
  xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &zero);
  xcb_rectangle_t all{0, 0, static_cast<uint16_t>(w * scale), static_cast<uint16_t>(h * scale)};
  xcb_poly_fill_rectangle(c, pm, gc, 1, &all);
  xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &one);
  std::vector<xcb_rectangle_t> rects;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (bits[static_cast<size_t>(y * w + x)])
        rects.push_back({static_cast<int16_t>(x * scale), static_cast<int16_t>(y * scale), static_cast<uint16_t>(scale),
                         static_cast<uint16_t>(scale)});
  if (!rects.empty()) xcb_poly_fill_rectangle(c, pm, gc, static_cast<uint32_t>(rects.size()), rects.data());
}

}  // namespace

xcb_cursor_t MakeCursor(xcb_connection_t* c, xcb_window_t root, const gpi::Icon* icon, int scale) {
  // With sides of at most 64 pels, the largest pixmap is 64 * 8 = 512 wide, well within X's 16-bit
  // fields.
  scale = std::clamp(scale, 1, 8);
  const int w = icon ? std::clamp(icon->Width(), 1, 64) : 1;
  const int h = icon ? std::clamp(icon->Height(), 1, 64) : 1;
  // Both grids start false; for a null icon they stay so, and the empty mask hides the single pel.
  std::vector<bool> source(static_cast<size_t>(w * h)), mask(static_cast<size_t>(w * h));
  if (icon) {
    const gpi::Bitmap& color = icon->color;
    for (int y = 0; y < h; ++y) {
      // Icon rows count up from the bottom; X rows down from the top.
      const int vy = h - 1 - y;
      // The AND rows lie above the XOR rows in one bitmap: for a 32-row icon, y = 0 reads AND row
      // 63 and XOR row 31.
      const uint32_t* andRow = icon->mask.Row(vy + icon->Height());
      const uint32_t* xorRow = icon->mask.Row(vy);
      const uint32_t* colorRow = vy < color.Height() ? color.Row(vy) : nullptr;
      for (int x = 0; x < w; ++x) {
        bool andBit = andRow[x] != 0;
        bool xorBit = xorRow[x] != 0;
        gpi::Color pel = !icon->HasColor() ? (xorBit ? 0xFFFFFF : 0) : colorRow && x < color.Width() ? colorRow[x] : 0;
        bool shown = !andBit || xorBit;  // an inverting pel is shown, as black
        // Weights of 3, 6 and 1 tenths: pure red gives 76 and turns black, pure green gives 153
        // and turns white.
        int luminance = ((pel >> 16 & 0xFF) * 3 + (pel >> 8 & 0xFF) * 6 + (pel & 0xFF)) / 10;
        size_t i = static_cast<size_t>(y * w + x);
        mask[i] = shown;
        source[i] = shown && !andBit && luminance < 128;  // 1 draws the foreground colour (black)
        // The line above leaves inverting pels white because their AND bit is set.
        if (andBit && xorBit) source[i] = true;
      }
    }
  }
  xcb_pixmap_t src = xcb_generate_id(c), msk = xcb_generate_id(c);
  uint16_t pw = static_cast<uint16_t>(w * scale), ph = static_cast<uint16_t>(h * scale);
  xcb_create_pixmap(c, 1, src, root, pw, ph);
  xcb_create_pixmap(c, 1, msk, root, pw, ph);
  xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, src, 0, nullptr);
  PaintBits(c, src, gc, w, h, scale, source);
  PaintBits(c, msk, gc, w, h, scale, mask);
  xcb_free_gc(c, gc);
  xcb_cursor_t cursor = xcb_generate_id(c);
  int hx = icon ? std::clamp(icon->hotspot.x, 0, w - 1) : 0;
  // The hotspot also counts from the bottom: in 32 rows, y = 31 becomes 0, the top row.
  int hy = icon ? std::clamp(h - 1 - icon->hotspot.y, 0, h - 1) : 0;
  xcb_create_cursor(c, cursor, src, msk, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, static_cast<uint16_t>(hx * scale),
                    static_cast<uint16_t>(hy * scale));
  // X lets the pixmaps go as soon as the cursor has been created from them.
  xcb_free_pixmap(c, src);
  xcb_free_pixmap(c, msk);
  return cursor;
}

}  // namespace host::x11
