// The keyboard in the Icon view: steps in reading order and along columns, which stop at the ends,
// Home and End, and the first-letter search.
#include "icon_fixture.h"
#include "views/icon/icon_internal.h"

namespace {

using pallaster_test::IconTest;

class Keys : public IconTest {
 protected:
  // Seven items on a grid of three columns:  a b c / d e f / g
  void SetUp() override {
    IconTest::SetUp();
    StartIcons({{"A", {"Alpha", "Bravo", "Apple", "Delta", "Echo", "Foxtrot", "Golf"}}});
    a_ = Client("A");
    PlaceClient(Frame("A"), 20, 150, 3 * M().cellWidth + 5, 4 * M().cellHeight);
    Command(a_, 405);
    vantry::SetFocus(a_);
    Idle();
  }
  vantry::Hwnd a_ = 0;
};

struct StepCase {
  const char* from;
  uint16_t vk;
  const char* to;
};

TEST_F(Keys, StepsFollowReadingOrderAndColumnsAndStopAtTheEnds) {
  const StepCase cases[] = {
      {"Alpha", vantry::VK_RIGHT, "Bravo"},    {"Apple", vantry::VK_RIGHT, "Delta"},  // end of a row
      {"Golf", vantry::VK_RIGHT, "Golf"},      {"Delta", vantry::VK_LEFT, "Apple"},   // start of a row
      {"Alpha", vantry::VK_LEFT, "Alpha"},     {"Alpha", vantry::VK_DOWN, "Delta"},
      {"Golf", vantry::VK_DOWN, "Bravo"},      {"Foxtrot", vantry::VK_DOWN, "Foxtrot"},  // bottom right
      {"Bravo", vantry::VK_UP, "Golf"},        {"Alpha", vantry::VK_UP, "Alpha"},        // top left
      {"Echo", vantry::VK_UP, "Bravo"},        {"Echo", vantry::VK_HOME, "Alpha"},
      {"Alpha", vantry::VK_END, "Golf"},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    pallaster::SelectIcon(a_, Table(a_), Index(a_, c.from), false);
    Key(c.vk);
    EXPECT_EQ(Selected(a_), c.to);
  }
}

TEST_F(Keys, ALetterAlternatesBetweenTheTitlesThatStartWithIt) {
  pallaster::SelectIcon(a_, Table(a_), Index(a_, "Bravo"), false);
  Char('a');
  EXPECT_EQ(Selected(a_), "Apple");
  Char('a');
  EXPECT_EQ(Selected(a_), "Alpha");
  Char('A');
  EXPECT_EQ(Selected(a_), "Apple");
  Char('g');
  EXPECT_EQ(Selected(a_), "Golf");
  Char('g');
  EXPECT_EQ(Selected(a_), "Golf");
  Char('z');
  EXPECT_EQ(Selected(a_), "Golf");
  // Steps never move the icons; selecting only reorders the chain.
  EXPECT_EQ(Chain(a_).front(), "Golf");
}

TEST_F(Keys, EnterOpensTheSelectedItemAndKeepsTheSelection) {
  pallaster::SelectIcon(a_, Table(a_), Index(a_, "Echo"), false);
  Key(vantry::VK_NEWLINE);
  EXPECT_EQ(Selected(a_), "Echo");
}

TEST_F(Keys, PageDownStopsAtTheScrollBarsLastPosition) {
  PlaceClient(Frame("A"), 20, 150, 2 * M().cellWidth, M().cellHeight + 5);
  Command(a_, 405);
  vantry::SetFocus(a_);
  Key(vantry::VK_PAGEDOWN);
  const int32_t page = pallaster::icon::ClientRect(a_).Height();
  EXPECT_EQ(Table(a_)->iconScrollY, page);
  for (int i = 0; i < 20; ++i) Key(vantry::VK_PAGEDOWN);
  const pallaster::ItemTable* t = Table(a_);
  EXPECT_EQ(t->iconScrollY, vantry::QueryScrollRange(t->verticalScrollBar).last);
  EXPECT_GT(t->iconScrollY, 0);
  EXPECT_EQ(vantry::QueryScrollPos(t->verticalScrollBar), t->iconScrollY);
  // Home and End bring the item they select into view, and the bar follows.
  const gpi::Rect c = pallaster::icon::ClientRect(a_);
  auto inView = [&](const std::string& title) {
    const gpi::Rect u = pallaster::ItemArea(Item(a_, title));
    return u.xLeft >= c.xLeft && u.xRight <= c.xRight && u.yBottom >= c.yBottom && u.yTop <= c.yTop;
  };
  pallaster::SelectIcon(a_, Table(a_), Index(a_, "Delta"), false);
  Key(vantry::VK_HOME);
  EXPECT_EQ(Selected(a_), "Alpha");
  EXPECT_TRUE(inView("Alpha"));
  EXPECT_EQ(vantry::QueryScrollPos(t->verticalScrollBar), Table(a_)->iconScrollY);
  Key(vantry::VK_END);
  EXPECT_EQ(Selected(a_), "Golf");
  EXPECT_TRUE(inView("Golf"));
  EXPECT_EQ(vantry::QueryScrollPos(t->verticalScrollBar), Table(a_)->iconScrollY);
}

}  // namespace

namespace {

TEST_F(Keys, MenuKeysPassThroughToTheFrame) {
  // Alt+V opens the View menu, N chooses the Name view: neither is taken as a letter search.
  vantry::InjectKey(vantry::VK_ALT, 0, 0, false);
  vantry::InjectKey(0, 'v', 0, false);
  vantry::InjectKey(0, 'v', 0, true);
  vantry::InjectKey(vantry::VK_ALT, 0, 0, true);
  Idle();
  vantry::InjectKey(0, 'n', 0, false);
  vantry::InjectKey(0, 'n', 0, true);
  Idle();
  EXPECT_EQ(Table(a_)->viewMode, pallaster::kViewName);
}

}  // namespace

namespace {

TEST_F(Keys, ShiftCtrlAltF4AllowsTheQuitAndPostsIt) {
  ASSERT_EQ(Starter().quitAllowed, 0);
  Key(vantry::VK_F4, 0, true);  // Ctrl alone does nothing
  EXPECT_EQ(Starter().quitAllowed, 0);
  for (uint16_t vk : {vantry::VK_SHIFT, vantry::VK_CTRL, vantry::VK_ALT}) vantry::InjectKey(vk, 0, 0, false);
  vantry::InjectKey(vantry::VK_F4, 0, 0, false);
  EXPECT_FALSE(vantry::RunUntilIdle(Starter().anchor));  // the quit message came
  for (uint16_t vk : {vantry::VK_F4, vantry::VK_ALT, vantry::VK_CTRL, vantry::VK_SHIFT})
    vantry::InjectKey(vk, 0, 0, true);
  EXPECT_EQ(Starter().quitAllowed, 1);
}

}  // namespace
