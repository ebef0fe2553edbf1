// A group "Tools" with one program, "Viewer", that is a real script keeping one record per start,
// and drops of other files on it.
#pragma once

#include <sys/stat.h>

#include <algorithm>

#include "host/file_drop.h"
#include "launch_fixture.h"
#include "vantry/frame.h"
#include "views/list/list_view.h"

namespace drops_test {

namespace fs = std::filesystem;
using launch_test::LaunchTest;

class DropStart : public LaunchTest {
 public:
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
      const uint32_t g = s.CreateGroup("Tools", 0).ValueOr(0);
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

  // The middle of a program's title, on the screen.
  gpi::Point OnItem(const std::string& title) {
    const pallaster::RowBox b = pallaster::RowRect(client_, *pallaster::TableOfClient(client_), IndexOf(client_, title), true);
    return vantry::MapPoint(client_, vantry::kDesktop, {b.rect.xLeft + 4, (b.rect.yBottom + b.rect.yTop) / 2});
  }

  void Drop(const std::string& names, uint16_t oneStart, const std::string& title = "Viewer") {
    host::FileDrop d;
    d.at = OnItem(title);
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

}  // namespace drops_test
