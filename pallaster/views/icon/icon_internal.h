// What the parts of the Icon view share and nobody else needs.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gpi/gpi.h"
#include "model/itemtable.h"
#include "vantry/vantry.h"
#include "views/icon/icon_view.h"

namespace pallaster::icon {

inline gpi::Rect ClientRect(vantry::Hwnd window) {
  gpi::Rect r;
  vantry::QueryWindowRect(window, r);
  return r;
}

// For the 16-bit fields of records: values past them stay at the edge instead of wrapping around.
inline int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

inline bool Fits16(int32_t v) { return v >= -32768 && v <= 32767; }

inline bool ValidIndex(const ItemTable& t, int i) { return i >= 0 && i < t.count; }

// A presentation space of the window with the label font and RGB colours, released when it goes.
class IconSpace {
 public:
  explicit IconSpace(vantry::Hwnd window) : ps_(vantry::GetPS(window)) {
    SelectLabelFont(ps_);
    ps_.colorMode = gpi::ColorMode::Rgb;
  }
  ~IconSpace() { vantry::ReleasePS(ps_); }
  IconSpace(const IconSpace&) = delete;
  IconSpace& operator=(const IconSpace&) = delete;
  gpi::Ps& operator*() { return ps_; }

 private:
  gpi::Ps ps_;
};

// Walks the order chain, at most count steps, so that a broken chain cannot loop.
template <typename Body>
void ForEachInChain(const ItemTable& t, Body body) {
  int steps = 0;
  for (int i = t.orderHead; ValidIndex(t, i) && steps < t.count; i = t.Entry(i).next, ++steps) body(i);
}

// The largest icon or title right edge and the lowest title bottom over all entries.
struct Extents {
  int32_t right = -32767;
  int32_t bottom = 32767;
};
Extents MeasureExtents(const ItemTable& t);

// Unlinks item i from the order chain; answers its predecessor (-1 when it was the head).
int Unlink(ItemTable& t, int i);
// Links item i after pred (-1: at the head).
void LinkAfter(ItemTable& t, int i, int pred);

bool IsUnplaced(const ItemEntry& e);

// The application name of the window's records: the caption for the group list window, else its
// group's title.
std::string AppNameOf(vantry::Hwnd frame);

}  // namespace pallaster::icon
