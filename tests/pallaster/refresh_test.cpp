// ItemRefresh on real windows over a real program list: what stays, what goes, and what is new.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "decoded_width.h"
#include "gpi/text.h"
#include "starter_fixture.h"
#include "windows/item_window.h"
#include "vantry/tasklist.h"
#include "views/icon/icon_view.h"

namespace {

using pallaster::ItemRefresh;
using pallaster::ItemTable;
using pallaster::Starter;
using pallaster_test::StarterTest;

// Every program gets an icon, except those whose title begins with "bare"; counts the searches.
std::map<std::string, int> gSearches;
uint32_t CountingFinder(const pallaster::ItemEntry& e, std::span<uint8_t> scratch) {
  EXPECT_EQ(scratch.size(), 64u * 1024u);
  ++gSearches[e.title];
  if (std::string_view(e.title).starts_with("bare")) return 0;
  return pallaster::KeepIcon(pallaster::DefaultIconFor(e.type));
}

class Refresh : public StarterTest {
 protected:
  void SetUp() override {
    StarterTest::SetUp();
    gSearches.clear();
    iconFinder_ = &CountingFinder;
    WithService([](programs::ProgramListService& s) {
      const auto g = s.CreateGroup("Work", programs::kFlagOpenAtStartup).ValueOr(0);
      ASSERT_TRUE(g);
      for (const char* t : {"Editor", "Clock", "bare shell"}) ASSERT_TRUE(s.AddProgram(Program(t), g));
      ASSERT_TRUE(s.CreateGroup("Empty", programs::kFlagOpenAtStartup));
    });
    ASSERT_TRUE(Start());
    group_ = Service().FindGroup("Work");
    frame_ = GroupList()->Entry(0).window;
    ASSERT_TRUE(frame_);
  }
  ItemTable* Work() { return pallaster::TableOfFrame(frame_); }
  int Index(const char* title) {
    ItemTable* t = Work();
    for (int i = 0; i < t->count; ++i)
      if (std::string_view(t->Entry(i).title) == title) return i;
    return -1;
  }
  // The item's icon handle, looked up as the views ask for it.
  uint32_t IconHandle(const char* title) {
    const pallaster::ItemEntry& e = Work()->Entry(Index(title));
    pallaster::EntryIcon(e);
    return e.icon;
  }
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    ItemTable* t = Work();
    for (int i = t->orderHead; i >= 0; i = t->Entry(i).next) out.push_back(t->Entry(i).title);
    return out;
  }
  uint32_t group_ = 0;
  vantry::Hwnd frame_ = 0;
};

TEST_F(Refresh, AChangedTitleKeepsIconPositionAndOrderAndEmptiesTheTitleRectangle) {
  ItemTable* t = Work();
  ASSERT_EQ(t->count, 3);
  // Give the items places and an order of their own, as the Icon view would.
  for (int i = 0; i < 3; ++i) {
    t->Entry(i).iconRect = {10 * i, 100, 10 * i + 32, 132};
    pallaster::SetTitleRect(t->Entry(i), {10 * i, 80, 10 * i + 50, 95});
  }
  t->orderHead = 2;
  t->Entry(2).next = 0;
  t->Entry(0).next = 1;
  t->Entry(1).next = -1;
  const uint32_t clockIcon = IconHandle("Clock");
  ASSERT_NE(clockIcon, 0u);
  const uint32_t clock = Service().FindProgram(group_, "Clock");
  ASSERT_TRUE(Service().ChangeProgram(clock, Program("Wall Clock")));

  EXPECT_GT(ItemRefresh(frame_, group_, 0, 0), 0);
  t = Work();
  const int i = Index("Wall Clock");
  ASSERT_GE(i, 0);
  EXPECT_EQ(t->Entry(i).icon, clockIcon);
  EXPECT_EQ(t->Entry(i).iconRect, (gpi::Rect{10, 100, 42, 132}));
  EXPECT_EQ(pallaster::TitleRect(t->Entry(i)).xLeft, pallaster::TitleRect(t->Entry(i)).xRight);
  EXPECT_EQ(pallaster::TitleRect(t->Entry(Index("Editor"))), (gpi::Rect{0, 80, 50, 95}));
  EXPECT_EQ(Order(), (std::vector<std::string>{"bare shell", "Editor", "Wall Clock"}));
  EXPECT_EQ(gSearches["Wall Clock"], 0);  // it kept its icon
}

