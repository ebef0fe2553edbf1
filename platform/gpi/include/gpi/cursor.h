// The text cursor: a solid block or a halftone frame, shown by inverting the pels under it so that
// drawing it a second time erases it.
#pragma once

#include <cstdint>

#include "gpi/gpi.h"

namespace gpi {

enum class CursorStyle {
  Solid,          // the whole rectangle
  HalftoneFrame,  // a one-pel frame of every other pel
};

class TextCursor {
 public:
  // `where` and `clip` are space coordinates of ps; the cursor keeps a copy of ps (its surface must
  // outlive the cursor). It starts hidden at hide level 1.
  TextCursor(const Ps& ps, const Rect& where, CursorStyle style, const Rect& clip);
  ~TextCursor();  // erases the cursor when it is on the surface
  TextCursor(const TextCursor&) = delete;
  TextCursor& operator=(const TextCursor&) = delete;

  // Show lowers the hide level and draws at level 0; Hide raises it and erases on leaving 0.
  void Show();
  void Hide();
  int32_t HideLevel() const { return hideLevel_; }
  // For a blink timer: toggles the cursor while it is shown.
  void Blink();
  bool OnSurface() const { return drawn_; }
  const Rect& Where() const { return where_; }
  CursorStyle Style() const { return style_; }

 private:
  void Toggle();

  Ps ps_;
  Rect where_;
  CursorStyle style_;
  int32_t hideLevel_ = 1;
  bool drawn_ = false;
};

}  // namespace gpi
