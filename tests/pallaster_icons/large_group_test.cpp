// Large groups: the last item of a group of thousands is reachable in every view by the End key,
// by paging, by dragging the scroll bar's thumb to the bottom and by the wheel, through the real
// engine and its scroll bar.
#include <filesystem>
#include <map>

#include "icon_fixture.h"
#include "startup/item_dump.h"
#include "vantry/scrollbar.h"
#include "views/icon/icon_internal.h"

namespace {

namespace fs = std::filesystem;
using pallaster_test::IconTest;

constexpr const char* kGroup = "Programs";

// The profile of a group of n programs, made once per process and copied for each test (adding
// 50,000 programs one by one would take a minute).
const fs::path& TemplateProfile(int n) {
  static std::map<int, fs::path> made;
  static pallaster_test::TempDir dir;
  auto [it, fresh] = made.try_emplace(n);
  if (!fresh) return it->second;
  it->second = dir.Path() / ("programs-" + std::to_string(n) + ".db");
  auto opened = profile::ProfileStore::Open(it->second.string());
  EXPECT_TRUE(opened.store) << opened.message;
  auto service = programs::ProgramListService::Open(*opened.store);
  programs::GroupContent g{kGroup, programs::kFlagOpenAtStartup, {}};
  for (int i = 0; i < n; ++i) {
    programs::ProgramDefinition d;
    d.type = programs::kTypeVantry;
    d.title = "Program " + std::to_string(i);
    d.executable = "/bin/true";
    g.programs.push_back(std::move(d));
  }
  EXPECT_TRUE(service && service->ReplaceAll({g}));
  return it->second;
}

enum class Way { End, PageDown, ThumbToBottom, Wheel };
const char* Name(Way w) {
  switch (w) {
    case Way::End: return "End";
    case Way::PageDown: return "PageDown";
    case Way::ThumbToBottom: return "thumb dragged to the bottom";
    case Way::Wheel: return "wheel";
  }
  return "";
}

struct GroupSize {
  int programs;
  uint16_t view;
};

class LargeGroup : public IconTest, public ::testing::WithParamInterface<GroupSize> {
 protected:
  void StartLarge() {
    const GroupSize s = GetParam();
    fs::copy_file(TemplateProfile(s.programs), profilePath_, fs::copy_options::overwrite_existing);
    {
      auto opened = profile::ProfileStore::Open(profilePath_);
      ASSERT_TRUE(opened.store);
      const uint8_t v[2] = {static_cast<uint8_t>(s.view & 0xFF), static_cast<uint8_t>(s.view >> 8)};
      ASSERT_TRUE(opened.store->WriteBinary(kGroup, "CurrentView", v));
    }
    ASSERT_TRUE(Start());
    Idle();
    client_ = Client(kGroup);
    ASSERT_TRUE(client_);
    // Four columns of icons, a few rows of them or of list rows.
    PlaceClient(Frame(kGroup), 20, 100, 4 * M().cellWidth + 5, 400);
    vantry::SetFocus(client_);
    Idle();
  }

  const pallaster::ItemTable& T() { return *Table(client_); }

  // The item that comes last: the last row in the list views, the lowest icon (the rightmost of
  // the bottom row) in the Icon view.
  int LastItem() {
    const pallaster::ItemTable& t = T();
    if (t.viewMode != pallaster::kViewIcon) return t.count - 1;
    int last = 0;
    for (int i = 1; i < t.count; ++i) {
      const gpi::Rect& a = t.Entry(i).iconRect;
      const gpi::Rect& b = t.Entry(last).iconRect;
      if (a.yBottom < b.yBottom || (a.yBottom == b.yBottom && a.xLeft > b.xLeft)) last = i;
    }
    return last;
  }

  // Whether the item is wholly in the window: icon and title, or a whole row.
  bool Shown(int i) {
    const pallaster::ItemTable& t = T();
    if (t.viewMode == pallaster::kViewIcon) {
      const gpi::Rect u = pallaster::ItemArea(t.Entry(i));
      const gpi::Rect c = pallaster::icon::ClientRect(client_);
      return u.xLeft >= c.xLeft && u.xRight <= c.xRight && u.yBottom >= c.yBottom && u.yTop <= c.yTop;
    }
    return i >= t.topRow && i < t.topRow + t.rowsVisible;
  }

  // Where the view is scrolled to: pels down in the Icon view, the top row in the list views.
  int32_t Offset() { return T().viewMode == pallaster::kViewIcon ? T().iconScrollY : T().topRow; }

  // Repeats a step until the item shows, or neither the view nor the selection moves any more.
  template <typename Step>
  void Repeat(int item, Step step) {
    for (int n = 0; n <= T().count && !Shown(item); ++n) {
      const int32_t before = Offset(), selected = T().selected;
      step();
      if (Offset() == before && T().selected == selected) break;
    }
  }

