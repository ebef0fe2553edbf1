// A command's message box runs a nested loop, and whatever arrives meanwhile is handled inside it:
// another process adds a program to the window's group (its items are rebuilt), or replaces the
// whole program list (the window itself goes and another opens for the group). The command then
// goes on after the box, and must find the window's table as it is now, or not at all. The box is
// 222, shown because the profile cannot be written (a full disk) when the setting is stored.
#include <functional>
#include <thread>

#include "reliability_fixture.h"
#include "views/list/list_view.h"

namespace {

using pallaster::Starter;
using reliability_test::BoxIds;
using reliability_test::Boxes;

// What happens elsewhere while the first box is up; the box waits until the window has heard of it.
std::function<void()> gWhileBoxRuns;

uint16_t BoxThatRunsTheQueue(const pallaster::ShownMessage& box) {
  Boxes().push_back(box);
  if (auto meanwhile = std::exchange(gWhileBoxRuns, nullptr)) meanwhile();
  return pallaster::kBoxOk;
}

// Another process's change, made on a thread of its own through its own connection to the profile.
template <typename Body>
void ElsewhereChange(const std::string& profilePath, Body body) {
  std::thread other([&] {
    auto opened = profile::ProfileStore::Open(profilePath);
    ASSERT_TRUE(opened.store) << opened.message;
    auto service = programs::ProgramListService::Open(*opened.store);
    ASSERT_TRUE(service);
    body(*service);
  });
  other.join();
}

enum class Meanwhile { ProgramAdded, WholeListReplaced };

struct BoxCase {
  const char* name;
  uint16_t command;
  Meanwhile meanwhile;
};

constexpr BoxCase kCases[] = {
    {"AutoArrangeWhileAProgramIsAdded", 404, Meanwhile::ProgramAdded},
    {"AutoArrangeWhileTheWholeListIsReplaced", 404, Meanwhile::WholeListReplaced},
    {"MinimizeOnUseWhileAProgramIsAdded", 206, Meanwhile::ProgramAdded},
    {"MinimizeOnUseWhileTheWholeListIsReplaced", 206, Meanwhile::WholeListReplaced},
    {"TextViewWhileAProgramIsAdded", pallaster::kViewText, Meanwhile::ProgramAdded},
    {"TextViewWhileTheWholeListIsReplaced", pallaster::kViewText, Meanwhile::WholeListReplaced},
};

class ChangesDuringBox : public reliability_test::FaultTest, public testing::WithParamInterface<BoxCase> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    ASSERT_TRUE(StartWith([this] { return fullDisk_; }));
    pallaster::SetMessageBoxShower(&BoxThatRunsTheQueue);
    ASSERT_TRUE(WorkFrame());
    ASSERT_EQ(Work()->count, 2);
  }
  void TearDown() override {
    gWhileBoxRuns = nullptr;
    FaultTest::TearDown();
  }

  bool fullDisk_ = false;
};

TEST_P(ChangesDuringBox, TheCommandGoesOnWithTheWindowAsItIsAfterTheBox) {
  const BoxCase& c = GetParam();
  const vantry::Hwnd client = WorkClient();
  const uint32_t group = WorkGroup();
  gWhileBoxRuns = [&] {
    if (c.meanwhile == Meanwhile::ProgramAdded) {
      ElsewhereChange(profilePath_, [&](programs::ProgramListService& s) { ASSERT_TRUE(s.AddProgram(Program("Mail"), group)); });
      ASSERT_TRUE(reliability_test::Eventually([&] {
        const pallaster::ItemTable* t = pallaster::TableOfClient(client);
        return t && t->count == 3;
      })) << "the box's loop rebuilds the window's items";
    } else {
      ElsewhereChange(profilePath_, [](programs::ProgramListService& s) {
        programs::GroupContent work{"Work", programs::kFlagOpenAtStartup, {}};
        programs::ProgramDefinition p;
        p.type = programs::kTypeVantry;
        p.title = "Mail";
        p.executable = "/bin/true";
        work.programs.push_back(p);
        ASSERT_TRUE(s.ReplaceAll({work}));
      });
      ASSERT_TRUE(reliability_test::Eventually([&] { return !vantry::IsWindow(client) && WorkFrame(); }))
          << "the box's loop closes the window and opens the group's new one";
    }
  };
  fullDisk_ = true;
  Command(client, c.command);
  fullDisk_ = false;

  ASSERT_EQ(BoxIds(), std::vector<uint16_t>{222});
  EXPECT_FALSE(gWhileBoxRuns) << "the change came while the box was up";
  if (c.meanwhile == Meanwhile::ProgramAdded) {
    ASSERT_EQ(WorkClient(), client);
    EXPECT_EQ(Work()->count, 3);
    // The command's own change stays in memory.
    if (c.command == 404) {
      EXPECT_TRUE(Work()->flags & pallaster::kTableAutoArrange);
    } else if (c.command == 206) {
      EXPECT_TRUE(Work()->flags & pallaster::kTableMinimizeOnUse);
    } else {
      EXPECT_EQ(Work()->viewMode, pallaster::kViewText);
    }
  } else {
    EXPECT_FALSE(vantry::IsWindow(client));
    ASSERT_TRUE(Work());
    EXPECT_EQ(Work()->count, 1);
    EXPECT_STREQ(Work()->Entry(0).title, "Mail");
  }
  // Everything still answers: the next change is stored and shows nothing.
  Boxes().clear();
  Command(WorkClient(), pallaster::kViewName);
  reliability_test::Settle();
  EXPECT_TRUE(Boxes().empty());
}

