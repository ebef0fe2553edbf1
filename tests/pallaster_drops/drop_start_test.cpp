// Files dropped on a program start it with their names: once per file, or once with all of them
// when the drop says so; each name reaches the program as one argument, whatever it holds. The
// program is a real script that keeps one record per start.
#include <sys/stat.h>

#include <algorithm>

#include "host/file_drop.h"
#include "launch_fixture.h"
#include "vantry/frame.h"
#include "views/list/list_view.h"
#include "windows/file_drop.h"

namespace {

using launch_test::LaunchTest;
namespace fs = std::filesystem;

class DropStart : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    fs::create_directories(dir_.Path() / "starts");
    // Each start writes its arguments, one per line between brackets, into a file of its own.
    script_ = dir_.Path() / "bin/keep-args";
    std::ofstream(script_) << "#!/bin/sh\n"
                           << "f=$(mktemp " << (dir_.Path() / "starts/part.XXXXXX").string() << ")\n"
                           << "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$f\"\n"
                           << "mv \"$f\" \"$(dirname \"$f\")/start.$(basename \"$f\")\"\n";
    ::chmod(script_.c_str(), 0755);
  }

  void StartWithViewer(const std::string& parameters = "") {
    WithService([&](programs::ProgramListService& s) {
      const uint32_t g = s.CreateGroup("Tools", 0);
      programs::ProgramDefinition def;
      def.type = programs::kTypeVantry;
      def.title = "Viewer";
      def.executable = script_.string();
      def.parameters = parameters;
      ASSERT_TRUE(AddProgram(s, g, def));
    });
    ASSERT_TRUE(StartWithDrives());
    client_ = ToolsClient();
    ASSERT_TRUE(client_);
  }

  // The middle of the program's title, on the screen.
  gpi::Point OnViewer() {
    const pallaster::RowBox b = pallaster::RowRect(client_, IndexOf(client_, "Viewer"), true);
    return vantry::MapPoint(client_, vantry::kDesktop, {b.rect.xLeft + 4, (b.rect.yBottom + b.rect.yTop) / 2});
  }

  void Drop(const std::string& names, uint16_t oneStart) {
    host::FileDrop d;
    d.at = OnViewer();
    d.fileKind = host::kFileKindOther;
    d.oneStart = oneStart;
    d.names = names;
    void* record = host::NewFileDrop(d);
    ASSERT_TRUE(record);
    const vantry::Hwnd frame = vantry::QueryWindow(client_, vantry::Relation::Parent);
    EXPECT_EQ(vantry::SendMsg(frame, vantry::kMsgFileDrop, reinterpret_cast<vantry::MParam>(record)), 1);
  }

  // The arguments of each start, waiting for `count` of them; sorted, as the starts run side by side.
  std::vector<std::string> Starts(size_t count) {
    std::vector<std::string> starts;
    launch_test::Eventually([&] {
      starts.clear();
      for (const auto& e : fs::directory_iterator(dir_.Path() / "starts"))
        if (e.path().filename().string().starts_with("start.")) {
          std::ifstream in(e.path());
          starts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
      return starts.size() >= count;
    });
    // A start too many would come soon after the expected ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    size_t now = 0;
    for (const auto& e : fs::directory_iterator(dir_.Path() / "starts")) now += e.path().filename().string().starts_with("start.");
    EXPECT_EQ(now, starts.size());
    std::sort(starts.begin(), starts.end());
    return starts;
  }

  fs::path script_;
  vantry::Hwnd client_ = 0;
};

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

TEST(DropParameters, NamesAreJoinedWithABlankAfterEach) {
  struct Row {
    const char* names;
    const char* parameters;
  } rows[] = {
      {"a\nb c\nd", "a \"b c\" d "},
      {"a\nb c\nd\n", "a \"b c\" d "},
      {"one", "one "},
      {"", ""},
      {"x\n\ny", "x y "},
      {"say \"hi\"", "\"say \"\"hi\"\"\" "},
      {"tab\tname", "\"tab\tname\" "},
  };
  for (const Row& r : rows) EXPECT_EQ(pallaster::BuildDropParameters(r.names).value_or("(none)"), r.parameters) << r.names;
}

TEST(DropParameters, ANameQuotedBeyondTheSlotIsRefusedNotCut) {
  EXPECT_EQ(pallaster::QuoteDropName("plain"), "plain");
  EXPECT_EQ(pallaster::QuoteDropName("a b"), "\"a b\"");
  EXPECT_TRUE(pallaster::QuoteDropName(std::string(259, 'x')));
  EXPECT_TRUE(pallaster::QuoteDropName(std::string(257, ' ')));
  EXPECT_FALSE(pallaster::QuoteDropName(std::string(258, ' ')));
}

}  // namespace