  void Go(Way way, int item) {
    const vantry::Hwnd bar = T().verticalScrollBar;
    switch (way) {
      case Way::End:
        Key(vantry::VK_END);
        break;
      case Way::PageDown:
        Repeat(item, [&] { Key(vantry::VK_PAGEDOWN); });
        break;
      case Way::ThumbToBottom: {
        // At the top the thumb starts right below the up arrow; dragged far below the bar it
        // stops at the end of the shaft.
        gpi::Rect r;
        vantry::QueryWindowRect(bar, r);
        const int32_t arrow = std::min(vantry::QuerySysValue(vantry::SysValue::VScrollArrowHeight), r.Height() / 2);
        const gpi::Point grab = OnScreen(bar, {r.Width() / 2, r.yTop - arrow - 2});
        Mouse(grab, vantry::MouseAction::Move);
        Mouse(grab, vantry::MouseAction::Down, 1);
        Mouse({grab.x, grab.y - r.Height() / 2}, vantry::MouseAction::Move);
        Mouse({grab.x, grab.y - 2 * r.Height()}, vantry::MouseAction::Move);
        Mouse({grab.x, grab.y - 2 * r.Height()}, vantry::MouseAction::Up, 1);
        break;
      }
      case Way::Wheel: {
        // What the host does with a turn of the wheel: a line down to the window under the pointer.
        const gpi::Rect c = pallaster::icon::ClientRect(client_);
        const vantry::Hwnd under =
            vantry::WindowFromPoint(vantry::kDesktop, OnScreen(client_, {c.Width() / 2, c.Height() / 2}));
        ASSERT_EQ(under, client_);
        Repeat(item, [&] {
          for (int k = 0; k < 20; ++k)
            vantry::PostMsg(under, vantry::VM_VSCROLL, 0, vantry::MakeParam(0, vantry::SB_LINEDOWN));
          Idle();
        });
        break;
      }
    }
  }

  vantry::Hwnd client_ = 0;
};

TEST_P(LargeGroup, EveryWayDownReachesTheLastItem) {
  ASSERT_NO_FATAL_FAILURE(StartLarge());
  ASSERT_EQ(T().count, GetParam().programs);
  const int last = LastItem();
  for (Way way : {Way::End, Way::PageDown, Way::ThumbToBottom, Way::Wheel}) {
    SCOPED_TRACE(Name(way));
    // Back to the start: the first item selected, the view at the top (a selection that stays
    // where it is does not scroll).
    Key(vantry::VK_HOME);
    vantry::SendMsg(client_, vantry::VM_VSCROLL, 0, vantry::MakeParam(0, vantry::SB_SLIDERPOSITION));
    Idle();
    ASSERT_TRUE(Shown(0));
    ASSERT_FALSE(Shown(last));
    Go(way, last);
    EXPECT_TRUE(Shown(last)) << "scrolled to " << Offset();
  }
}

// The positions record holds 16-bit places: the items beyond them are left out of it, and
// restoring the record puts them on the grid where they were, instead of piling them up at the edge.
class LargeIconGroup : public LargeGroup {};

TEST_P(LargeIconGroup, SavedPositionsBeyondSixteenBitsComeBackOnTheGrid) {
  ASSERT_NO_FATAL_FAILURE(StartLarge());
  Command(client_, 405);
  std::vector<gpi::Rect> before;
  for (int i = 0; i < T().count; ++i) before.push_back(T().Entry(i).iconRect);
  Command(client_, 406);
  const auto record = pallaster::Starter().profile->Read(kGroup, "IconPositions");
  ASSERT_TRUE(record);
  const size_t saved = record->size() / pallaster::kIconPositionBytes;
  EXPECT_GT(saved, 0u);
  EXPECT_LT(saved, static_cast<size_t>(T().count)) << "5000 items in four columns pass 32767 pels";
  for (const pallaster::IconPosition& p : pallaster::ReadIconPositions(*record)) EXPECT_GE(p.y, 0);

  // As at the window's first layout: the saved places, then free cells for the rest.
  for (int i = 0; i < T().count; ++i) Table(client_)->Entry(i).iconRect = {};
  Table(client_)->iconFlags |= pallaster::kIconUseSavedPositions;
  pallaster::LayoutIcons(client_, Table(client_), nullptr, false);
  for (int i = 0; i < T().count; ++i) ASSERT_EQ(T().Entry(i).iconRect, before[i]) << T().Entry(i).title;
}

std::string SetupName(const ::testing::TestParamInfo<GroupSize>& info) {
  const uint16_t v = info.param.view;
  return std::to_string(info.param.programs) +
         (v == pallaster::kViewIcon ? "_Icon" : v == pallaster::kViewName ? "_Name" : "_Text");
}

INSTANTIATE_TEST_SUITE_P(Programs, LargeGroup,
                         ::testing::Values(GroupSize{5000, pallaster::kViewIcon}, GroupSize{5000, pallaster::kViewName},
                                           GroupSize{5000, pallaster::kViewText}, GroupSize{50000, pallaster::kViewIcon},
                                           GroupSize{50000, pallaster::kViewName}, GroupSize{50000, pallaster::kViewText}),
                         SetupName);

int gSearches = 0;
uint32_t CountingFinder(const pallaster::ItemEntry&, std::span<uint8_t>) {
  ++gSearches;
  return 0;
}

// A snapshot of a large group tells what is known and searches no icons: only the items drawn
// have been looked up.
TEST_P(LargeIconGroup, TheDumpLooksUpNoIcons) {
  gSearches = 0;
  iconFinder_ = &CountingFinder;
  ASSERT_NO_FATAL_FAILURE(StartLarge());
  const int drawn = gSearches;
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, 200);
  const nlohmann::json windows = pallaster::DumpItemWindows();
  EXPECT_EQ(gSearches, drawn);
  const nlohmann::json* group = nullptr;
  for (const auto& w : windows)
    if (w["client"] == client_) group = &w;
  ASSERT_TRUE(group);
  ASSERT_EQ((*group)["items"].size(), static_cast<size_t>(T().count));
  int lookedUp = 0;  // in the group list window too
  for (const auto& w : windows)
    for (const auto& it : w["items"]) lookedUp += it["iconLookedUp"].get<bool>() ? 1 : 0;
  EXPECT_EQ(lookedUp, drawn);
}

INSTANTIATE_TEST_SUITE_P(Programs, LargeIconGroup, ::testing::Values(GroupSize{5000, pallaster::kViewIcon}), SetupName);

}  // namespace
