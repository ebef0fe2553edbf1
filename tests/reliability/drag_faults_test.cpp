// Drags of a program into another group window that fail underneath, in the list views (button 2)
// and in the Icon view (button 1): the add refused because the profile cannot be written (215,
// nothing moves), the old program that cannot be removed after a move (207, a copy is left), no
// ScratchHeap for the work buffer (290, nothing happens), and a move within a group whose commit
// fails (not written, no box).
#include <atomic>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "icon_fixture.h"
#include "launch/details_buffer.h"
#include "model/order.h"
#include "profile_fault.h"
#include "vantry/heap.h"

namespace {

using pallaster_test::IconTest;
using reliability_test::Fault;

struct DragCase {
  const char* name;
  const char* from;  // group the program leaves
  const char* to;    // group it goes to
};
// Two list views (Name, Text) and two windows in the Icon view.
constexpr DragCase kDrags[] = {{"ListView", "A", "B"}, {"IconView", "C", "D"}};

class DragFaults : public IconTest {
 protected:
  void Open() {
    ASSERT_NO_FATAL_FAILURE(MakeGroups({{"A", {"a1", "a2"}},
                                        {"B", {"b1"}, pallaster::kViewText},
                                        {"C", {"c1", "c2"}, pallaster::kViewIcon},
                                        {"D", {"d1"}, pallaster::kViewIcon}}));
    BeforeStart();
    ASSERT_TRUE(Start());
    Idle();
    const int32_t w = 3 * M().cellWidth + 5, h = 2 * M().cellHeight;
    PlaceClient(Frame("A"), 20, 450, 300, Rows(4, RowHeight()));
    PlaceClient(Frame("B"), 520, 450, 300, Rows(4, Starter().lineHeight));
    PlaceClient(Frame("C"), 20, 150, w, h);
    PlaceClient(Frame("D"), 520, 150, w, h);
    PlaceClient(Starter().groupListFrame, 350, 660, 200, Rows(2, RowHeight()));
  }
  virtual void BeforeStart() {}

