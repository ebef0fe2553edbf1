// Where icons and titles go: the measuring of titles, the grid arrangement in chain order, the free
// cells for new items, auto arrange and the reading-order sort, and when the scroll bars show.
#include "icon_fixture.h"
#include "gpi/font.h"
#include "gpi/text.h"
#include "vantry/scrollbar.h"
#include "views/icon/icon_internal.h"

namespace {

using pallaster_test::IconTest;

class Layout : public IconTest {
 protected:
  void Open(const std::vector<std::string>& programs, int columns, int rows) {
    StartIcons({{"A", programs}});
    a_ = Client("A");
    PlaceClient(Frame("A"), 20, 200, columns * M().cellWidth + 5, rows * M().cellHeight + 5);
    Command(a_, 405);
  }
  // The cell (column, row) an item's icon sits in on the grid.
  std::pair<int, int> Cell(const std::string& title) {
    const pallaster::ItemTable* t = Table(a_);
    const gpi::Rect& r = Item(a_, title).iconRect;
    return {r.xLeft / M().cellWidth, (t->iconTop - r.yBottom) / M().cellHeight};
  }
  bool Attached(vantry::Hwnd bar) { return vantry::QueryWindow(bar, vantry::Relation::Parent) == Frame("A"); }
  vantry::Hwnd a_ = 0;
};

struct TitleCase {
  const char* title;
  int lines;
  bool fullWidth;  // the widest line takes the whole line
};

TEST_F(Layout, TitlesAreMeasuredInAtMostTwoCentredLines) {
  Open({"x"}, 3, 2);
  const pallaster::StarterContext& sc = Starter();
  const int32_t line = M().labelWidth - 2 * sc.borderWidth;
  const TitleCase cases[] = {
      {"Mail", 1, false},
      {"System Monitor Application", 2, false},
      {"Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliet", 2, false},
      {"", 0, false},
      {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 2, true},
  };
  gpi::Ps ps = vantry::GetPS(a_);
  pallaster::SelectLabelFont(ps);
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.title);
    std::string title = c.title;
    pallaster::ItemEntry e;
    e.title = title.data();
    e.iconRect = {-50, 10, -50, 10};  // unplaced, left of the window's edge
    pallaster::SetTitleRect(e, {0, 100, 0, 100});
    pallaster::MeasureItem(e, ps, false);
    EXPECT_EQ(e.iconRect, (gpi::Rect{-50, 10, -50 + sc.iconWidth, 10 + sc.iconHeight}));
    EXPECT_EQ(pallaster::TitleRect(e).yTop, 100);
    EXPECT_EQ(pallaster::TitleRect(e).Height(), c.lines * M().lineHeight + 2 * sc.borderHeight);
    EXPECT_LE(pallaster::TitleRect(e).Width(), M().labelWidth);
    if (c.lines == 0) {
      EXPECT_EQ(pallaster::TitleRect(e).Width(), 2 * sc.borderWidth);
    }
    if (c.lines == 1) {
      EXPECT_EQ(pallaster::TitleRect(e).Width(), gpi::TextWidth(ps, c.title) + 2 * sc.borderWidth);
    }
    if (c.fullWidth) {
      EXPECT_GT(pallaster::TitleRect(e).Width(), line - gpi::QueryFontMetrics(ps).maxCharInc);
    }
    // Centred under the icon, also where that lies left of the window.
    EXPECT_LE(std::abs((pallaster::TitleRect(e).xLeft + pallaster::TitleRect(e).xRight) - (e.iconRect.xLeft + e.iconRect.xRight)), 1);
  }
  vantry::ReleasePS(ps);
}

TEST_F(Layout, TheGridFillsRowsInChainOrderAndANarrowWindowGetsOneColumn) {
  Open({"a", "b", "c", "d", "e"}, 3, 3);
  const std::vector<std::string> chain = Chain(a_);
  for (size_t k = 0; k < chain.size(); ++k)
    EXPECT_EQ(Cell(chain[k]), (std::pair<int, int>(static_cast<int>(k % 3), static_cast<int>(k / 3)))) << chain[k];
  const pallaster::StarterContext& sc = Starter();
  const pallaster::ItemEntry& first = Item(a_, chain[0]);
  EXPECT_EQ(first.iconRect.yBottom, Table(a_)->iconTop + 2 * sc.borderHeight - M().lineHeight - sc.iconHeight);
  EXPECT_EQ(pallaster::TitleRect(first).yTop, first.iconRect.yBottom - sc.borderHeight);

  PlaceClient(Frame("A"), 20, 200, M().cellWidth / 2, 3 * M().cellHeight);
  Command(a_, 405);
  for (size_t k = 0; k < chain.size(); ++k) EXPECT_EQ(Cell(chain[k]), (std::pair<int, int>(0, static_cast<int>(k))));
}

TEST_F(Layout, NewProgramsTakeTheFirstFreeCellsAndKeepTheOthersInPlace) {
  Open({"a", "b", "c"}, 3, 3);
  // The first icon goes down to the third row: its cell is free now.
  const pallaster::ItemTable* t = Table(a_);
  const gpi::Rect moved = Item(a_, "a").iconRect.Offset(0, -2 * M().cellHeight);
  pallaster::MoveIcon(a_, *Table(a_), Index(a_, "a"), {moved.xLeft, moved.yBottom});
  const gpi::Rect b = Item(a_, "b").iconRect;
  ASSERT_TRUE(Service().AddProgram(Program("n1"), vantry::QueryWindowULong(Frame("A"), vantry::QWL_USER)));
  WaitShown(a_, {"a", "b", "c", "n1"});
  ASSERT_TRUE(Service().AddProgram(Program("n2"), vantry::QueryWindowULong(Frame("A"), vantry::QWL_USER)));
  WaitShown(a_, {"a", "b", "c", "n1", "n2"});
  t = Table(a_);
  EXPECT_EQ(Cell("n1"), (std::pair<int, int>(0, 0)));
  EXPECT_EQ(Cell("n2"), (std::pair<int, int>(0, 1)));
  EXPECT_EQ(Cell("a"), (std::pair<int, int>(0, 2)));
  EXPECT_EQ(Item(a_, "b").iconRect, b);
  EXPECT_EQ(t->iconBottom, std::min({pallaster::TitleRect(Item(a_, "a")).yBottom, pallaster::TitleRect(Item(a_, "n2")).yBottom}));
}

