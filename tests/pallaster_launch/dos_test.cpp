// DOS programs: the command block byte for byte with its length limits, and programs typed into
// the platform's DOS session (the recorder playing DOSBox), its busy device and its task-list title.
#include "launch_fixture.h"

#include "launch/dos.h"
#include "vantry/tasklist.h"

namespace {

using launch_test::LaunchTest;
namespace fs = std::filesystem;

std::string Line(const std::string& command) { return std::string("\x80 ") + command + "\r"; }

std::string Block(const char* dir, const char* exe, const char* params, uint16_t* refused = nullptr) {
  std::vector<uint8_t> block;
  const uint16_t r = pallaster::BuildDosCommandBlock(dir, exe, params, block);
  if (refused) *refused = r;
  return std::string(block.begin(), block.end());
}

TEST(DosCommandBlock, LinesInOrderEndedByANulByte) {
  struct Row {
    const char* dir;
    const char* exe;
    const char* params;
    std::string expected;
  } rows[] = {
      {nullptr, "CHESS.EXE", "", Line("CHESS.EXE ") + '\0'},
      {"", "CHESS.EXE", " /p", Line("CHESS.EXE  /p") + '\0'},
      {"C:\\GAMES", "CHESS.EXE", " /p", Line("C:") + Line("CD C:\\GAMES") + Line("CHESS.EXE  /p") + '\0'},
      {"  d:\\x", "X.EXE", "", Line("d:") + Line("CD   d:\\x") + Line("X.EXE ") + '\0'},
      {"\\GAMES", "CHESS.EXE", "", Line("CD \\GAMES") + Line("CHESS.EXE ") + '\0'},
  };
  for (const Row& r : rows) EXPECT_EQ(Block(r.dir, r.exe, r.params), r.expected) << (r.dir ? r.dir : "-");
}

TEST(DosCommandBlock, TheDirectoryLineMayHave124CharactersAndTheProgramLine126) {
  // "\x80 CD " and the carriage return take 6 of a directory line; "\x80 " and "\r" 3 of a program line.
  struct Row {
    size_t dirLength, exeLength;
    uint16_t refused;
  } rows[] = {{118, 8, 0}, {119, 8, 261}, {0, 122, 0}, {0, 123, 262}};
  for (const Row& r : rows) {
    const std::string dir(r.dirLength, 'D');
    const std::string exe(r.exeLength, 'E');
    uint16_t refused = 0;
    const std::string block = Block(r.dirLength ? dir.c_str() : nullptr, exe.c_str(), "", &refused);
    EXPECT_EQ(refused, r.refused) << r.dirLength << " " << r.exeLength;
    if (r.refused) {
      EXPECT_TRUE(block.empty());
    } else if (r.dirLength) {
      EXPECT_EQ(block.find('\r'), 124u - 1);  // the directory line is 124 bytes, its carriage return last
    } else {
      EXPECT_EQ(block.size(), 126u + 1);
    }
  }
}

class DosSessionTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    settings.dosSupportByte = 0;
    settings.dosbox = Link("dosbox").string();
    setenv("RECORDER_OUT", (dir_.Path() / "records/dosbox.txt").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("RECORDER_OUT");
    unsetenv("RECORDER_SLEEP_MS");
    LaunchTest::TearDown();
    session::StopDosSession();
  }

  std::string DosTitle() {
    for (const auto& item : vantry::QueryTaskList())
      if (item.entry.session == session::kDosSessionNumber) return std::string(item.entry.Title());
    return "(no entry)";
  }
};

TEST_F(DosSessionTest, ProgramsAreTypedIntoTheDosSessionOneAtATime) {
  WithService([&](programs::ProgramListService& s) {
    const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
    programs::ProgramDefinition chess = RecorderProgram("Chess", "??x", programs::kTypeDosWindowed);
    chess.executable = "C:\\GAMES\\CHESS.EXE";
    chess.directory = "C:\\WORK";
    ASSERT_TRUE(AddProgram(s, g, chess));
    programs::ProgramDefinition other = RecorderProgram("Other", "", programs::kTypeDosFullScreen);
    other.executable = "OTHER.EXE";
    ASSERT_TRUE(AddProgram(s, g, other));
    programs::ProgramDefinition deep = RecorderProgram("Deep", "", programs::kTypeDosFullScreen);
    deep.directory = "C:\\" + std::string(120, 'W');
    ASSERT_TRUE(AddProgram(s, g, deep));
  });
  fs::create_directories(dir_.Path() / "c" / std::string(120, 'W'));
  ASSERT_TRUE(StartWithDrives());
  ASSERT_EQ(pallaster::DosSupportMode(), pallaster::kDosSessionInUse);
  EXPECT_EQ(DosTitle(), "DOS");
  const vantry::Hwnd client = ToolsClient();

  setenv("RECORDER_SLEEP_MS", "1500", 1);
  Open(client, "Chess");
  const auto dosbox = dir_.Path() / "records/dosbox.txt";
  ASSERT_TRUE(Recorded("dosbox", std::chrono::seconds(20)));
  std::vector<std::string> commands;
  {
    std::ifstream in(dosbox);
    std::string line, previous;
    while (std::getline(in, line)) {
      if (previous == "arg:-c" && line.starts_with("arg:") && !line.starts_with("arg:MOUNT"))
        commands.push_back(line.substr(4));
      previous = line;
    }
  }
  // Two blanks: the one between program and parameters, and the one parameters always begin with.
  EXPECT_EQ(commands, (std::vector<std::string>{"C:", "CD C:\\WORK", "C:\\GAMES\\CHESS.EXE  ?x", "EXIT"}));
  EXPECT_EQ(DosTitle(), "DOS Chess");
  EXPECT_TRUE(launch_test::Boxes().shown.empty());

  // While Chess runs the device refuses the next program, and the title stays.
  Open(client, "Other");
  ASSERT_EQ(launch_test::Boxes().shown.size(), 1u);
  EXPECT_EQ(launch_test::Boxes().shown[0].id, 247);
  EXPECT_EQ(launch_test::Boxes().shown[0].caption, "Pallaster");
  EXPECT_EQ(DosTitle(), "DOS Chess");

  // When the session ends its program, the watcher puts the title back.
  EXPECT_TRUE(launch_test::Eventually([&] { return DosTitle() == "DOS"; }));

  // A directory line that is too long sends nothing.
  fs::remove(dosbox);
  Open(client, "Deep");
  ASSERT_EQ(launch_test::Boxes().shown.size(), 2u);
  EXPECT_EQ(launch_test::Boxes().shown[1].id, 261);
  EXPECT_FALSE(Recorded("dosbox", std::chrono::milliseconds(300)));
}

}  // namespace
