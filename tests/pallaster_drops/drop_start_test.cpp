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
