// Overlapping icons: the one earlier in the order chain is drawn above and found first, and
// selecting the lower one brings it to the front; scrolling moves the pixels and paints the rest.
#include "icon_fixture.h"
#include "views/icon/icon_internal.h"

namespace {

using pallaster_test::IconTest;

class Overlaps : public IconTest {
 protected:
  void SetUp() override {
    IconTest::SetUp();
    StartIcons({{"A", {"Alpha", "Bravo", "Charlie"}}});
    a_ = Client("A");
    PlaceClient(Frame("A"), 20, 300, 3 * M().cellWidth + 5, 3 * M().cellHeight);
    Command(a_, 405);
  }
  gpi::Color Pixel(gpi::Point window) { return vantry::ScreenSurface().At(OnScreen(a_, window)); }
  vantry::Hwnd a_ = 0;
};

TEST_F(Overlaps, TheEarlierInTheChainIsDrawnAboveAndHitFirst) {
  const gpi::Color highlight = vantry::QuerySysColor(vantry::SysColor::HighlightBackground);
  const gpi::Color window = vantry::QuerySysColor(vantry::SysColor::Window);
  pallaster::SelectIcon(a_, Table(a_), Index(a_, "Alpha"), false);
  // Bravo goes onto Alpha, a few pels to the right: both titles share their bottom row.
  const gpi::Rect alpha = Item(a_, "Alpha").iconRect;
  pallaster::MoveIcon(a_, *Table(a_), Index(a_, "Bravo"), {alpha.xLeft + 4, alpha.yBottom});
  Idle();
  EXPECT_EQ(Item(a_, "Alpha").overlaps, 1);
  EXPECT_EQ(Item(a_, "Bravo").overlaps, 1);
  EXPECT_EQ(Item(a_, "Charlie").overlaps, 0);
  const gpi::Rect bravoTitle = pallaster::TitleRect(Item(a_, "Bravo"));
  const gpi::Point shared{bravoTitle.xLeft, bravoTitle.yBottom};
  ASSERT_TRUE(pallaster::TitleRect(Item(a_, "Alpha")).Contains(shared));

  // Alpha, selected and at the front, covers Bravo's title there.
  EXPECT_EQ(pallaster::HitTestIcon(*Table(a_), shared), Index(a_, "Alpha"));
  EXPECT_EQ(Pixel(shared), highlight);
  vantry::InvalidateRect(a_, nullptr, false);
  Idle();
  EXPECT_EQ(Pixel(shared), highlight);

  // Bravo in front of the chain (not selected) is drawn above Alpha after a repaint.
  pallaster::ItemTable* t = Table(a_);
  pallaster::icon::Unlink(*t, Index(a_, "Bravo"));
  pallaster::icon::LinkAfter(*t, Index(a_, "Bravo"), -1);
  vantry::InvalidateRect(a_, nullptr, false);
  Idle();
  EXPECT_EQ(pallaster::HitTestIcon(*Table(a_), shared), Index(a_, "Bravo"));
  EXPECT_EQ(Pixel(shared), window);

  // A click where only Bravo is selects it; it is drawn above Alpha at once.
  const gpi::Point onlyBravo{bravoTitle.xRight - 1, bravoTitle.yBottom};
  ASSERT_FALSE(pallaster::TitleRect(Item(a_, "Alpha")).Contains(onlyBravo));
  vantry::InjectMouse(OnScreen(a_, onlyBravo), vantry::MouseAction::Move);
  Mouse(OnScreen(a_, onlyBravo), vantry::MouseAction::Down, 1);
  Mouse(OnScreen(a_, onlyBravo), vantry::MouseAction::Up, 1);
  EXPECT_EQ(Selected(a_), "Bravo");
  EXPECT_EQ(Pixel(shared), highlight);
  EXPECT_EQ(Chain(a_).front(), "Bravo");
}

TEST_F(Overlaps, ScrollingMovesThePixelsAndPaintsOnlyTheUncoveredStrip) {
  PlaceClient(Frame("A"), 20, 300, 3 * M().cellWidth + 5, M().cellHeight / 2 + 10);
  Command(a_, 405);
  Idle();
  const int32_t h = pallaster::icon::ClientRect(a_).Height();
  const pallaster::ItemTable* t = Table(a_);
  ASSERT_GT(t->iconTop - t->iconBottom, h);
  const gpi::Rect before = pallaster::TitleRect(Item(a_, "Alpha"));
  pallaster::ScrollVertically(a_, *Table(a_), vantry::SB_LINEDOWN, 0);
  Idle();
  const int32_t dy = Table(a_)->iconScrollY;
  ASSERT_GT(dy, 0);
  EXPECT_EQ(pallaster::TitleRect(Item(a_, "Alpha")), before.Offset(0, dy));
  EXPECT_EQ(Table(a_)->iconTop, pallaster::icon::ClientRect(a_).yTop + dy);
  // What the window shows now is what a full repaint shows.
  std::vector<gpi::Color> scrolled, repainted;
  const gpi::Rect c = pallaster::icon::ClientRect(a_);
  for (int32_t y = 0; y < c.yTop; ++y)
    for (int32_t x = 0; x < c.xRight; ++x) scrolled.push_back(Pixel({x, y}));
  vantry::InvalidateRect(a_, nullptr, false);
  Idle();
  for (int32_t y = 0; y < c.yTop; ++y)
    for (int32_t x = 0; x < c.xRight; ++x) repainted.push_back(Pixel({x, y}));
  EXPECT_EQ(scrolled, repainted);
}

}  // namespace
