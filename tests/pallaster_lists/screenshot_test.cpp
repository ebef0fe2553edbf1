// Whole-program runs: a Name view and a Text view with a selected item, read through the dump and
// the screenshot: the highlight on the selected title only, and the halftone focus frame around it.
#include <gtest/gtest.h>

#include "host/host.h"
#include "whole_run.h"

namespace {

using pallaster_test::Shot;
using pallaster_test::TempDir;

struct Colours {
  gpi::Color highlight = 0, window = 0;
};

// The window system's colours, from an engine of our own.
Colours SystemColours() {
  host::HeadlessHost h({640, 480});
  EXPECT_TRUE(vantry::StartEngine(h));
  Colours c{vantry::QuerySysColor(vantry::SysColor::HighlightBackground), vantry::QuerySysColor(vantry::SysColor::Window)};
  vantry::StopEngine();
  return c;
}

// One group in the given view, opened at start-up, with the second item selected by the Down key.
void RunWithSelection(const TempDir& dir, uint16_t view, nlohmann::json& dump, Shot& shot) {
  const std::string profilePath = (dir.Path() / "p.db").string();
  {
    auto opened = profile::ProfileStore::Open(profilePath);
    ASSERT_TRUE(opened.store);
    auto service = programs::ProgramListService::Open(*opened.store);
    ASSERT_TRUE(service);
    const uint32_t g = service->CreateGroup("Tools", programs::kFlagOpenAtStartup).ValueOr(0);
    ASSERT_TRUE(g);
    for (const char* t : {"Clock", "Editor", "Terminal"}) {
      programs::ProgramDefinition def;
      def.type = programs::kTypeVantry;
      def.title = t;
      def.executable = "/bin/true";
      std::vector<uint8_t> b(programs::DetailsSize(def));
      programs::WriteDetails(def, b);
      ASSERT_TRUE(service->AddProgram(b, g));
    }
    const uint8_t v[2] = {static_cast<uint8_t>(view & 0xFF), static_cast<uint8_t>(view >> 8)};
    ASSERT_TRUE(opened.store->WriteBinary("Tools", "CurrentView", v));
  }
  const auto d = dir.Path() / "d.json", s = dir.Path() / "s.png";
  ASSERT_EQ(pallaster_test::RunPallaster(dir, "key Down\ndump " + d.string() + "\nscreenshot " + s.string() + "\n"), 0);
  dump = pallaster_test::ReadJson(d);
  ASSERT_TRUE(pallaster_test::ReadShot(s, shot));
}

// Counts the highlight's pels and the focus frame's inverted ones within a row; the frame's pels
// must all lie on the edge of the highlighted strip.
struct RowPels {
  int highlight = 0, frame = 0, frameOffEdge = 0;
};
RowPels Look(const Shot& shot, const nlohmann::json& rect, const Colours& c) {
  const int32_t l = rect[0], b = rect[1], r = rect[2], t = rect[3];
  const gpi::Color inverted = c.highlight ^ 0xFFFFFF;
  gpi::Rect box{r, t, l, b};
  RowPels out;
  for (int32_t y = b; y < t; ++y)
    for (int32_t x = l; x < r; ++x) {
      const gpi::Color p = shot.At(x, y);
      if (p != c.highlight && p != inverted) continue;
      ++(p == c.highlight ? out.highlight : out.frame);
      box = {std::min(box.xLeft, x), std::min(box.yBottom, y), std::max(box.xRight, x + 1), std::max(box.yTop, y + 1)};
    }
  for (int32_t y = b; y < t; ++y)
    for (int32_t x = l; x < r; ++x)
      if (shot.At(x, y) == inverted && x != box.xLeft && x != box.xRight - 1 && y != box.yBottom && y != box.yTop - 1)
        ++out.frameOffEdge;
  return out;
}

TEST(ListScreens, TheSelectedTitleIsHighlightedAndFramedInBothViews) {
  const Colours colours = SystemColours();
  ASSERT_NE(colours.highlight, colours.window);
  for (uint16_t view : {pallaster::kViewName, pallaster::kViewText}) {
    SCOPED_TRACE(view);
    TempDir dir;
    nlohmann::json dump;
    Shot shot;
    RunWithSelection(dir, view, dump, shot);
    const nlohmann::json* tools = nullptr;
    for (const auto& w : dump["itemWindows"])
      if (w["title"] == "Group - Tools") tools = &w;
    ASSERT_TRUE(tools);
    EXPECT_EQ((*tools)["view"], view);
    EXPECT_EQ((*tools)["selected"], 1);
    const auto& items = (*tools)["items"];
    ASSERT_EQ(items.size(), 3u);
    const RowPels selected = Look(shot, items[1]["rowRect"], colours);
    EXPECT_GT(selected.highlight, 200);
    EXPECT_GT(selected.frame, 40) << "the halftone frame over the highlight";
    EXPECT_EQ(selected.frameOffEdge, 0);
    for (int other : {0, 2}) {
      const RowPels p = Look(shot, items[other]["rowRect"], colours);
      EXPECT_EQ(p.highlight + p.frame, 0) << other;
    }
    if (view == pallaster::kViewName) {
      // The icon is never highlighted: the row's left end keeps the window's colour around it.
      const int32_t l = items[1]["rowRect"][0], b = items[1]["rowRect"][1];
      EXPECT_EQ(shot.At(l + 1, b + 1), colours.window);
    }
  }
}

}  // namespace
