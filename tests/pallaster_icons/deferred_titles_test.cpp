// Titles measured when first read give every reader what measuring them at the layout gives: the
// same group is started twice, once measuring at once and once leaving it for later, and taken
// through the same steps; after each, every item's rectangles, the extents, what a click finds and
// every pel of the screen must be the same.
#include <filesystem>

#include "icon_fixture.h"
#include "views/icon/icon_internal.h"

namespace {

namespace fs = std::filesystem;
using pallaster_test::IconTest;

// Long ones (up to the program list's 60 bytes with the number), ones that wrap to two lines or are cut after two, blank ones (the program list keeps
// no empty title), non-ASCII ones.
const char* const kTitles[] = {
    "Mail",
    " ",
    "System Monitor Application",
    "Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel",
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
    "Größe Ärger Übel Öl",
    "日本語のタイトル",
    "i",
    "A long title that wraps onto a second line and on",
    "Ünïcödé wräps tö twö lïnës äs wëll",
    "x y",
    "Calculator",
};

struct ItemState {
  uint32_t handle;
  gpi::Rect icon;
  gpi::Rect title;
  int32_t overlaps;
  friend bool operator==(const ItemState&, const ItemState&) = default;
};

struct Snapshot {
  std::vector<ItemState> items;
  std::vector<int32_t> chain;
  int32_t right, bottom, top, scrollX, scrollY;
  std::vector<int> hits;  // what a click finds on a grid of points over the window
  std::vector<gpi::Color> screen;
};

class DeferredTitles : public IconTest {
 protected:
  static constexpr int kItems = 240;

  // The item titles: every kind many times, numbered so that the long ones wrap differently.
  static std::vector<std::string> Titles() {
    std::vector<std::string> out;
    constexpr int kinds = static_cast<int>(std::size(kTitles));
    for (int i = 0; i < kItems; ++i) {
      const std::string t = kTitles[i % kinds];
      out.push_back(i < kinds ? t : t == " " ? std::string(static_cast<size_t>(i / kinds + 1), ' ') : t + " " + std::to_string(i));
    }
    return out;
  }

  Snapshot Take() {
    Idle();
    Snapshot s;
    const pallaster::ItemTable* t = Table(a_);
    for (const pallaster::ItemEntry& e : t->Entries()) {
      pallaster::ItemEntry copy = e;  // read from a copy, so that reading measures nothing the steps see
      s.items.push_back({e.handle, e.iconRect, pallaster::TitleRect(copy), e.overlaps});
    }
    pallaster::icon::ForEachInChain(*t, [&](int i) { s.chain.push_back(i); });
    s.right = t->iconRight;
    s.bottom = t->iconBottom;
    s.top = t->iconTop;
    s.scrollX = t->iconScrollX;
    s.scrollY = t->iconScrollY;
    const gpi::Rect c = pallaster::icon::ClientRect(a_);
    for (int32_t y = c.yBottom; y < c.yTop; y += 7)
      for (int32_t x = c.xLeft; x < c.xRight; x += 5) s.hits.push_back(pallaster::HitTestIcon(*t, {x, y}));
    const gpi::Surface& screen = vantry::ScreenSurface();
    for (int32_t y = 0; y < screen.Height(); ++y) {
      const uint32_t* row = screen.Row(y);
      s.screen.insert(s.screen.end(), row, row + screen.Width());
    }
    return s;
  }

  int Later() {
    int n = 0;
    for (const pallaster::ItemEntry& e : Table(a_)->Entries()) n += pallaster::TitleLeftForLater(e);
    return n;
  }

  // Starts on the profile and takes the group through the steps, with a snapshot after each.
  std::vector<Snapshot> Run(bool deferred, std::vector<int>* later) {
    deferTitleMeasuring_ = deferred;
    std::vector<Snapshot> shots;
    EXPECT_TRUE(Start());
    Idle();
    a_ = Client("A");
    if (!a_) return shots;
    shots.push_back(Take());  // the first layout, at the window's own size
    later->push_back(Later());

    PlaceClient(Frame("A"), 20, 150, 4 * M().cellWidth + 5, 3 * M().cellHeight + 5);
    shots.push_back(Take());  // a new size keeps the places
    Command(a_, pallaster::kCmdArrangeNow);
    shots.push_back(Take());
    later->push_back(Later());

    for (int i = 0; i < 5; ++i) pallaster::ScrollVertically(a_, *Table(a_), vantry::SB_PAGEDOWN, 0);
    pallaster::ScrollHorizontally(a_, *Table(a_), vantry::SB_LINEDOWN, 0);
    shots.push_back(Take());

    // Far down, then onto another item, then to the top left; the extents follow each move.
    pallaster::ItemTable* t = Table(a_);
    pallaster::SelectIcon(a_, t, t->count - 1, true);
    shots.push_back(Take());
    const int last = t->count - 1, near = t->count - 7;
    pallaster::MoveIcon(a_, *t, last, {t->Entry(near).iconRect.xLeft + 9, t->Entry(near).iconRect.yBottom + 3});
    shots.push_back(Take());
    pallaster::MoveIcon(a_, *Table(a_), 3, {Table(a_)->Entry(3).iconRect.xLeft + 500, 40});
    shots.push_back(Take());

    // A refresh: titles changed far down and on screen, one new item in a free cell.
    const uint32_t group = vantry::QueryWindowULong(Frame("A"), vantry::QWL_USER);
    const std::vector<std::string> titles = Titles();
    for (const int i : {kItems - 2, 2, 5}) {
      const std::string title = "Renamed, and long enough to wrap " + std::to_string(i);
      EXPECT_TRUE(Service().ChangeProgram(Service().FindProgram(group, titles[i]), Program(title)));
    }
    EXPECT_TRUE(Service().AddProgram(Program("New"), group));
    for (int tries = 0; tries < 200 && Table(a_)->count != kItems + 1; ++tries) Idle();
    shots.push_back(Take());

    pallaster::ScrollVertically(a_, *Table(a_), vantry::SB_SLIDERPOSITION, 0);
    vantry::InvalidateRect(a_, nullptr, false);
    shots.push_back(Take());
    Command(a_, pallaster::kCmdAutoArrange);
    PlaceClient(Frame("A"), 20, 150, 5 * M().cellWidth + 5, 4 * M().cellHeight + 5);
    shots.push_back(Take());
    return shots;
  }