TEST_F(Refresh, ARemovedItemTakesItsIconAndItsWindowWithIt) {
  const uint32_t editorIcon = IconHandle("Editor");
  ASSERT_TRUE(pallaster::IconOf(editorIcon));
  ASSERT_TRUE(Service().RemoveProgram(Service().FindProgram(group_, "Editor")));
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(Work()->count, 2);
  EXPECT_EQ(Work()->size, pallaster::ItemTableSize(2));
  EXPECT_EQ(Index("Editor"), -1);
  EXPECT_FALSE(pallaster::IconOf(editorIcon));

  // A removed group's open window is closed.
  ItemTable* groups = GroupList();
  const int empty = pallaster::FindItemByHandle(*groups, Service().FindGroup("Empty"));
  ASSERT_GE(empty, 0);
  const vantry::Hwnd emptyWindow = groups->Entry(empty).window;
  ASSERT_TRUE(vantry::IsWindow(emptyWindow));
  ASSERT_TRUE(Service().DestroyGroup(Service().FindGroup("Empty")));
  ItemRefresh(Starter().groupListFrame, programs::kGroupList, 0, 0);
  EXPECT_FALSE(vantry::IsWindow(emptyWindow));
  EXPECT_EQ(GroupList()->count, 1);
}

// The header stays where it is for the window's life; a refresh replaces only the entries, which
// a handle taken before it can tell, and a closed window's handle answers no table.
TEST_F(Refresh, TheTableStaysPutAndAHandleTellsARefreshAndAClosedWindow) {
  const vantry::Hwnd client = vantry::FrameControl(frame_, vantry::FID_CLIENT);
  ItemTable* const before = Work();
  const pallaster::TableHandle held(client);
  ASSERT_EQ(held.Table(), before);
  ASSERT_EQ(held.SameItems(), before);

  ASSERT_TRUE(Service().AddProgram(Program("Mail"), group_));
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(Work(), before);
  EXPECT_EQ(held.Table(), before);
  EXPECT_EQ(Work()->count, 4);
  EXPECT_FALSE(held.SameItems()) << "the entries were replaced";
  EXPECT_EQ(pallaster::TableHandle(client).SameItems(), before);

  vantry::SendMsg(frame_, vantry::VM_SYSCOMMAND, vantry::SC_CLOSE);
  ASSERT_FALSE(vantry::IsWindow(frame_));
  EXPECT_FALSE(held.Table());
  EXPECT_FALSE(held.SameItems());
}

TEST_F(Refresh, AnEmptyGroupHasAHeaderOnly) {
  const vantry::Hwnd frame = GroupList()->Entry(1).window;
  ItemTable* t = pallaster::TableOfFrame(frame);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->count, 0);
  EXPECT_EQ(t->size, 52);
  EXPECT_EQ(t->orderHead, -1);
  // Emptying a group comes back to the same.
  for (const char* title : {"Editor", "Clock", "bare shell"})
    ASSERT_TRUE(Service().RemoveProgram(Service().FindProgram(group_, title)));
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(Work()->size, 52);
  EXPECT_EQ(Work()->orderHead, -1);
  EXPECT_EQ(Work()->current, 0);
}

