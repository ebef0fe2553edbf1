// Opening several items one after another, each of which may run a prompt or a box: a group that
// starts its programs when opened, and the groups that open at start-up. Another connection to the
// profile (as another process would) changes the list while the prompt or the box is up, and the
// window's items are rebuilt inside its loop; the items still to come must be the ones that were
// meant, never the items that now sit at their old places.
#include "launch_fixture.h"
#include "windows/item_window.h"

namespace {

using launch_test::LaunchTest;
using pallaster::Starter;

class OpenWhileItemsChange : public LaunchTest {
 protected:
  // The window of a group, 0 when it is not open.
  vantry::Hwnd WindowOf(const std::string& title) {
    const pallaster::ItemTable* groups = GroupList();
    for (int i = 0; groups && i < groups->count; ++i)
      if (title == groups->Entry(i).title) return groups->Entry(i).window;
    return 0;
  }
  int CountOf(vantry::Hwnd frame) {
    const pallaster::ItemTable* t = pallaster::TableOfFrame(frame);
    return t ? t->count : -1;
  }
};

// The first program's prompt is up when it is removed: the group's other programs still start.
TEST_F(OpenWhileItemsChange, AGroupStartsEachOfItsProgramsWhenOneGoesDuringAPrompt) {
  uint32_t first = 0;
  WithService([&](programs::ProgramListService& s) {
    // Start-up opens the selected group, the first one, when none is marked.
    ASSERT_TRUE(s.CreateGroup("Main", 0));
    const uint32_t g = s.CreateGroup("Tools", programs::kFlagRunOnOpen).ValueOr(0);
    first = AddProgram(s, g, RecorderProgram("First", "[Which file?]"));
    ASSERT_TRUE(first);
    for (const char* t : {"Second", "Third"}) ASSERT_TRUE(AddProgram(s, g, RecorderProgram(t, "")));
  });
  ASSERT_TRUE(StartWithDrives());
  launch_test::DialogAnswer answer = launch_test::Typed("notes.txt");
  answer.meanwhile = [&] {
    WithService([&](programs::ProgramListService& s) { ASSERT_TRUE(s.RemoveProgram(first)); });
    ASSERT_TRUE(pallaster_test::HandledUntil([&] { return CountOf(WindowOf("Tools")) == 2; }))
        << "the prompt's loop rebuilds the group's items";
  };
  AnswerNextDialog(std::move(answer));
  ASSERT_TRUE(ToolsClient());

  EXPECT_EQ(WaitForArgs("First"), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(WaitForArgs("Second"), std::vector<std::string>{});
  EXPECT_EQ(WaitForArgs("Third"), std::vector<std::string>{});
  EXPECT_TRUE(launch_test::Boxes().shown.empty());
}

// At start-up the last marked group opens first; its program's box is up when a hidden group that
// comes before the other marked group is shown (and marked). The other marked group still opens,
// and the group that came meanwhile does not.
TEST_F(OpenWhileItemsChange, StartUpOpensTheMarkedGroupsWhenTheListChangesDuringABox) {
  uint32_t hidden = 0;
  WithService([&](programs::ProgramListService& s) {
    hidden = s.CreateGroup("Hidden", programs::kFlagHidden).ValueOr(0);
    ASSERT_TRUE(hidden);
    ASSERT_TRUE(s.CreateGroup("Alpha", programs::kFlagOpenAtStartup));
    const uint32_t beta = s.CreateGroup("Beta", programs::kFlagOpenAtStartup | programs::kFlagRunOnOpen).ValueOr(0);
    // Its working directory is missing: the start asks whether to go on.
    programs::ProgramDefinition asks = RecorderProgram("Asks", "");
    asks.directory = "C:\\Missing";
    ASSERT_TRUE(AddProgram(s, beta, asks));
  });
  launch_test::Boxes().answers = {pallaster::kBoxYes};
  launch_test::Boxes().onShow = [&](const pallaster::ShownMessage& box) {
    if (box.id != 221) return;
    WithService([&](programs::ProgramListService& s) { ASSERT_TRUE(s.SetFlags(hidden, programs::kFlagOpenAtStartup)); });
    ASSERT_TRUE(pallaster_test::HandledUntil([&] { return GroupList() && GroupList()->count == 3; }))
        << "the box's loop rebuilds the group list";
  };
  ASSERT_TRUE(StartWithDrives());

  ASSERT_EQ(launch_test::Boxes().shown.size(), 1u);
  EXPECT_EQ(launch_test::Boxes().shown[0].id, 221);
  EXPECT_TRUE(WindowOf("Beta"));
  EXPECT_TRUE(WindowOf("Alpha")) << "the marked group that was listed at start-up opens";
  EXPECT_FALSE(WindowOf("Hidden")) << "a group listed only since then stays closed";
  EXPECT_TRUE(Recorded("Asks", std::chrono::seconds(20)));
}

}  // namespace
