// What the parts of the list views share and nobody else needs.
#pragma once

#include <algorithm>

#include "gpi/gpi.h"
#include "model/itemtable.h"
#include "vantry/vantry.h"

namespace pallaster::list {

inline gpi::Rect ClientRect(vantry::Hwnd window) {
  gpi::Rect r;
  vantry::QueryWindowRect(window, r);
  return r;
}

// A row is never thinner than one pel, so divisions by it are safe.
inline int32_t RowHeightOf(const ItemTable& t) { return std::max<int32_t>(1, t.rowHeight); }
// Rows shown: the whole ones and the partial one.
inline int ShownRows(const ItemTable& t) { return t.rowsVisible + t.partialRow; }
inline bool ValidIndex(const ItemTable& t, int i) { return i >= 0 && i < t.count; }
// The selected item, -1 when none (or when the field lies outside the table).
inline int SelectedOf(const ItemTable& t) { return ValidIndex(t, t.selected) ? t.selected : -1; }

// A presentation space of the window in RGB mode, released when it goes.
class WindowSpace {
 public:
  explicit WindowSpace(vantry::Hwnd window) : ps_(vantry::GetPS(window)) { ps_.colorMode = gpi::ColorMode::Rgb; }
  ~WindowSpace() { vantry::ReleasePS(ps_); }
  WindowSpace(const WindowSpace&) = delete;
  WindowSpace& operator=(const WindowSpace&) = delete;
  gpi::Ps& operator*() { return ps_; }

 private:
  gpi::Ps ps_;
};

// Fills the rectangle with the window background colour.
void FillBackground(gpi::Ps& ps, const gpi::Rect& r);

}  // namespace pallaster::list