TEST_F(Refresh, IconsAreLookedUpWhenFirstAskedForAndARetrySearchesAgainOnlyForItemsWithoutOne) {
  // Filling the window looks nothing up; asking does, once.
  EXPECT_EQ(gSearches["bare shell"], 0);
  EXPECT_EQ(gSearches["Editor"], 0);
  for (int round = 0; round < 2; ++round)
    for (const char* title : {"Editor", "Clock", "bare shell"}) IconHandle(title);
  EXPECT_EQ(gSearches["bare shell"], 1);
  EXPECT_EQ(gSearches["Editor"], 1);
  EXPECT_EQ(IconHandle("bare shell"), 0u);

  ItemRefresh(frame_, group_, 0, 0);
  IconHandle("bare shell");
  EXPECT_EQ(gSearches["bare shell"], 1);  // none found stays none
  ItemRefresh(frame_, group_, 0, 1);
  IconHandle("bare shell");
  IconHandle("Editor");
  EXPECT_EQ(gSearches["bare shell"], 2);
  EXPECT_EQ(gSearches["Editor"], 1);
  EXPECT_NE(Work()->Entry(Index("Editor")).icon, 0u);
}

TEST_F(Refresh, TheCursorFallsBackToTheFirstItemAndTheSelectionFollowsIt) {
  Work()->current = 2;
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(Work()->selected, 2);
  ASSERT_TRUE(Service().RemoveProgram(Service().FindProgram(group_, "bare shell")));
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(Work()->current, 0);
  EXPECT_EQ(Work()->selected, 0);
  EXPECT_EQ(Work()->topRow, 0);
}

TEST_F(Refresh, TheWindowOfANewGroupOpensOnceTheGroupListIsRefreshed) {
  std::strcpy(pallaster::PendingGroupName(), "Games");
  ASSERT_TRUE(Service().CreateGroup("Games", 0));
  ItemRefresh(Starter().groupListFrame, programs::kGroupList, 0, 0);
  ItemTable* groups = GroupList();
  const int i = pallaster::FindItemByHandle(*groups, Service().FindGroup("Games"));
  ASSERT_GE(i, 0);
  ASSERT_TRUE(vantry::IsWindow(groups->Entry(i).window));
  EXPECT_EQ(vantry::QueryWindowText(groups->Entry(i).window), "Group - Games");
  // Refreshing again does not open a second one.
  const uint32_t window = groups->Entry(i).window;
  ItemRefresh(Starter().groupListFrame, programs::kGroupList, 0, 0);
  EXPECT_EQ(GroupList()->Entry(i).window, window);
}

TEST_F(Refresh, RenamingAGroupRetitlesItsOpenWindow) {
  std::vector<uint8_t> record(programs::kDetailsRecordSize + 16);
  programs::ProgramDefinition def;
  def.type = programs::kTypeGroup;
  def.title = "Office";
  record.resize(programs::DetailsSize(def));
  programs::WriteDetails(def, record);
  ASSERT_TRUE(Service().ChangeProgram(group_, record));
  ItemRefresh(Starter().groupListFrame, programs::kGroupList, 0, 0);
  EXPECT_EQ(vantry::QueryWindowText(frame_), "Group - Office");
  // The notice of a changed group then refreshes the group's own window, which retitles its entry.
  ItemRefresh(0, group_, 0, 0);
  vantry::TaskEntry e;
  ASSERT_TRUE(vantry::QueryTaskEntry(Work()->taskListEntry, e));
  EXPECT_EQ(e.Title(), "Group - Office");
  EXPECT_EQ(GroupList()->Entry(0).window, frame_);
}

TEST_F(Refresh, AProtectedGroupMarksItsWindow) {
  ASSERT_TRUE(Service().SetFlags(group_, programs::kFlagProtected | programs::kFlagOpenAtStartup));
  ItemRefresh(Starter().groupListFrame, programs::kGroupList, 0, 0);
  ItemRefresh(0, group_, 0, 0);
  EXPECT_TRUE(Work()->flags & pallaster::kTableProtected);
  ASSERT_TRUE(Service().SetFlags(group_, 0));
  ItemRefresh(Starter().groupListFrame, programs::kGroupList, 0, 0);
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_FALSE(Work()->flags & pallaster::kTableProtected);
  EXPECT_FALSE(GroupList()->flags & pallaster::kTableProtected);
}

