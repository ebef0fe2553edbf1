// What the parts of the Icon view share and nobody else needs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/floor_div.h"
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

// Positions below a grid's top may be negative: rows and cells are counted with these.
using base::CeilDiv;
using base::FloorDiv;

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

// The same for the chain positions first to end - 1 only.
template <typename Body>
void ForEachInChain(const ItemTable& t, int first, int end, Body body) {
  int steps = 0;
  for (int i = t.orderHead; ValidIndex(t, i) && steps < t.count && steps < end; i = t.Entry(i).next, ++steps)
    if (steps >= first) body(i);
}

// ---- The rows of a grid arrangement (grid_rows.cpp).

// What the items of an arrangement reach above and below their row's icon bottom, gathered while
// the arrangement lays them out, then kept in the table with the grid's measures.
class GridRows {
 public:
  void Add(const ItemEntry& e, gpi::Size most);
  void Keep(ItemTable& t, int32_t columns, int32_t top, int32_t cellHeight) const;

 private:
  int32_t above_ = 0, below_ = 0;
};
// Whatever moves an item by itself, changes the chain or places items elsewhere forgets the rows.
void ForgetGridRows(ItemTable& t);
// All items moved up by dy together.
void ShiftGridRows(ItemTable& t, int32_t dy);
// The chain positions first to end - 1 outside which no item meets area: all of them unless the
// rows still hold.
struct ChainSpan {
  int first = 0;
  int end = 0;
};
ChainSpan ChainSpanMeeting(const ItemTable& t, const gpi::Rect& area);

// The largest icon or title right edge and the lowest title bottom over all entries.
struct Extents {
  int32_t right = -32767;
  int32_t bottom = 32767;
};
Extents MeasureExtents(const ItemTable& t);

// The extents over the entries added, measuring only the titles that may decide them.
class ExtentsScan {
 public:
  // Room for `entries` titles left for later at once.
  explicit ExtentsScan(size_t entries = 0);
  void Add(const ItemEntry& e);
  Extents Result();

 private:
  Extents x_;
  gpi::Size least_, most_;  // the title sizes of the label font, looked up once for all entries
  std::vector<const ItemEntry*> later_;
};

// ---- Title rectangles (title_rect.cpp), for the layout's own use.

// A title's size in the space's font: at most two lines of the label width, within a border.
gpi::Size TitleSize(const gpi::Ps& ps, const char* title);
// A box the title rectangle lies in whatever the title measures, without measuring it.
gpi::Rect TitleBounds(const ItemEntry& e);
// The smallest box of the same place (the rectangle itself once measured).
gpi::Rect TitleLeast(const ItemEntry& e);
// Whether the item meets area, asked of TitleBounds: false means it surely does not.
bool MayMeet(const ItemEntry& e, const gpi::Rect& area);
// Whether the icon or TitleBounds meets area, the largest title size (Metrics().titleMost) looked up
// once by the caller: for walks that ask it of every item of a large group.
bool IconOrBoundsMeet(const ItemEntry& e, const gpi::Rect& area, gpi::Size most);
// Measured and empty (left == right): the next layout measures it.
bool TitleEmpty(const ItemEntry& e);
int32_t TitleTop(const ItemEntry& e);
// Puts the title, at its own size, at {anchor + (span - width) / 2, top - height, + width, top}.
void PlaceTitle(ItemEntry& e, int32_t anchor, int32_t span, int32_t top);
// The same, measuring the title in ps's font: now, or when first read (then in the label font,
// which ps holds whenever measuring may wait).
void MeasureTitleAgain(ItemEntry& e, const gpi::Ps& ps, int32_t anchor, int32_t span, int32_t top);
void OffsetTitle(ItemEntry& e, int32_t dx, int32_t dy);

// Unlinks item i from the order chain; answers its predecessor (-1 when it was the head).
int Unlink(ItemTable& t, int i);
// Links item i after pred (-1: at the head).
void LinkAfter(ItemTable& t, int i, int pred);

bool IsUnplaced(const ItemEntry& e);

// The application name of the window's records: the caption for the group list window, else its
// group's title.
std::string AppNameOf(vantry::Hwnd frame);

}  // namespace pallaster::icon
