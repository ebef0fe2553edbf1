// The tile grid and the cascade as computed, window by window, for a work area of 1024 x 702 pels
// above a 66-pel icon band and one-pel borders.
#include <gtest/gtest.h>

#include <vector>

#include "desktop/arrange.h"

namespace {

using pallaster::ArrangeEntry;

constexpr gpi::Rect kArea{0, 66, 1024, 768};

struct Place {
  int x, y, cx, cy;
  friend bool operator==(const Place&, const Place&) = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << "(" << p.x << ", " << p.y << ", " << p.cx << " x " << p.cy << ")";
}

std::vector<ArrangeEntry> Windows(size_t n, uint16_t flags = pallaster::kArrangeMoveAndSize) {
  std::vector<ArrangeEntry> list(n);
  for (size_t i = 0; i < n; ++i) {
    list[i].flags = flags;
    list[i].hwnd = static_cast<vantry::Hwnd>(100 + i);
  }
  return list;
}

Place PlaceOf(const ArrangeEntry& e) { return {e.x, e.y, e.cx, e.cy}; }

std::vector<Place> Tiled(size_t n) {
  std::vector<ArrangeEntry> list = Windows(n);
  pallaster::TileWindows(list, kArea, 1, 1);
  std::vector<Place> out;
  for (const ArrangeEntry& e : list) out.push_back(PlaceOf(e));
  return out;
}

TEST(Tile, SmallGridsWindowByWindow) {
  struct Case {
    size_t n;
    std::vector<Place> places;
  } cases[] = {
      // One window: the work area plus one border on each side.
      {1, {{-1, 65, 1026, 704}}},
      // Two columns of full height.
      {2, {{-1, 65, 514, 704}, {512, 65, 513, 704}}},
      // The left column one window of full height, the right one two of half height.
      {3, {{-1, 65, 514, 704}, {512, 417, 513, 352}, {512, 65, 513, 353}}},
      // Two rows of two.
      {4, {{-1, 417, 514, 352}, {512, 417, 513, 352}, {-1, 65, 514, 353}, {512, 65, 513, 353}}},
      // One on the left, two in each of the other columns; the top row first, then the bottom cells.
      {5,
       {{-1, 65, 343, 704}, {341, 417, 342, 352}, {682, 417, 343, 352}, {341, 65, 342, 353}, {682, 65, 343, 353}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tiled(c.n), c.places) << c.n << " windows";
}

TEST(Tile, AGridHoldsTwoHundredWindowsAndTheRestStayPut) {
  std::vector<ArrangeEntry> list = Windows(205);
  list[204].x = 7;  // a window past the grid keeps whatever it had
  pallaster::TileWindows(list, kArea, 1, 1);
  // 15 columns: ten of 13 rows, five of 14; rows of 15 fill the top, the last five windows go
  // into the bottom cells of the five tall columns.
  struct Case {
    size_t index;
    Place place;
  } cases[] = {
      {0, {-1, 714, 70, 55}},     // top left: band 12 of a 13-row column
      {14, {955, 717, 70, 52}},   // top right: band 13 of a 14-row column
      {140, {341, 228, 69, 55}},  // row 9 of column 5: band 3 of 13
      {194, {955, 116, 70, 51}},  // the last of the rows: band 1 of column 14
      {195, {682, 65, 69, 52}},   // bottom cell of column 10
      {199, {955, 65, 70, 52}},   // bottom cell of column 14
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOf(list[c.index]), c.place) << c.index;
  for (size_t i = 0; i < 200; ++i) {
    const Place p = PlaceOf(list[i]);
    EXPECT_TRUE(p.x >= -1 && p.y >= 65 && p.x + p.cx <= 1025 && p.y + p.cy <= 769) << i << " " << p;
  }
  for (size_t i = 200; i < list.size(); ++i) EXPECT_EQ(list[i].flags, 0) << i;
  EXPECT_EQ(list[204].x, 7);
}

TEST(Tile, OnlySizableWindowsAreTiled) {
  std::vector<ArrangeEntry> list = Windows(3);
  list[1].flags = pallaster::kArrangeMoveOnly;
  list[1].x = 40;
  list[1].y = 50;
  list[1].cx = 60;
  list[1].cy = 70;
  pallaster::TileWindows(list, kArea, 1, 1);
  EXPECT_EQ(PlaceOf(list[0]), (Place{-1, 65, 514, 704}));
  EXPECT_EQ(PlaceOf(list[1]), (Place{40, 50, 60, 70}));
  EXPECT_EQ(PlaceOf(list[2]), (Place{512, 65, 513, 704}));
}

// dx = 4 + 20 / 2 - 1 = 13, dy = 20 + 4 - 1 = 23; the grown area is 1026 x 704 from (-1, 65): ten
// steps, windows of 890 x 474, ten to a stack.
constexpr pallaster::CascadeMetrics kMetrics{1, 1, 4, 4, 20, 20};

TEST(Cascade, StacksFromTheTopLeftWithTheFirstWindowLowestInFront) {
  struct Case {
    const char* what;
    std::vector<uint16_t> flags;
    std::vector<Place> places;
  } cases[] = {
      {"sizable",
       {pallaster::kArrangeMoveAndSize, pallaster::kArrangeMoveAndSize, pallaster::kArrangeMoveAndSize},
       {{25, 249, 890, 474}, {12, 272, 890, 474}, {-1, 295, 890, 474}}},
      // A window that only moves keeps its size; its top lines up with its slot.
      {"move only",
       {pallaster::kArrangeMoveAndSize, pallaster::kArrangeMoveOnly, pallaster::kArrangeMoveAndSize},
       {{25, 249, 890, 474}, {12, 646, 300, 100}, {-1, 295, 890, 474}}},
      // A window that keeps its place takes no step.
      {"keep place",
       {pallaster::kArrangeMoveAndSize, pallaster::kArrangeKeepPlace, pallaster::kArrangeMoveAndSize},
       {{12, 272, 890, 474}, {5, 6, 300, 100}, {-1, 295, 890, 474}}},
  };
  for (const Case& c : cases) {
    std::vector<ArrangeEntry> list = Windows(c.flags.size());
    for (size_t i = 0; i < list.size(); ++i) {
      list[i].flags = c.flags[i];
      if (!(c.flags[i] & vantry::SWP_SIZE)) list[i] = {c.flags[i], 100, 300, 6, 5, list[i].hwnd, 0};
    }
    ASSERT_TRUE(pallaster::CascadeWindows(list, kArea, kMetrics)) << c.what;
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(PlaceOf(list[i]), c.places[i]) << c.what << " " << i;
  }
}

TEST(Cascade, MoreWindowsThanOneStackStartAShiftedStack) {
  std::vector<ArrangeEntry> list = Windows(12);
  ASSERT_TRUE(pallaster::CascadeWindows(list, kArea, kMetrics));
  // The first ten make the first stack, the first of them lowest.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(PlaceOf(list[i]), (Place{-1 + (9 - i) * 13, 295 - (9 - i) * 23, 890, 474})) << i;
  // The other two start again at the top, 3 x 13 / 4 = 9 to the right and 3 borders lower.
  EXPECT_EQ(PlaceOf(list[11]), (Place{8, 292, 890, 474}));
  EXPECT_EQ(PlaceOf(list[10]), (Place{21, 269, 890, 474}));
}

TEST(Cascade, FailsWhereNotOneStepFitsAndChangesNothing) {
  struct Case {
    const char* what;
    gpi::Rect area;
  } cases[] = {
      {"too low for a step", {0, 66, 1024, 126}},
      {"too narrow for a window", {0, 66, 100, 768}},
  };
  for (const Case& c : cases) {
    std::vector<ArrangeEntry> list = Windows(2);
    EXPECT_FALSE(pallaster::CascadeWindows(list, c.area, kMetrics)) << c.what;
    for (const ArrangeEntry& e : list) EXPECT_EQ(PlaceOf(e), (Place{0, 0, 0, 0})) << c.what;
  }
}

}  // namespace
