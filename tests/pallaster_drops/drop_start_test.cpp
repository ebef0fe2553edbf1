// Files dropped on a program start it with their names: once per file, or once with all of them
// when the drop says so; each name reaches the program as one argument, whatever it holds. The
// program is a real script that keeps one record per start.
#include "drop_fixture.h"
#include "windows/file_drop.h"

namespace {

using drops_test::DropStart;
namespace fs = std::filesystem;

TEST_F(DropStart, OneStartPerFile) {
  StartWithViewer();
  Drop("/data/a.txt\n/data/my notes.txt\n", 0);
  EXPECT_EQ(Starts(2), (std::vector<std::string>{"[/data/a.txt]\n", "[/data/my notes.txt]\n"}));
}

TEST_F(DropStart, OneStartWithAllNames) {
  StartWithViewer("-v");
  Drop("/data/a.txt\n/data/my notes.txt\n/data/c", 1);
  EXPECT_EQ(Starts(1), (std::vector<std::string>{"[-v]\n[/data/a.txt]\n[/data/my notes.txt]\n[/data/c]\n"}));
}

// Other programs may name files with tabs and double quotes: each stays one argument.
TEST_F(DropStart, NamesThatLookLikeQuotingStayOneArgument) {
  StartWithViewer();
  Drop("/d/say \"hi\" -x\n/d/tab\there\n/d/\"", 1);
  EXPECT_EQ(Starts(1), (std::vector<std::string>{"[/d/say \"hi\" -x]\n[/d/tab\there]\n[/d/\"]\n"}));
}

// A name with a blank is reshaped by the pattern first and then passed as one argument, never with
// quotes the program sees; the arguments after it stay where they were.
TEST_F(DropStart, ANameWithABlankIsReshapedThenPassedAsOneArgument) {
  StartWithViewer("-x %*.bak -y");
  Drop("/data/my notes.txt", 0);
  EXPECT_EQ(Starts(1), std::vector<std::string>{"[-x]\n[/data/my notes.bak]\n[-y]\n"});
  fs::remove_all(dir_.Path() / "starts");
  fs::create_directories(dir_.Path() / "starts");
  Drop("/data/my notes.txt\n/data/plain.txt\n", 1);
  EXPECT_EQ(Starts(1), std::vector<std::string>{"[-x]\n[/data/my notes.bak]\n[/data/plain.bak]\n[-y]\n"});
}

// Each start of a drop asks (the program's working directory is missing) before it starts, and
// while the first box is up another connection to the profile removes a program of the group; the
// box's loop rebuilds the window's items. The second name still goes to the program it was dropped
// on, and when that is the one removed, to none: never to the program now in its old place.
struct RemovedDuringBox {
  const char* removed;
  std::vector<uint16_t> boxes;
  std::vector<std::string> starts;
};

class DropWhileTheGroupChanges : public DropStart, public testing::WithParamInterface<RemovedDuringBox> {};

TEST_P(DropWhileTheGroupChanges, EveryNameGoesToTheProgramDroppedOnOrToNone) {
  const RemovedDuringBox& c = GetParam();
  uint32_t removed = 0;
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    // The same script for all three; the others' parameters tell their starts apart.
    for (const auto& [title, parameters] : {std::pair{"Other", "other"}, {"Viewer", ""}, {"Third", "third"}}) {
      programs::ProgramDefinition def;
      def.type = programs::kTypeVantry;
      def.title = title;
      def.executable = script_.string();
      def.parameters = parameters;
      def.directory = "C:\\Missing";
      const uint32_t h = AddProgram(s, g, def);
      ASSERT_TRUE(h);
      if (std::string(title) == c.removed) removed = h;
    }
  });
  ASSERT_TRUE(StartWithDrives());
  client_ = ToolsClient();
  ASSERT_TRUE(client_);
  launch_test::Boxes().answers = {pallaster::kBoxYes, pallaster::kBoxYes};
  launch_test::Boxes().onShow = [&](const pallaster::ShownMessage&) {
    if (launch_test::Boxes().shown.size() != 1) return;
    WithService([&](programs::ProgramListService& s) { ASSERT_TRUE(s.RemoveProgram(removed)); });
    ASSERT_TRUE(pallaster_test::HandledUntil([&] {
      const pallaster::ItemTable* t = pallaster::TableOfClient(client_);
      return t && t->count == 2;
    })) << "the box's loop rebuilds the window's items";
  };
  Drop("/data/a\n/data/b\n", 0);
  std::vector<uint16_t> shown;
  for (const auto& b : launch_test::Boxes().shown) shown.push_back(b.id);
  // Every start asks first: one box more would be one start more.
  EXPECT_EQ(shown, c.boxes);
  EXPECT_EQ(Starts(c.starts.size()), c.starts);
}

INSTANTIATE_TEST_SUITE_P(Removed, DropWhileTheGroupChanges,
                         testing::Values(RemovedDuringBox{"Other", {221, 221}, {"[/data/a]\n", "[/data/b]\n"}},
                                         RemovedDuringBox{"Viewer", {221}, {"[/data/a]\n"}}),
                         [](const testing::TestParamInfo<RemovedDuringBox>& p) {
                           return std::string(p.param.removed) + "Removed";
                         });

// The names of one start go on as they are, one per line: the substitution makes each one argument.
TEST(DropParameters, NamesGoOnOnePerLineAsTheyAre) {
  struct Row {
    const char* names;
    const char* parameters;
  } rows[] = {
      {"a\nb c\nd", "a\nb c\nd\n"},
      {"a\nb c\nd\n", "a\nb c\nd\n"},
      {"one", "one\n"},
      {"", ""},
      {"x\n\ny", "x\ny\n"},
      {"say \"hi\"", "say \"hi\"\n"},
      {"tab\tname", "tab\tname\n"},
  };
  for (const Row& r : rows) EXPECT_EQ(pallaster::BuildDropParameters(r.names).value_or("(none)"), r.parameters) << r.names;
}

}  // namespace