  // Makes the group, lets `prepare` add to the profile, and runs the steps once measuring at once
  // and once leaving it for later, each on its own copy of the profile; compares the two.
  // `mostLeft`: most titles are still unmeasured after the first layout and after an arrangement
  // (not where new items were placed in free cells, whose search asks how many lines a title has).
  template <typename Prepare>
  void Compare(Prepare prepare, bool mostLeft) {
    ASSERT_NO_FATAL_FAILURE(MakeGroups({{"A", Titles(), pallaster::kViewIcon}}));
    {
      auto opened = profile::ProfileStore::Open(profilePath_);
      ASSERT_TRUE(opened.store);
      const uint8_t v[2] = {static_cast<uint8_t>(pallaster::kViewName), 0};
      ASSERT_TRUE(opened.store->WriteBinary("Pallaster", "CurrentView", v));
      auto service = programs::ProgramListService::Open(*opened.store);
      ASSERT_TRUE(service);
      prepare(*opened.store, *service);
    }
    const std::string second = (dir_.Path() / "second.db").string();
    fs::copy_file(profilePath_, second);

    std::vector<int> laterAtOnce, laterDeferred;
    const std::vector<Snapshot> atOnce = Run(false, &laterAtOnce);
    TearDown();
    SetUp();
    profilePath_ = second;
    const std::vector<Snapshot> deferred = Run(true, &laterDeferred);

    ASSERT_EQ(atOnce.size(), 10u);
    ASSERT_EQ(deferred.size(), 10u);
    EXPECT_EQ(atOnce[7].items.size(), static_cast<size_t>(kItems + 1));  // the refresh came
    for (size_t k = 0; k < atOnce.size(); ++k) {
      SCOPED_TRACE("step " + std::to_string(k));
      const Snapshot &a = atOnce[k], &d = deferred[k];
      ASSERT_EQ(a.items.size(), d.items.size());
      for (size_t i = 0; i < a.items.size(); ++i) EXPECT_EQ(a.items[i], d.items[i]) << "item " << i;
      EXPECT_EQ(a.chain, d.chain);
      EXPECT_EQ(a.right, d.right);
      EXPECT_EQ(a.bottom, d.bottom);
      EXPECT_EQ(a.top, d.top);
      EXPECT_EQ(a.scrollX, d.scrollX);
      EXPECT_EQ(a.scrollY, d.scrollY);
      EXPECT_EQ(a.hits, d.hits);
      EXPECT_TRUE(a.screen == d.screen);
    }
    // Measuring at once leaves nothing for later; the other way most titles were never measured.
    EXPECT_EQ(laterAtOnce, (std::vector<int>{0, 0}));
    ASSERT_EQ(laterDeferred.size(), 2u);
    if (mostLeft) {
      for (int n : laterDeferred) EXPECT_GT(n, kItems / 2);
    }
  }

  vantry::Hwnd a_ = 0;
};

TEST_F(DeferredTitles, OnTheGridGiveTheRectanglesExtentsHitsAndPelsOfTitlesMeasuredAtOnce) {
  Compare([](profile::ProfileStore&, programs::ProgramListService&) {}, true);
}

// Saved places off the grid: the long titles reach into the next cell, which the items placed
// after them in free cells must leave alone.
TEST_F(DeferredTitles, AtSavedPlacesGiveTheRectanglesExtentsHitsAndPelsOfTitlesMeasuredAtOnce) {
  Compare([&](profile::ProfileStore& store, programs::ProgramListService& service) {
    const uint32_t group = service.FindGroup("A");
    ASSERT_TRUE(group);
    const std::vector<std::string> titles = Titles();
    std::vector<pallaster::IconPosition> saved;
    for (int i = 0; i < 36; ++i) {
      const uint32_t h = service.FindProgram(group, titles[static_cast<size_t>(i)]);
      ASSERT_TRUE(h) << titles[static_cast<size_t>(i)];
      const int32_t x = (i % 3) * 2 * M().cellWidth + M().cellWidth * 3 / 4 + i;
      const int32_t y = (i / 3) * M().cellHeight + M().cellHeight / 2 + 2 * i;
      saved.push_back({h, static_cast<int16_t>(x), static_cast<int16_t>(y)});
    }
    ASSERT_TRUE(store.WriteBinary("A", "IconPositions", pallaster::EncodeIconPositions(saved)));
  }, false);
}

}  // namespace
