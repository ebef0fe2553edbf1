// Heaps that run out: the frame's item heap at start-up (234), TitleHeap while a window's items are
// rebuilt or a program is moved (217), and ScratchHeap for the work buffer of an open (290). Each
// shows its message and leaves what was there as it was.
#include "launch/details_buffer.h"
#include "model/order.h"
#include "reliability_fixture.h"

namespace {

using pallaster::Starter;
using reliability_test::BoxIds;
using reliability_test::Boxes;

class HeapFault : public reliability_test::FaultTest {};

TEST_F(HeapFault, NoRoomForTheGroupListsItemsStopsStartUpWith234) {
  vantry::SetHeapFault([](const vantry::Heap&, size_t) { return true; });
  EXPECT_FALSE(Start());
  vantry::SetHeapFault(nullptr);
  const auto shown = pallaster::ShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, 234);
  EXPECT_EQ(shown[0].style, pallaster::StyleOf(pallaster::MessageBoxStyle::Stop));
}

TEST_F(HeapFault, NoTitleHeapForARefreshShows217AndKeepsTheItems) {
  ASSERT_TRUE(StartWith());
  vantry::SetHeapFault([](const vantry::Heap& h, size_t) { return &h == Starter().titleHeap.get(); });
  ASSERT_TRUE(Service().AddProgram(Program("Mail"), WorkGroup()));
  ASSERT_TRUE(reliability_test::Eventually([] { return !Boxes().empty(); }));
  EXPECT_EQ(BoxIds()[0], 217);
  EXPECT_EQ(Boxes()[0].owner, WorkClient());
  EXPECT_EQ(Boxes()[0].style, pallaster::StyleOf(pallaster::MessageBoxStyle::Stop));
  EXPECT_EQ(Work()->count, 2);

  // With memory again, the next change shows all three.
  vantry::SetHeapFault(nullptr);
  Boxes().clear();
  ASSERT_TRUE(Service().AddProgram(Program("News"), WorkGroup()));
  EXPECT_TRUE(reliability_test::Eventually([this] { return Work()->count == 4; }));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(HeapFault, NoItemHeapForTitlesKeepsTheItemsFilledSoFar) {
  ASSERT_TRUE(StartWith());
  auto* items = reinterpret_cast<vantry::Heap*>(vantry::SendMsg(WorkFrame(), vantry::FM_QUERYCONTROLHEAP));
  ASSERT_TRUE(items);
  // Room for the table itself, none for a title (a title takes at most 61 bytes).
  static vantry::Heap* refused;
  refused = items;
  vantry::SetHeapFault([](const vantry::Heap& h, size_t n) { return &h == refused && n <= 61; });
  ASSERT_TRUE(Service().AddProgram(Program("Mail"), WorkGroup()));
  ASSERT_TRUE(reliability_test::Eventually([this] { return Work()->count == 0; }));
  EXPECT_TRUE(Boxes().empty()) << "a short table is no failure the user must see";

  vantry::SetHeapFault(nullptr);
  ASSERT_TRUE(Service().AddProgram(Program("News"), WorkGroup()));
  ASSERT_TRUE(reliability_test::Eventually([this] { return Work()->count == 4; }));
  for (int i = 0; i < Work()->count; ++i) EXPECT_TRUE(Work()->Entry(i).title) << i;
}

TEST_F(HeapFault, NoTitleHeapForAMoveShows217AndLeavesTheOrder) {
  ASSERT_TRUE(StartWith());
  const std::string app = programs::OrderAppName(WorkGroup());
  const auto before = Starter().profile->Read(app, programs::kOrderKey);
  ASSERT_TRUE(before);
  // Only the move's own copy of the order record, which it takes under the program list's lock.
  vantry::SetHeapFault(
      [](const vantry::Heap& h, size_t) { return &h == Starter().titleHeap.get() && Starter().profile->Locked(); });
  EXPECT_EQ(pallaster::MoveItem(WorkClient(), Work(), Work()->Entry(0).handle, 0, Work()->count, 1), 0);
  vantry::SetHeapFault(nullptr);
  EXPECT_EQ(BoxIds(), std::vector<uint16_t>{217});
  EXPECT_EQ(Starter().profile->Read(app, programs::kOrderKey), before);
  EXPECT_FALSE(Starter().profile->Locked()) << "the program list is unlocked on the way out";
}

TEST_F(HeapFault, NoScratchHeapForAnOpenShows290AndStartsNothing) {
  ASSERT_TRUE(StartWith());
  vantry::SetHeapFault([](const vantry::Heap& h, size_t n) {
    return &h == Starter().scratchHeap.get() && n >= pallaster::kDetailsBufferBytes;
  });
  Command(WorkClient(), 101);
  vantry::SetHeapFault(nullptr);
  ASSERT_EQ(BoxIds(), std::vector<uint16_t>{290});
  EXPECT_EQ(Boxes()[0].owner, 0u);
  EXPECT_EQ(Boxes()[0].style, pallaster::StyleOf(pallaster::MessageBoxStyle::Stop));
  EXPECT_EQ(Starter().scratchHeap->Used(), 0u) << "nothing of the open is left behind";
}

}  // namespace
