// A command's message box runs a nested loop, and whatever arrives meanwhile is handled inside it:
// another process adds a program to the window's group (its items are rebuilt), or replaces the
// whole program list (the window itself goes and another opens for the group). The command then
// goes on after the box, and must find the window's table as it is now, or not at all. The box is
// 222, shown because the profile cannot be written (a full disk) when the setting is stored.
#include <functional>
#include <thread>

#include "reliability_fixture.h"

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

INSTANTIATE_TEST_SUITE_P(Commands, ChangesDuringBox, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BoxCase>& p) { return std::string(p.param.name); });

}  // namespace
