// Whole-program runs: pallaster on a headless screen with a fresh profile, read through its dump
// and its screenshot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <unistd.h>

#include "whole_run.h"

namespace {

using pallaster_test::ReadJson;
using pallaster_test::RunPallaster;
using pallaster_test::TempDir;

TEST(EndToEnd, AFreshProfileStartsWithMainGroupOpenAndDrawn) {
  TempDir dir;
  const auto dump = dir.Path() / "d.json", shot = dir.Path() / "s.png";
  ASSERT_EQ(RunPallaster(dir, "dump " + dump.string() + "\nscreenshot " + shot.string() + "\n"), 0);
  const nlohmann::json j = ReadJson(dump);
  const nlohmann::json& windows = j["itemWindows"];
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]["title"], "Pallaster");
  EXPECT_EQ(windows[0]["group"], 0xFFFFFFFFu);
  ASSERT_EQ(windows[0]["items"].size(), 1u);
  const nlohmann::json& item = windows[0]["items"][0];
  EXPECT_EQ(item["title"], "Main Group");
  EXPECT_EQ(item["type"], 5);
  EXPECT_EQ(item["selected"], true);
  EXPECT_EQ(item["current"], true);
  EXPECT_EQ(item["window"], windows[1]["frame"]);
  EXPECT_EQ(windows[1]["title"], "Group - Main Group");
  EXPECT_EQ(windows[1]["size"], 52);
  EXPECT_TRUE(j["dialogs"].empty());

  // The row of "Main Group" shows the group icon: the folder's yellow is on screen inside it.
  pallaster_test::Shot pels;
  ASSERT_TRUE(pallaster_test::ReadShot(shot, pels));
  const auto& row = item["rowRect"];
  // The icon sits at the row's left end, left of where the group window covers the list.
  int yellow = 0;
  for (int y = row[1].get<int>(); y < row[3].get<int>(); ++y)
    for (int x = row[0].get<int>(); x < row[0].get<int>() + 40; ++x)
      if (pels.At(x, y) == 0xF0D040) ++yellow;
  EXPECT_GT(yellow, 20);
}

TEST(EndToEnd, ClosingTheGroupListWindowEndsPallasterOnlyWithSlashD) {
  // Alt+F4 on the group list window (activated by a click on its title bar) asks it to close.
  const std::string close = "click 100 755\nkey Alt+F4\nwait 10\n";
  {
    TempDir dir;
    const auto dump = dir.Path() / "d.json";
    ASSERT_EQ(RunPallaster(dir, close + "dump " + dump.string() + "\n"), 0);
    ASSERT_TRUE(std::filesystem::exists(dump));  // still running after the quit message
    EXPECT_EQ(ReadJson(dump)["itemWindows"][0]["title"], "Pallaster");
  }
  {
    TempDir dir;
    const auto dump = dir.Path() / "d.json";
    EXPECT_EQ(RunPallaster(dir, close + "dump " + dump.string() + "\n", "/d"), 0);
    EXPECT_FALSE(std::filesystem::exists(dump));  // ended before the script's last command
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "p.db"));
  }
}

TEST(EndToEnd, ASecondPallasterOnTheSameProfileShows233AndLeavesTheProfileAlone) {
  TempDir dir;
  const std::string profile = (dir.Path() / "p.db").string();
  const int fd = ::open((profile + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const auto dump = dir.Path() / "d.json", shot = dir.Path() / "s.png";
  // The script runs while the box waits; pressing its button ends this Pallaster.
  EXPECT_EQ(RunPallaster(dir, "dump " + dump.string() + "\nscreenshot " + shot.string() + "\nkey Enter\n"), 0);
  ::close(fd);
  const nlohmann::json j = ReadJson(dump);
  ASSERT_EQ(j["dialogs"].size(), 1u);
  EXPECT_EQ(j["dialogs"][0]["id"], 233);
  EXPECT_EQ(j["dialogs"][0]["title"], "Pallaster");
  EXPECT_EQ(j["dialogs"][0]["text"], "Pallaster is already running.  (VYV4023)");
  EXPECT_FALSE(j.contains("itemWindows"));  // no item window was ever made
  EXPECT_FALSE(std::filesystem::exists(profile));
}

}  // namespace
