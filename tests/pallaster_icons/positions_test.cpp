// Saved icon positions and the auto-arrange setting, as records in the profile: read at a window's
// first layout or creation, written by commands 406 and 404.
#include "icon_fixture.h"
#include "vantry/menu.h"
#include "views/icon/icon_internal.h"

namespace {

using pallaster_test::IconTest;

class Positions : public IconTest {
 protected:
  std::optional<std::vector<uint8_t>> Record(const std::string& app, const std::string& key) {
    return Starter().profile->Read(app, key);
  }
};

TEST_F(Positions, ATwelveByteRecordIsReadAsOnePosition) {
  uint32_t a2 = 0;
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("A", programs::kFlagOpenAtStartup).ValueOr(0);
    ASSERT_TRUE(g);
    ASSERT_TRUE(s.SetFlags(g, programs::kFlagOpenAtStartup));
    ASSERT_TRUE(s.AddProgram(Program("a1"), g));
    // The handle is kept because a saved position names its item by handle, not by title.
    a2 = s.AddProgram(Program("a2"), g).ValueOr(0);
    ASSERT_TRUE(a2);
  });
  {
    // The records go in before Start(), and the inner scope ends this store's life before the
    // program runs on the profile.
    auto opened = profile::ProfileStore::Open(profilePath_);
    const pallaster::IconPosition p[] = {{a2, 150, 90}};
    std::vector<uint8_t> bytes = pallaster::EncodeIconPositions(p);
    // Four bytes are too few for another position, so the reader has to keep the first one and
    // ignore this tail rather than reject the record.
    bytes.insert(bytes.end(), {0x01, 0x02, 0x03, 0x04});
    ASSERT_TRUE(opened.store->WriteBinary("A", "IconPositions", bytes));
    // Low byte first: 0x92 + 0x01 * 256 = 146 + 256 = 402, the Icon view, so the icon layout runs
    // at startup.
    const uint8_t icon[2] = {0x92, 0x01};
    ASSERT_TRUE(opened.store->WriteBinary("A", "CurrentView", icon));
  }
  ASSERT_TRUE(Start());
  Idle();
  const vantry::Hwnd a = Client("A");
  const pallaster::ItemTable* t = Table(a);
  ASSERT_EQ(t->viewMode, pallaster::kViewIcon);
  const gpi::Rect& r = Item(a, "a2").iconRect;
  // A saved x is the middle of the icon, not its left edge; a saved y is the distance from the
  // workspace's top down to the icon's bottom edge.
  EXPECT_EQ((r.xLeft + r.xRight) / 2, 150);
  EXPECT_EQ(t->iconTop - r.yBottom, 90);
  // a2 was added last but leads the chain: items with a saved position go ahead of those without.
  EXPECT_EQ(Chain(a), (std::vector<std::string>{"a2", "a1"}));
  // The item without a position takes the first free cell.
  EXPECT_EQ(Item(a, "a1").iconRect.xLeft, (M().cellWidth - Starter().iconWidth) / 2);
  EXPECT_FALSE(t->iconFlags & (pallaster::kIconUseSavedPositions | pallaster::kIconLayoutNeeded));
}

TEST_F(Positions, SavingAfterScrollingAndResizingWritesTheSameRecord) {
  StartIcons({{"A", {"a1", "a2", "a3", "a4", "a5"}}});
  const vantry::Hwnd a = Client("A");
  // Two columns and one visible row for five items make three rows, which leaves something to
  // scroll to.
  PlaceClient(Frame("A"), 20, 300, 2 * M().cellWidth + 5, M().cellHeight + 5);
  Command(a, 405);
  const gpi::Rect r = Item(a, "a3").iconRect;
  pallaster::MoveIcon(a, *Table(a), Index(a, "a3"), {r.xLeft + 7, r.yBottom - 5});
  // Taken before the scroll and the resize, because iconTop shifts with both and the expected y
  // below needs the value that belongs to r.
  const int32_t top = Table(a)->iconTop;
  Command(a, 406);
  const auto first = Record("A", "IconPositions");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), 5u * pallaster::kIconPositionBytes);
  EXPECT_TRUE(Record("A", "WindowPos"));

  pallaster::ScrollVertically(a, *Table(a), vantry::SB_LINEDOWN, 0);
  ASSERT_GT(Table(a)->iconScrollY, 0);
  PlaceClient(Frame("A"), 20, 300, 2 * M().cellWidth + 5, M().cellHeight + 40);
  pallaster::ScrollHorizontally(a, *Table(a), vantry::SB_LINERIGHT, 0);
  Command(a, 406);
  // Scrolling shifts the icons and iconTop together, so the saved differences stay the same byte
  // for byte.
  EXPECT_EQ(Record("A", "IconPositions"), first);
  // In chain order, with the moved icon where it was left in workspace coordinates.
  const std::vector<pallaster::IconPosition> saved = pallaster::ReadIconPositions(*first);
  ASSERT_EQ(saved.size(), 5u);
  EXPECT_EQ(saved[2].handle, Item(a, "a3").handle);
  EXPECT_EQ(saved[2].x, (r.xLeft + r.xRight) / 2 + 7);
  // Window y grows upward, so an icon moved five pels down is saved with a y five larger.
  EXPECT_EQ(saved[2].y, top - (r.yBottom - 5));
}

struct ArrangeCase {
  const char* group;
  const char* text;  // nullptr: no record
  bool on;
};

TEST_F(Positions, AutoArrangeIsOnOnlyForATextStartingWithAnUpperCaseY) {
  const ArrangeCase cases[] = {
      {"G1", nullptr, false}, {"G2", "Y", true}, {"G3", "Yes", true}, {"G4", "yes", false}, {"G5", "N", false},
  };
  {
    auto opened = profile::ProfileStore::Open(profilePath_);
    // Written under the group titles before the groups exist, so each window finds its setting
    // when it is created.
    for (const ArrangeCase& c : cases)
      if (c.text) {
        ASSERT_TRUE(opened.store->WriteText(c.group, "AutoArrange", c.text));
      }
  }
  std::vector<pallaster_test::GroupSetup> groups;
  for (const ArrangeCase& c : cases) groups.push_back({c.group, {"p"}});
  StartIcons(groups);
  for (const ArrangeCase& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ((Table(Client(c.group))->flags & pallaster::kTableAutoArrange) != 0, c.on);
    EXPECT_EQ(vantry::IsMenuItemChecked(vantry::FrameControl(Frame(c.group), vantry::FID_MENU), 404, true), c.on);
  }
  Command(Client("G1"), 404);
  // The empty default tells a stored text from a missing record: G1 had none until this command.
  EXPECT_EQ(Starter().profile->ReadText("G1", "AutoArrange", ""), "Y");
  EXPECT_TRUE(vantry::IsMenuItemChecked(vantry::FrameControl(Frame("G1"), vantry::FID_MENU), 404, true));
  // Switching off stores "N" instead of removing the record.
  Command(Client("G1"), 404);
  EXPECT_EQ(Starter().profile->ReadText("G1", "AutoArrange", ""), "N");
}

}  // namespace
