// Files whose names are written to break out of quoting, dropped on programs: on the command
// processor with "/c" and "/k" commands that put the name bare, in single quotes, in double quotes
// and reshaped by a pattern, run by the real /bin/sh; and on a program with the same templates.
// No name ever runs anything (the marker file a name would create never appears, once the shell has
// ended), and each name reaches the program whole and as it is, or the start fails visibly.
#include <gtest/gtest.h>

#include "drop_fixture.h"

namespace {

using drops_test::DropStart;
namespace fs = std::filesystem;

// 250 bytes of blanks, quotes and commands.
std::string LongName() {
  std::string name = "/d/' \" ; $(touch PWNED) `touch PWNED` ";
  return name + std::string(250 - name.size() - 2, 'n') + ".c";
}

// The names, each with one dot in its last part so that "%*.x" turns its ".c" into ".x".
std::vector<std::string> HostileNames() {
  return {
      "/d/x;touch${IFS}PWNED;#.c",
      "/d/$(touch PWNED).c",
      "/d/`touch PWNED`.c",
      "/d/it's'; touch PWNED; '.c",
      "/d/say \"hi\"; touch PWNED \".c",
      "/d/back\\slash'$(touch PWNED)\\'.c",
      "/d/end with backslash\\\\.c",
      "/d/tab\tand\rreturn;touch PWNED.c",
      LongName(),
  };
}

std::string Reshaped(const std::string& name) { return name.substr(0, name.size() - 2) + ".x"; }

class HostileDrops : public DropStart {
 protected:
  struct Program {
    std::string title;
    std::string parameters;
    bool shell;
  };

  // The terminal runs its program in place, with no input: the real ones need a display, and
  // are tried in terminal_names_test.cpp.
  void StartWith(const std::vector<Program>& programs) {
    const fs::path term = dir_.Path() / "bin/passterm";
    std::ofstream(term) << "#!/bin/sh\nwhile [ $# -gt 0 ] && [ \"$1\" != -e ]; do shift; done\nshift\n"
                        << "exec \"$@\" < /dev/null\n";
    ::chmod(term.c_str(), 0755);
    settings.terminal = term.string();
    settings.shell = "/bin/sh";
    fs::create_directories(dir_.Path() / "work");
    WithService([&](programs::ProgramListService& s) {
      const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
      for (const Program& p : programs) {
        programs::ProgramDefinition def;
        def.type = p.shell ? programs::kTypeWindowedText : programs::kTypeVantry;
        def.title = p.title;
        def.executable = p.shell ? "" : script_.string();
        def.parameters = p.parameters;
        def.directory = (dir_.Path() / "work").string();
        ASSERT_TRUE(AddProgram(s, g, def));
      }
    });
    ASSERT_TRUE(StartWithDrives());
    client_ = ToolsClient();
    ASSERT_TRUE(client_);
    // Every program's row in view, so that a drop can land on it.
    const vantry::Hwnd frame = vantry::QueryWindow(client_, vantry::Relation::Parent);
    vantry::SetWindowPos(frame, 0, 0, 0, 600, 700, vantry::SWP_MOVE | vantry::SWP_SIZE);
  }

  // Drops one name and answers the arguments its start recorded, "(refused: CAUSE)" when a box
  // said it did not start, once every process it started has ended.
  std::string DropAndWait(const std::string& title, const std::string& name) {
    launch_test::Boxes().shown.clear();
    for (const auto& e : fs::directory_iterator(dir_.Path() / "starts")) fs::remove(e.path());
    Drop(name, 0, title);
    EXPECT_TRUE(launch_test::Eventually([] { return session::ListSessions().empty(); }));
    std::string record;
    for (const auto& e : fs::directory_iterator(dir_.Path() / "starts")) {
      if (!e.path().filename().string().starts_with("start.")) continue;
      std::ifstream in(e.path());
      record += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      fs::remove(e.path());
    }
    const auto& shown = launch_test::Boxes().shown;
    if (!shown.empty()) {
      EXPECT_TRUE(record.empty()) << "a start that failed ran all the same";
      EXPECT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].id, 264);
      return "(refused: " + shown[0].text.substr(shown[0].text.rfind('\n') + 1) + ")";
    }
    return record;
  }
};

