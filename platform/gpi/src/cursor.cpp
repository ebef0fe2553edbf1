#include "gpi/cursor.h"

namespace gpi {

TextCursor::TextCursor(const Ps& ps, const Rect& where, CursorStyle style, const Rect& clip)
    : ps_(ps), where_(where), style_(style) {
  IntersectClip(ps_, clip);
}

TextCursor::~TextCursor() {
  if (drawn_) Toggle();
}

void TextCursor::Show() {
  if (hideLevel_ == 0) return;
  if (--hideLevel_ == 0 && !drawn_) Toggle();
}

void TextCursor::Hide() {
  if (hideLevel_++ == 0 && drawn_) Toggle();
}

void TextCursor::Blink() {
  if (hideLevel_ == 0) Toggle();
}

void TextCursor::Toggle() {
  drawn_ = !drawn_;
  if (!ps_.surface) return;
  if (style_ == CursorStyle::Solid) {
    InvertRect(ps_, where_);
    return;
  }
  // The frame's pels, every other one in a pattern fixed to the surface so that it looks the same
  // wherever the cursor stands.
  Region frame(where_.Offset(ps_.origin.x, ps_.origin.y));
  const Rect inner{where_.xLeft + 1, where_.yBottom + 1, where_.xRight - 1, where_.yTop - 1};
  if (!inner.Empty()) frame.Subtract(inner.Offset(ps_.origin.x, ps_.origin.y));
  frame.Intersect(ps_.clip);
  frame.Intersect(ps_.surface->Bounds());
  for (const Rect& part : frame.Rects()) {
    for (int32_t y = part.yBottom; y < part.yTop; ++y) {
      uint32_t* row = ps_.surface->Row(y);
      for (int32_t x = part.xLeft; x < part.xRight; ++x)
        if (((x + y) & 1) == 0) row[x] ^= 0xFFFFFFu;
    }
  }
}

}  // namespace gpi
