// A whole-program run in the Icon view, read through the dump and the screenshot: the selected
// title alone is highlighted, and a long title keeps to two lines inside its rectangle.
#include <gtest/gtest.h>

#include "host/host.h"
#include "whole_run.h"

namespace {

using pallaster_test::Shot;
using pallaster_test::TempDir;

// Pels of one colour within a dump rectangle [left, bottom, right, top].
int Count(const Shot& shot, const nlohmann::json& r, gpi::Color c) {
  int n = 0;
  for (int32_t y = r[1]; y < r[3].get<int32_t>(); ++y)
    for (int32_t x = r[0]; x < r[2].get<int32_t>(); ++x) n += shot.At(x, y) == c;
  return n;
}

TEST(IconScreens, TheSelectedTitleAloneIsHighlightedAndLongTitlesKeepToTwoLines) {
  host::HeadlessHost h({640, 480});
  ASSERT_TRUE(vantry::StartEngine(h));
  const gpi::Color highlight = vantry::QuerySysColor(vantry::SysColor::HighlightBackground);
  vantry::StopEngine();

  TempDir dir;
  const std::string profilePath = (dir.Path() / "p.db").string();
  const std::vector<std::string> titles = {"Clock", "A title long enough to need more than two lines of text",
                                           "Editor", "Terminal"};
  {
    auto opened = profile::ProfileStore::Open(profilePath);
    ASSERT_TRUE(opened.store);
    auto service = programs::ProgramListService::Open(*opened.store);
    const uint32_t g = service->CreateGroup("Tools", programs::kFlagOpenAtStartup).ValueOr(0);
    ASSERT_TRUE(g);
    for (const std::string& t : titles) {
      programs::ProgramDefinition def;
      def.type = programs::kTypeVantry;
      def.title = t;
      def.executable = "/bin/true";
      std::vector<uint8_t> b(programs::DetailsSize(def));
      programs::WriteDetails(def, b);
      ASSERT_TRUE(service->AddProgram(b, g));
    }
    const uint8_t v[2] = {0x92, 0x01};  // 402, the Icon view
    ASSERT_TRUE(opened.store->WriteBinary("Tools", "CurrentView", v));
  }
  const auto d = dir.Path() / "d.json", s = dir.Path() / "s.png";
  ASSERT_EQ(pallaster_test::RunPallaster(dir, "key Right\ndump " + d.string() + "\nscreenshot " + s.string() + "\n"), 0);
  const nlohmann::json dump = pallaster_test::ReadJson(d);
  Shot shot;
  ASSERT_TRUE(pallaster_test::ReadShot(s, shot));

  const nlohmann::json* tools = nullptr;
  for (const auto& w : dump["itemWindows"])
    if (w["title"] == "Group - Tools") tools = &w;
  ASSERT_TRUE(tools);
  ASSERT_EQ((*tools)["view"], 402);
  const auto& items = (*tools)["items"];
  ASSERT_EQ(items.size(), titles.size());
  // Right from the first item in reading order selects the second.
  EXPECT_EQ((*tools)["selected"], 1);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    const int lit = Count(shot, items[i]["titleRect"], highlight);
    const auto& r = items[i]["titleRect"];
    if (i == 1)
      EXPECT_GT(lit, (r[2].get<int>() - r[0].get<int>()) * (r[3].get<int>() - r[1].get<int>()) / 2);
    else
      EXPECT_EQ(lit, 0);
    EXPECT_EQ(Count(shot, items[i]["iconRect"], highlight), 0);
  }
  // Two lines and the borders: the long title's rectangle is no taller than that of two short ones.
  const auto& lr = items[1]["titleRect"];
  const auto& sr = items[0]["titleRect"];
  const int oneLine = sr[3].get<int>() - sr[1].get<int>();
  EXPECT_LT(lr[3].get<int>() - lr[1].get<int>(), 2 * oneLine);
  EXPECT_GT(lr[3].get<int>() - lr[1].get<int>(), oneLine);
}

}  // namespace