TEST_F(HostileDrops, NoNameRunsAnythingAndEachArrivesWholeOrTheStartFails) {
  const std::string keep = script_.string();
  const std::vector<Program> programs = {
      {"c bare", "/c " + keep + " %", true},
      {"c single", "/c " + keep + " '%'", true},
      {"c double", "/c " + keep + " \"%\"", true},
      {"c pattern", "/c " + keep + " %*.x", true},
      {"c single pattern", "/c " + keep + " '%*.x' -q", true},
      {"c double pattern", "/c " + keep + " \"%*.x\" -q", true},
      {"k bare", "/k " + keep + " %", true},
      {"k single", "/k " + keep + " '%'", true},
      {"k double", "/K " + keep + " \"%\"", true},
      {"k pattern", "/k " + keep + " %*.x", true},
      {"program bare", "%", false},
      {"program double", "\"%\"", false},
      {"program pattern", "-x %*.x -y", false},
      {"program option", "--output-file=%", false},
  };
  StartWith(programs);
  for (const Program& p : programs) {
    const bool pattern = p.parameters.find("%*.x") != std::string::npos;
    const bool dashes = p.parameters.find(" -") != std::string::npos;
    for (const std::string& name : HostileNames()) {
      const std::string arrived = DropAndWait(p.title, name);
      std::string expected = "[" + (pattern ? Reshaped(name) : name) + "]\n";
      if (p.title == "program pattern") expected = "[-x]\n" + expected + "[-y]\n";
      else if (p.title == "program option") expected = "[--output-file=" + name + "]\n";
      else if (dashes) expected += "[-q]\n";
      // Quoted for the program's splitting, the long name still fits the parameters alone (253
      // bytes and the blank put first), but no longer with "-x" and "-y" or after the option.
      if ((p.title == "program option" || p.title == "program pattern") && name == LongName())
        expected = "(refused: File name too long: " + name + ")";
      EXPECT_EQ(arrived, expected) << p.title << " / " << name;
      EXPECT_FALSE(fs::exists(dir_.Path() / "work/PWNED")) << p.title << " / " << name;
      fs::remove(dir_.Path() / "work/PWNED");
    }
  }
}

// Several names for one start are several arguments, each whole; a name too long for any start is
// refused with the cause, and the other names of the drop still start.
TEST_F(HostileDrops, SeveralNamesForOneStartAndANameTooLong) {
  const std::string keep = script_.string();
  StartWith({{"all", "/c " + keep + " % -end", true}, {"plain", "-a %", false}});
  const std::vector<std::string> names = HostileNames();
  std::string joined, expected;
  for (size_t i = 0; i < 4; ++i) {
    joined += names[i] + "\n";
    expected += "[" + names[i] + "]\n";
  }
  Drop(joined, 1, "all");
  EXPECT_EQ(Starts(1), std::vector<std::string>{expected + "[-end]\n"});
  EXPECT_TRUE(launch_test::Eventually([] { return session::ListSessions().empty(); }));
  EXPECT_FALSE(fs::exists(dir_.Path() / "work/PWNED"));
  EXPECT_TRUE(launch_test::Boxes().shown.empty());

  const std::string tooLong = "/d/" + std::string(257, 'n');
  EXPECT_EQ(DropAndWait("all", tooLong), "(refused: File name too long: " + tooLong + ")");
  EXPECT_EQ(DropAndWait("plain", tooLong), "(refused: File name too long: " + tooLong + ")");
  EXPECT_EQ(DropAndWait("plain", tooLong.substr(0, 255)), "[-a]\n[" + tooLong.substr(0, 255) + "]\n");
}

}  // namespace
