// Row geometry: which row a point names (the plain test for clicks, the precise one for drops)
// and where a drop between rows would insert.
#include "list_fixture.h"

namespace {

using pallaster::HitTestRow;
using pallaster::InsertionIndex;
using pallaster::RowRect;
using pallaster_test::ListTest;

class Geometry : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    std::vector<std::string> nine;
    for (int i = 0; i < 9; ++i) nine.push_back("Program " + std::to_string(i));
    StartWith({{"Names", nine, pallaster::kViewName}, {"Texts", nine, pallaster::kViewText}, {"Empty", {}}});
    names_ = Client("Names");
    texts_ = Client("Texts");
    rowh_ = RowHeight();
    h_ = Rows(5, rowh_);
    PlaceClient(Frame("Names"), 20, 300, 300, h_);
    PlaceClient(Frame("Texts"), 400, 300, 300, Rows(5, Starter().lineHeight));
  }
  vantry::Hwnd names_ = 0, texts_ = 0;
  int32_t rowh_ = 0, h_ = 0;
};

TEST_F(Geometry, TheRowsFillTheWindowFromTheTopWithAPartialRowBelow) {
  const pallaster::ItemTable* t = Table(names_);
  EXPECT_EQ(t->rowHeight, rowh_);
  EXPECT_EQ(t->rowsVisible, 5);
  EXPECT_EQ(t->partialRow, 1);
  const int32_t T = Starter().charWidth / 2 + Starter().iconWidth + Starter().charWidth + Starter().borderWidth;
  const int32_t line = Starter().lineHeight;
  struct Row {
    int i;
    bool textOnly;
    bool visible;
    gpi::Rect rect;
  } rows[] = {
      {0, false, true, {0, h_ - rowh_, 300, h_}},
      {0, true, true, {T, h_ - rowh_ + (rowh_ - line) / 2, 300, h_ - rowh_ + (rowh_ - line) / 2 + line}},
      {4, false, true, {0, h_ - 5 * rowh_, 300, h_ - 4 * rowh_}},
      {5, false, true, {0, h_ - 6 * rowh_, 300, h_ - 5 * rowh_}},  // the partial row
      {6, false, false, {}},
      {-1, false, false, {}},
  };
  for (const Row& r : rows) {
    const pallaster::RowBox b = RowRect(names_, *Table(names_), r.i, r.textOnly);
    EXPECT_EQ(b.visible, r.visible) << r.i;
    if (r.visible) {
      EXPECT_EQ(b.rect, r.rect) << r.i << " " << r.textOnly;
    }
  }
  // In the Text view the title is the whole row.
  EXPECT_EQ(RowRect(texts_, *Table(texts_), 1, true).rect, RowRect(texts_, *Table(texts_), 1, false).rect);
  // Scrolled to the end, the row after the last item is the partial row, there to be erased.
  pallaster::ScrollToRow(names_, *Table(names_), 4, true);
  EXPECT_TRUE(RowRect(names_, *Table(names_), 9, false).visible);
  EXPECT_FALSE(RowRect(names_, *Table(names_), 10, false).visible);
  // An empty window shows no rows at all.
  const vantry::Hwnd empty = Client("Empty");
  for (int i : {-1, 0, 1}) EXPECT_FALSE(RowRect(empty, *Table(empty), i, false).visible) << i;
}

TEST_F(Geometry, HitTestsNameTheRowUnderThePoint) {
  const int32_t line = Starter().lineHeight;
  const int32_t T = RowRect(names_, *Table(names_), 0, true).rect.xLeft;
  const int32_t stripBottom = h_ - rowh_ + (rowh_ - line) / 2;
  const int32_t middle = (2 * stripBottom + line) / 2;
  const int32_t band = Starter().iconHeight / 3;
  struct Case {
    gpi::Point p;
    bool precise;
    int want;
    const char* what;
  } cases[] = {
      {{100, h_ - 1}, false, 0, "top pel of the first row"},
      {{100, h_ - rowh_}, false, 0, "bottom pel of the first row"},
      {{100, h_ - rowh_ - 1}, false, 1, "top pel of the second row"},
      {{100, h_}, false, 0, "above the window counts as the first row"},
      {{100, 2}, false, 5, "the partial row"},
      {{100, -40}, false, 6, "below the window: the row there would be"},
      {{100, -10 * rowh_}, false, -1, "beyond the last item"},
      {{T + 5, middle}, true, 0, "on the title strip"},
      {{T + 5, h_ - rowh_}, true, -1, "under the title strip"},
      {{100, h_}, true, -1, "above the window"},
      {{100, -40}, true, -1, "a row that is not shown"},
      {{10, middle}, true, 0, "icon column, middle"},
      {{10, middle + band}, true, 0, "icon column, upper bound"},
      {{10, middle - band}, true, 0, "icon column, lower bound"},
      {{10, middle + band + 1}, true, -1, "icon column near the upper edge"},
      {{10, middle - band - 1}, true, -1, "icon column near the lower edge"},
      {{10, h_ - 1}, false, 0, "icon column near the upper edge, plain test"},
      {{T, h_ - rowh_}, true, 0, "exactly on the title's left edge"},
      {{300, middle}, true, -1, "right of the title strip"},
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestRow(names_, *Table(names_), c.p, c.precise), c.want) << c.what;

  pallaster::ScrollToRow(names_, *Table(names_), 3, true);
  EXPECT_EQ(HitTestRow(names_, *Table(names_), {100, h_ - 1}, false), 3);
  EXPECT_EQ(HitTestRow(names_, *Table(names_), {100, h_ + 1}, false), 2);  // just above: the row before the top one
  // The Text view's title is the whole row, so the precise test takes all of it.
  const int32_t th = Rows(5, line);
  EXPECT_EQ(HitTestRow(texts_, *Table(texts_), {1, th - line}, true), 0);
  EXPECT_EQ(HitTestRow(texts_, *Table(texts_), {1, th - line - 1}, true), 1);
}

TEST_F(Geometry, InsertionIndexSplitsEachRowInHalves) {
  const int32_t b0 = h_ - rowh_;  // bottom of the first row
  struct Case {
    gpi::Point p;
    int want;
    const char* what;
  } cases[] = {
      {{-1, h_ - 1}, -1, "left of the window"},
      {{301, h_ - 1}, -1, "right of the window"},
      {{300, h_ - 1}, 0, "on the right edge"},
      {{100, h_ - 1}, 0, "upper half of the first row: before it"},
      {{100, b0 + rowh_ / 2}, 0, "the middle counts as the upper half"},
      {{100, b0 + rowh_ / 2 - 1}, 1, "lower half: after it"},
      {{100, b0}, 1, "bottom pel"},
      {{100, b0 - 1}, 1, "upper half of the second row"},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertionIndex(names_, *Table(names_), c.p), c.want) << c.what;
  // At the end of the list the index stops at the count: after the last item.
  pallaster::ScrollToRow(names_, *Table(names_), 4, true);
  EXPECT_EQ(InsertionIndex(names_, *Table(names_), {100, h_ - 5 * rowh_ + 1}), 9);
  EXPECT_EQ(InsertionIndex(names_, *Table(names_), {100, 2}), 9);
}

}  // namespace