// A program dragged out of a list view into another group, to a place there that cannot be stored
// for want of memory (217). While that box is up another process removes a program before the
// dragged one in its old group, whose items are rebuilt. When the dragged program then leaves its
// old group, the selection there stays on the item it is on.
class MoveDuringBox : public reliability_test::FaultTest {
 protected:
  void TearDown() override {
    gWhileBoxRuns = nullptr;
    FaultTest::TearDown();
  }
};

TEST_F(MoveDuringBox, TheOldGroupKeepsItsSelectionWhenItChangesDuringTheMovesBox) {
  WithService([](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Source", programs::kFlagOpenAtStartup).ValueOr(0);
    ASSERT_TRUE(g);
    for (const char* t : {"X", "Moved", "Kept", "Last"}) ASSERT_TRUE(s.AddProgram(Program(t), g));
  });
  ASSERT_TRUE(StartWith());
  pallaster::SetMessageBoxShower(&BoxThatRunsTheQueue);
  const uint32_t group = Service().FindGroup("Source");
  const int g = pallaster::FindItemByHandle(*GroupList(), group);
  ASSERT_GE(g, 0);
  const vantry::Hwnd source = vantry::FrameControl(GroupList()->Entry(g).window, vantry::FID_CLIENT);
  pallaster::ItemTable* from = pallaster::TableOfClient(source);
  ASSERT_TRUE(from);
  ASSERT_EQ(from->count, 4);
  // "Moved" is selected and pressed for the drag, which ends before the first program of "Work".
  vantry::SetFocus(source);
  from->selected = from->current = from->pressed = 1;
  pallaster::ListDrag().lastIndex = 0;

  gWhileBoxRuns = [&] {
    ElsewhereChange(profilePath_, [&](programs::ProgramListService& s) {
      ASSERT_TRUE(s.RemoveProgram(s.FindProgram(group, "X")));
    });
    ASSERT_TRUE(reliability_test::Eventually([&] {
      const pallaster::ItemTable* t = pallaster::TableOfClient(source);
      return t && t->count == 3;
    })) << "the box's loop rebuilds the old group's items";
  };
  // Only the move's own copy of the order record, which it takes under the program list's lock.
  vantry::SetHeapFault(
      [](const vantry::Heap& h, size_t) { return &h == Starter().titleHeap.get() && Starter().profile->Locked(); });
  EXPECT_EQ(pallaster::DropItem(WorkClient(), *Work(), vantry::MakeParam(pallaster::kDragProgram, 1)), 1);
  vantry::SetHeapFault(nullptr);
  ASSERT_EQ(BoxIds(), std::vector<uint16_t>{217});
  EXPECT_FALSE(gWhileBoxRuns) << "the change came while the box was up";
  const std::string selected = from->Entry(from->selected).title;

  ASSERT_TRUE(reliability_test::Eventually([&] { return from->count == 2; }));
  ASSERT_TRUE(reliability_test::Eventually([&] { return Work()->count == 3; }));
  ASSERT_GE(from->selected, 0);
  EXPECT_EQ(std::string(from->Entry(from->selected).title), selected);
}

INSTANTIATE_TEST_SUITE_P(Commands, ChangesDuringBox, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

}  // namespace