TEST_F(Refresh, NoRoomForTheTitleListShows217AndKeepsTheTable) {
  const uint16_t before = Work()->count;
  pallaster::ClearShownMessages();
  Starter().titleHeap->SetLimit(0);
  ASSERT_TRUE(Service().AddProgram(Program("Calculator"), group_));
  EXPECT_EQ(ItemRefresh(frame_, group_, 0, 0), 0);
  auto shown = pallaster::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 217);
  EXPECT_EQ(shown[0].owner, vantry::FrameControl(frame_, vantry::FID_CLIENT));
  EXPECT_EQ(Work()->count, before);
  Starter().titleHeap->SetLimit(SIZE_MAX);
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(Work()->count, before + 1);
}

TEST_F(Refresh, NoRoomForATitleEndsTheTableWithTheItemsSoFar) {
  ItemTable* t = Work();
  t->heap->SetLimit(t->heap->Used());  // not a byte more for this window
  ItemRefresh(frame_, group_, 0, 0);
  t = Work();
  EXPECT_LT(t->count, 3);
  EXPECT_EQ(t->size, pallaster::ItemTableSize(t->count));
  t->heap->SetLimit(SIZE_MAX);
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(Work()->count, 3);
}

// A refill copies the titles into one block, or each into a block of its own when the heap has no
// room for them at once; either way the next refill lets all of them go and the titles stay whole.
TEST_F(Refresh, EachRefillLetsThePreviousTitlesGoHoweverTheyWereCopied) {
  auto titles = [this] {
    std::vector<std::string> out;
    for (const pallaster::ItemEntry& e : Work()->Entries()) out.emplace_back(e.title);
    return out;
  };
  auto together = [this] {
    int in = 0;
    for (const pallaster::ItemEntry& e : Work()->Entries()) in += Work()->titles.Holds(e.title);
    return in;
  };
  ItemRefresh(frame_, group_, 0, 0);
  vantry::Heap& heap = *Work()->heap;
  const size_t settled = heap.Used();
  const std::vector<std::string> before = titles();
  ASSERT_EQ(together(), 3);

  // Only the one block for all three titles ("Editor", "Clock", "bare shell" and their ends).
  vantry::SetHeapFault([](const vantry::Heap&, size_t n) { return n == 24; });
  ItemRefresh(frame_, group_, 0, 0);
  vantry::SetHeapFault(nullptr);
  EXPECT_EQ(Work()->count, 3);
  EXPECT_EQ(together(), 0) << "each title in a block of its own";
  EXPECT_EQ(titles(), before);
  EXPECT_EQ(heap.Used(), settled);

  for (int round = 0; round < 2; ++round) {
    ItemRefresh(frame_, group_, 0, 0);
    EXPECT_EQ(together(), 3);
    EXPECT_EQ(titles(), before);
    EXPECT_EQ(heap.Used(), settled) << "round " << round;
  }
}

TEST_F(Refresh, TheRowWidthIsTheWidestTitleWithIconAndMargins) {
  auto& sc = Starter();
  gpi::Ps ps = vantry::GetPS(vantry::kDesktop);
  const int32_t widest = std::max({gpi::TextWidth(ps, "Editor"), gpi::TextWidth(ps, "Clock"), gpi::TextWidth(ps, "bare shell")});
  vantry::ReleasePS(ps);
  EXPECT_EQ(ItemRefresh(frame_, group_, 0, 0), sc.charWidth / 2 + widest + sc.iconWidth + sc.charWidth + sc.borderWidth);
  // No window open for the group: nothing is done.
  ASSERT_TRUE(vantry::DestroyWindow(GroupList()->Entry(1).window));
  GroupList()->Entry(1).window = 0;
  EXPECT_EQ(ItemRefresh(0, Service().FindGroup("Empty"), 0, 0), 0);
}

TEST_F(Refresh, TheSizeOfALargeTableIsNotCutTo16Bits) {
  ASSERT_TRUE(Service().Batch([&]() -> programs::ErrorOr<void> {
    for (int i = 0; i < 1300; ++i)
      if (auto added = Service().AddProgram(Program("Program " + std::to_string(i)), group_); !added) return added.Failure();
    return {};
  }));
  ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(Work()->count, 1303);
  EXPECT_EQ(Work()->size, 52u + 54u * 1303u);
  EXPECT_EQ(Order().size(), 1303u);
}