  // Drags the first program of a case's source into its target: a move. Drags one after another
  // take hold of a list row `dx` apart, so that two presses make no double click.
  std::string DragFirst(const DragCase& c, int32_t dx = 0) {
    const vantry::Hwnd from = Client(c.from), to = Client(c.to);
    const std::string title = Table(from)->Entry(0).title;
    if (Table(from)->viewMode == pallaster::kViewIcon) {
      const gpi::Point grab = IconAt(from, title);
      DragIcon({grab.x + dx / 8, grab.y}, OnScreen(to, {M().cellWidth + 30, 20}), 1);
    } else {
      const pallaster::RowBox b = pallaster::RowRect(to, *Table(to), 0, false);
      const gpi::Point grab = TitleOf(from, 0);
      Drag({grab.x + dx, grab.y}, OnScreen(to, {100, b.rect.yTop - 2}));
    }
    Idle();
    return title;
  }
  void Settle() {
    for (int i = 0; i < 20; ++i) {
      Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::vector<uint16_t> ShownIds() {
    std::vector<uint16_t> ids;
    for (const auto& m : pallaster::ShownMessages()) ids.push_back(m.id);
    return ids;
  }
  void ExpectBox(const pallaster::ShownMessage& m, vantry::Hwnd owner, const std::string& text) {
    EXPECT_EQ(m.owner, owner);
    EXPECT_EQ(m.style, pallaster::StyleOf(pallaster::MessageBoxStyle::Stop));
    EXPECT_EQ(m.text, text);
  }
  static std::string Text215(const std::string& t) {
    return "Cannot copy " + t + ".  The new program title must be valid and unique within the group.  (VYV4009)";
  }
  static std::string Text207(const std::string& t) {
    return "Cannot delete " + t + ".  Make sure that the disk that contains the file INI is not full and is not "
           "write-protected.  Also check that the file INI is not read-only.  (VYV4001)";
  }
};

class DragWriteFault : public DragFaults, public testing::WithParamInterface<Fault> {
 protected:
  void SetUp() override {
    DragFaults::SetUp();
    fault_.emplace(GetParam(), profilePath_);
  }
  void TearDown() override {
    fault_.reset();
    DragFaults::TearDown();
  }
  void BeforeStart() override { startOptions_ = fault_->Prepare(); }
  std::optional<reliability_test::ProfileFault> fault_;
};

TEST_P(DragWriteFault, AnAddThatCannotBeStoredShows215AndMovesNothing) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(fault_->Begin());
  for (const DragCase& c : kDrags) {
    SCOPED_TRACE(c.name);
    const auto from = Stored(c.from), to = Stored(c.to);
    pallaster::ClearShownMessages();
    const std::string title = DragFirst(c);
    const auto shown = pallaster::ShownMessages();
    ASSERT_EQ(ShownIds(), std::vector<uint16_t>{215});
    ExpectBox(shown[0], Client(c.to), Text215(title));
    EXPECT_EQ(pallaster::PendingDropPoint(), pallaster::kNoDropPoint);
    EXPECT_EQ(Stored(c.from), from);
    EXPECT_EQ(Stored(c.to), to);
    Settle();
    EXPECT_EQ(Shown(Client(c.from)), from);
    EXPECT_EQ(Shown(Client(c.to)), to);
  }
  if (!fault_->Release()) return;
  // The store takes the same drags again.
  for (const DragCase& c : kDrags) {
    SCOPED_TRACE(c.name);
    pallaster::ClearShownMessages();
    const std::string title = DragFirst(c);
    EXPECT_TRUE(pallaster::ShownMessages().empty());
    auto to = Stored(c.to);
    EXPECT_NE(std::find(to.begin(), to.end(), title), to.end());
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, DragWriteFault, reliability_test::kAllFaults, reliability_test::FaultName);

// The disk fills right after the add: the first k writes go through, every later one fails. The
// smallest k that lets the add in leaves the removal from the old group to fail.
class DragRemoveFault : public DragFaults {
 protected:
  void BeforeStart() override {
    startOptions_.writeFault = [this] { return allowance_.fetch_sub(1) <= 0; };
  }
  std::atomic<int> allowance_{INT_MAX};
};

TEST_F(DragRemoveFault, AMoveWhoseOldProgramCannotBeRemovedShows207AndLeavesACopy) {
  ASSERT_NO_FATAL_FAILURE(Open());
  for (const DragCase& c : kDrags) {
    SCOPED_TRACE(c.name);
    const std::string title = Table(Client(c.from))->Entry(0).title;
    bool added = false;
    for (int k = 0; k < 400 && !added; ++k) {
      pallaster::ClearShownMessages();
      allowance_ = k;
      DragFirst(c, k % 2 ? 40 : 0);
      allowance_ = INT_MIN / 2;
      const auto to = Stored(c.to);
      added = std::find(to.begin(), to.end(), title) != to.end();
      if (!added) {
        ASSERT_EQ(ShownIds(), std::vector<uint16_t>{215}) << k;
      }
    }
    ASSERT_TRUE(added);
    const auto shown = pallaster::ShownMessages();
    ASSERT_FALSE(shown.empty());
    ExpectBox(shown.back(), Starter().groupListClient, Text207(title));
    const auto from = Stored(c.from);
    EXPECT_NE(std::find(from.begin(), from.end(), title), from.end()) << "the old program stays";
    allowance_ = INT_MAX;
    Settle();
    EXPECT_EQ(Shown(Client(c.from)), Stored(c.from));
  }
}

// A move within a group whose order record is written but whose commit then fails (the write is
// part of the lock's transaction, which the failed commit rolls back): the move answers "not
// written", as for a failed write. Each write of the profile fails in turn, so that every step of
// the move meets the full disk once; whatever the move answers is what the profile holds.
class MoveCommitFault : public DragRemoveFault {};

TEST_F(MoveCommitFault, AMoveAnswersWrittenOnlyWhenItsOrderIsStored) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const vantry::Hwnd client = Client("A");
  bool moved = false;
  for (int k = 0; k < 50 && !moved; ++k) {
    SCOPED_TRACE(k);
    const std::vector<std::string> before = Stored("A");
    pallaster::ItemTable* table = Table(client);
    ASSERT_NE(table, nullptr);
    pallaster::ClearShownMessages();
    allowance_ = k;
    const int written = pallaster::MoveItem(client, table, table->Entry(0).handle, 0, table->count, 1);
    allowance_ = INT_MAX;
    const std::vector<std::string> after = Stored("A");
    EXPECT_EQ(written != 0, after != before);
    EXPECT_TRUE(ShownIds().empty());
    moved = written != 0;
  }
  EXPECT_TRUE(moved);
  Settle();
  EXPECT_EQ(Shown(client), Stored("A"));
}

// No ScratchHeap for the work buffer of a drop: 290 with no owner, nothing moves, nothing is left.
class DragHeapFault : public DragFaults {
 protected:
  void TearDown() override {
    vantry::SetHeapFault(nullptr);
    DragFaults::TearDown();
  }
};

TEST_F(DragHeapFault, NoScratchHeapForTheDropShows290AndMovesNothing) {
  ASSERT_NO_FATAL_FAILURE(Open());
  vantry::SetHeapFault([](const vantry::Heap& h, size_t n) {
    return &h == pallaster::Starter().scratchHeap.get() && n >= pallaster::kDetailsBufferBytes;
  });
  for (const DragCase& c : kDrags) {
    SCOPED_TRACE(c.name);
    const auto from = Stored(c.from), to = Stored(c.to);
    pallaster::ClearShownMessages();
    DragFirst(c);
    const auto shown = pallaster::ShownMessages();
    ASSERT_EQ(ShownIds(), std::vector<uint16_t>{290});
    EXPECT_EQ(shown[0].owner, 0u);
    EXPECT_EQ(shown[0].style, pallaster::StyleOf(pallaster::MessageBoxStyle::Stop));
    EXPECT_EQ(Stored(c.from), from);
    EXPECT_EQ(Stored(c.to), to);
    EXPECT_EQ(Starter().scratchHeap->Used(), 0u) << "nothing of the drop is left behind";
    // A drop that added nothing leaves no place waiting for the next new icon.
    EXPECT_EQ(pallaster::PendingDropPoint(), pallaster::kNoDropPoint);
  }
}

}  // namespace