TEST_F(Layout, AutoArrangeKeepsTheChainOrderAndASortFollowsWhereIconsWereLeft) {
  Open({"a", "b", "c", "d"}, 2, 3);
  // Selecting brings an item to the front of the chain; the next arrangement gives it the first cell.
  vantry::InjectMouse(IconAt(a_, "c"), vantry::MouseAction::Move);
  Mouse(IconAt(a_, "c"), vantry::MouseAction::Down, 1);
  Mouse(IconAt(a_, "c"), vantry::MouseAction::Up, 1);
  Command(a_, 404);
  ASSERT_TRUE(Table(a_)->flags & pallaster::kTableAutoArrange);
  EXPECT_EQ(Cell("c"), (std::pair<int, int>(0, 0)));
  EXPECT_EQ(Chain(a_), (std::vector<std::string>{"c", "a", "b", "d"}));
  Command(a_, 404);
  ASSERT_FALSE(Table(a_)->flags & pallaster::kTableAutoArrange);

  // c, moved right of d's place in the second row, comes after d in reading order.
  const gpi::Rect d = Item(a_, "d").iconRect;
  pallaster::MoveIcon(a_, *Table(a_), Index(a_, "c"), {d.xLeft + 10, d.yBottom});
  Command(a_, 405);
  EXPECT_EQ(Chain(a_), (std::vector<std::string>{"a", "b", "d", "c"}));
  EXPECT_EQ(Cell("c"), (std::pair<int, int>(1, 1)));
}

TEST_F(Layout, ScrollBarsShowOnlyWhileTheWorkspaceDoesNotFit) {
  Open({"a", "b", "c", "d", "e", "f", "g"}, 3, 3);
  const pallaster::ItemTable* t = Table(a_);
  EXPECT_FALSE(Attached(t->verticalScrollBar));
  EXPECT_FALSE(Attached(t->horizontalScrollBar));

  PlaceClient(Frame("A"), 20, 200, 3 * M().cellWidth + 5, M().cellHeight + 5);
  Command(a_, 405);
  t = Table(a_);
  EXPECT_TRUE(Attached(t->verticalScrollBar));
  EXPECT_FALSE(Attached(t->horizontalScrollBar));
  EXPECT_EQ(vantry::QueryScrollRange(t->verticalScrollBar).last,
            t->iconTop - t->iconBottom - pallaster::icon::ClientRect(a_).Height());

  // Scrolled down, the bar stays even when everything would fit again.
  pallaster::ScrollVertically(a_, *Table(a_), vantry::SB_LINEDOWN, 0);
  EXPECT_EQ(Table(a_)->iconScrollY, M().cellHeight);
  PlaceClient(Frame("A"), 20, 200, 3 * M().cellWidth + 5, 4 * M().cellHeight);
  EXPECT_TRUE(Attached(Table(a_)->verticalScrollBar));

  // An icon left far to the right needs the horizontal bar.
  Command(a_, 405);
  const gpi::Rect g = Item(a_, "g").iconRect;
  pallaster::MoveIcon(a_, *Table(a_), Index(a_, "g"), {g.xLeft + 5 * M().cellWidth, g.yBottom});
  EXPECT_TRUE(Attached(Table(a_)->horizontalScrollBar));
  // Page right goes by the window's width; the range ends where the workspace does.
  pallaster::ScrollHorizontally(a_, *Table(a_), vantry::SB_PAGERIGHT, 0);
  EXPECT_EQ(Table(a_)->iconScrollX, std::min<int32_t>(pallaster::icon::ClientRect(a_).Width(),
                                                      vantry::QueryScrollRange(Table(a_)->horizontalScrollBar).last));
}

// Programs whose title begins with "small" have a 20 x 24 icon of their own.
uint32_t SmallIcons(const pallaster::ItemEntry& e, std::span<uint8_t>) {
  if (!std::string_view(e.title).starts_with("small")) return 0;
  const std::vector<uint32_t> pels(20 * 24, 0xFF336699);
  return pallaster::KeepIcon(gpi::IconFromImage(20, 24, pels, {0, 0}));
}

TEST_F(Layout, AnIconLookedUpAfterTheArrangementTakesTheCellItsOwnSizeGives) {
  iconFinder_ = &SmallIcons;
  Open({"plain", "small one", "small two"}, 3, 2);
  Idle();  // painted: every item in view has been looked up
  const int32_t cw = M().cellWidth;
  const gpi::Rect plain = Item(a_, "plain").iconRect;
  for (const char* title : {"small one", "small two"}) {
    SCOPED_TRACE(title);
    const gpi::Rect r = Item(a_, title).iconRect;
    const int column = Cell(title).first;
    EXPECT_EQ(r, (gpi::Rect{column * cw + (cw - 20) / 2, plain.yBottom, column * cw + (cw - 20) / 2 + 20,
                            plain.yBottom + 24}));
  }
  EXPECT_EQ(plain.Width(), Starter().iconWidth);
}

}  // namespace