TEST_F(Refresh, TheServicesNoticesRefreshTheWindowsConcerned) {
  ASSERT_TRUE(Service().AddProgram(Program("Notes"), group_));
  for (int i = 0; i < 300 && Index("Notes") < 0; ++i) {
    Idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(Index("Notes"), 0);
}

TEST_F(Refresh, ItemsThatAreNeverShownCostNoIconSearch) {
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(Service().AddProgram(Program("more " + std::to_string(i)), group_));
  ItemRefresh(frame_, group_, 0, 0);
  Idle();  // the window paints the rows it shows
  EXPECT_EQ(gSearches["Editor"], 1);
  EXPECT_EQ(gSearches["more 299"], 0);
  EXPECT_LT(gSearches.size(), 100u);
  IconHandle("more 299");
  EXPECT_EQ(gSearches["more 299"], 1);
}

}  // namespace

namespace {

// The width is the widest title's, also where the titles were filled without measuring them and
// where a changed title's old width would be the widest.
TEST_F(Refresh, TheWidthIsTheWidestTitlesWhetherMeasuredAtTheRefreshOrAfterIt) {
  const pallaster::StarterContext& sc = Starter();
  auto expected = [&] {
    gpi::Ps ps = vantry::GetPS(vantry::kDesktop);
    int32_t widest = 0;
    for (const pallaster::ItemEntry& e : Work()->Entries()) widest = std::max(widest, gpi::TextWidth(ps, e.title));
    vantry::ReleasePS(ps);
    return sc.charWidth / 2 + widest + sc.iconWidth + sc.charWidth + sc.borderWidth;
  };
  const uint32_t editor = Service().FindProgram(group_, "Editor");
  ASSERT_TRUE(Service().ChangeProgram(editor, Program("A much longer title for the editor, ÄÖÜ")));
  const int32_t w = ItemRefresh(frame_, group_, 0, 0);
  EXPECT_EQ(w, expected());
  EXPECT_EQ(pallaster::NameRowWidth(*Work()), w);

  ASSERT_TRUE(Service().ChangeProgram(Service().FindProgram(group_, "A much longer title for the editor, ÄÖÜ"), Program("Ed")));
  ASSERT_TRUE(pallaster::RefreshItems(frame_, group_, 0, 0));
  EXPECT_LT(pallaster::NameRowWidth(*Work()), w);
  EXPECT_EQ(pallaster::NameRowWidth(*Work()), expected());
}

// The width a new window takes from its titles is the one decoding each title's every character
// in the desktop's font gives, whichever title is the widest: accented, from a fallback face, with
// a character no face has, the longest a title can be.
TEST_F(Refresh, TheWidthIsWhatDecodingEveryCharacterGives) {
  const pallaster::StarterContext& sc = Starter();
  const std::string longest(programs::kMaxTitle, 'W');
  // Each one wider than those before it, so each is the widest in turn.
  for (const std::string& widest : {std::string("Résumé Übersicht Español"), std::string(8, 'W') + "日本語のエディタ",
                                    std::string(16, 'W') + "Smile 😀 \U0010FFFD", longest}) {
    SCOPED_TRACE(widest);
    ASSERT_TRUE(Service().AddProgram(Program(widest), group_));
    const int32_t w = ItemRefresh(frame_, group_, 0, 0);
    gpi::Ps ps = vantry::GetPS(vantry::kDesktop);
    int32_t expected = 0;
    for (const pallaster::ItemEntry& e : Work()->Entries()) expected = std::max(expected, DecodedWidth(ps, e.title));
    EXPECT_EQ(expected, DecodedWidth(ps, widest));
    vantry::ReleasePS(ps);
    EXPECT_EQ(w, sc.charWidth / 2 + expected + sc.iconWidth + sc.charWidth + sc.borderWidth);
  }
}

}  // namespace
