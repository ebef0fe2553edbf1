// A paint that reaches the rows of the last grid arrangement without asking every item draws what
// a paint asking every item draws: after each step (scrolling, a resize, a selection, moves, an
// arrangement, a refresh, a change of view, icons taller than the grid's), the screen as the steps left it equals a
// repaint of the whole window with the rows forgotten.
#include <chrono>
#include <thread>
#include <vector>

#include "icon_fixture.h"
#include "views/icon/icon_internal.h"

namespace {

using pallaster_test::IconTest;

constexpr int kItems = 300;
constexpr int kTall = 150;  // this item's icon is four rows tall once it is looked up

std::vector<std::string> Titles() {
  std::vector<std::string> out;
  for (int i = 0; i < kItems; ++i)
    out.push_back(i == kTall ? "Tall" : i % 7 == 3 ? "A title long enough to wrap " + std::to_string(i) : "Item " + std::to_string(i));
  return out;
}

uint32_t TallFinder(const pallaster::ItemEntry& e, std::span<uint8_t>) {
  if (std::string_view(e.title) != "Tall") return 0;
  const gpi::Size size{32, 4 * pallaster::Metrics().cellHeight};
  const std::vector<uint32_t> pels(static_cast<size_t>(size.cx * size.cy), 0xFF8040C0u);
  return pallaster::KeepIcon(gpi::IconFromImage(size.cx, size.cy, pels, {0, 0}, size));
}

class GridRowsTest : public IconTest {
 protected:
  std::vector<gpi::Color> Screen() {
    std::vector<gpi::Color> out;
    const gpi::Surface& screen = vantry::ScreenSurface();
    for (int32_t y = 0; y < screen.Height(); ++y) {
      const uint32_t* row = screen.Row(y);
      out.insert(out.end(), row, row + screen.Width());
    }
    return out;
  }
  // The screen the steps left against a whole repaint that asks every item; the rows are kept
  // for the next step.
  void ExpectSameAsAskingEveryItem(const char* step) {
    SCOPED_TRACE(step);
    Idle();
    const std::vector<gpi::Color> painted = Screen();
    pallaster::ItemTable* t = Table(a_);
    const int32_t columns = t->gridColumns;
    pallaster::icon::ForgetGridRows(*t);
    vantry::InvalidateRect(a_, nullptr, false);
    Idle();
    Table(a_)->gridColumns = columns;
    EXPECT_TRUE(painted == Screen());
  }
  // Whether a paint of the window would reach fewer items than all.
  bool RowsNarrowThePaint() {
    const pallaster::ItemTable* t = Table(a_);
    const pallaster::icon::ChainSpan span = pallaster::icon::ChainSpanMeeting(*t, pallaster::icon::ClientRect(a_));
    return span.end - span.first < t->count;
  }
  void Scroll(uint16_t command, int times) {
    for (int i = 0; i < times; ++i) pallaster::ScrollVertically(a_, *Table(a_), command, 0);
  }

  vantry::Hwnd a_ = 0;
};

TEST_F(GridRowsTest, PaintingTheRowsOnlyDrawsWhatAskingEveryItemDraws) {
  iconFinder_ = &TallFinder;
  ASSERT_NO_FATAL_FAILURE(StartIcons({{"A", Titles(), pallaster::kViewIcon}}));
  a_ = Client("A");
  ASSERT_TRUE(a_);
  PlaceClient(Frame("A"), 20, 150, 4 * M().cellWidth + 5, 3 * M().cellHeight + 5);
  ExpectSameAsAskingEveryItem("first layout at a new size");
  EXPECT_TRUE(RowsNarrowThePaint()) << "the grid's rows hold after the first layout";

  Scroll(vantry::SB_PAGEDOWN, 5);
  ExpectSameAsAskingEveryItem("pages down");
  Scroll(vantry::SB_LINEDOWN, 3);
  Scroll(vantry::SB_LINEUP, 1);
  ExpectSameAsAskingEveryItem("lines down and up");
  EXPECT_TRUE(RowsNarrowThePaint()) << "scrolling keeps the rows";
  Command(a_, pallaster::kCmdViewName);
  Command(a_, pallaster::kCmdViewIcon);
  Scroll(vantry::SB_LINEDOWN, 2);
  ExpectSameAsAskingEveryItem("back from the Name view");
  EXPECT_TRUE(RowsNarrowThePaint()) << "entering the view moves every item together";

  // Down to the tall icon and line by line back up past it: its look-up gives it another size.
  const int32_t rowsDown = kTall / Table(a_)->gridColumns;
  pallaster::ScrollIconView(a_, *Table(a_), 0, rowsDown * M().cellHeight);
  ExpectSameAsAskingEveryItem("at the tall icon");
  EXPECT_FALSE(RowsNarrowThePaint()) << "an icon of another size than the grid's forgets the rows";
  Scroll(vantry::SB_LINEUP, 6);
  ExpectSameAsAskingEveryItem("lines up from the tall icon");

  PlaceClient(Frame("A"), 20, 100, 5 * M().cellWidth + 5, 4 * M().cellHeight + 5);
  ExpectSameAsAskingEveryItem("resized");

  Command(a_, pallaster::kCmdArrangeNow);
  ExpectSameAsAskingEveryItem("arranged");
  EXPECT_TRUE(RowsNarrowThePaint()) << "an arrangement lays the rows out again";
  Scroll(vantry::SB_PAGEDOWN, 2);
  pallaster::ItemTable* t = Table(a_);
  pallaster::SelectIcon(a_, t, t->count - 1, true);
  ExpectSameAsAskingEveryItem("the last item selected");
  Scroll(vantry::SB_PAGEUP, 3);
  ExpectSameAsAskingEveryItem("pages up after the selection");

  Command(a_, pallaster::kCmdArrangeNow);
  t = Table(a_);
  const int near = t->count - 9;
  pallaster::MoveIcon(a_, *t, 20, {t->Entry(near).iconRect.xLeft + 9, t->Entry(near).iconRect.yBottom + 3});
  Scroll(vantry::SB_LINEDOWN, 2);
  ExpectSameAsAskingEveryItem("an icon moved among others");

  const uint32_t group = vantry::QueryWindowULong(Frame("A"), vantry::QWL_USER);
  ASSERT_TRUE(Service().AddProgram(Program("New"), group));
  for (int tries = 0; tries < 300 && Table(a_)->count != kItems + 1; ++tries) {
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Table(a_)->count, kItems + 1);
  Scroll(vantry::SB_LINEUP, 2);
  ExpectSameAsAskingEveryItem("a refresh");
  Command(a_, pallaster::kCmdAutoArrange);
  Scroll(vantry::SB_PAGEDOWN, 4);
  ExpectSameAsAskingEveryItem("auto arrange");
}

}  // namespace
