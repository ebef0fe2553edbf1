// Titles in any language, typed by a script into the Program Properties and group dialogs of a
// whole Pallaster run: stored byte for byte in the profile, shown, passed to the started program
// exactly and cut at a character boundary in the task list.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "profile/profile.h"
#include "programs/programs.h"
#include "whole_run.h"

namespace {

using pallaster_test::ReadJson;
using pallaster_test::RunPallaster;
using pallaster_test::TempDir;

// The arguments the recorder wrote, or none when it has not written them within a few seconds.
std::vector<std::string> RecordedArguments(const std::filesystem::path& file) {
  for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::vector<std::string> args;
  std::ifstream f(file, std::ios::binary);
  for (std::string line; std::getline(f, line);)
    if (line.rfind("arg:", 0) == 0) args.push_back(line.substr(4));
  return args;
}

std::optional<std::vector<programs::GroupContent>> StoredList(const std::filesystem::path& db) {
  auto opened = profile::ProfileStore::Open(db.string());
  if (!opened.store) return std::nullopt;
  auto service = programs::ProgramListService::Open(*opened.store);
  if (!service) return std::nullopt;
  auto snapshot = service->Snapshot();
  if (!snapshot) return std::nullopt;
  return *snapshot;
}

struct Title {
  const char* name;
  std::string text;  // UTF-8, the running code page of the test
};

TEST(TypedTitles, AreStoredShownAndPassedOnByteForByte) {
  const Title titles[] = {
      {"ASCII", "Notes 2"},
      {"Latin-1", "Caf\xC3\xA9 na\xC3\xAFve"},
      {"euro", "Caf\xC3\xA9 \xE2\x82\xACuro"},
      {"Greek", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},
      {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\xA1\xE3\x83\xA2"},
      {"emoji", "Smile \xF0\x9F\x98\x80"},
  };
  TempDir dir;
  // Text programs start in the terminal emulator, here the recorder: it writes the terminal's
  // arguments, which hold the title ("-T") and the program's own arguments after "-e".
  setenv("PALLASTER_TERMINAL", RECORDER_PATH, 1);
  for (size_t i = 0; i < std::size(titles); ++i) {
    const Title& t = titles[i];
    SCOPED_TRACE(t.name);
    const auto record = dir.Path() / ("args" + std::to_string(i));
    setenv("RECORDER_OUT", record.c_str(), 1);
    // Program > New in the Main Group window; the title, the recorder as the program, the title
    // again as the one parameter; OK. The next run opens the new program, the last of the group
    // (the list's change notice reaches a run at a moment of its own, the start-up surely).
    ASSERT_EQ(RunPallaster(dir, "click 150 735\nkey Alt+P\nkey N\nwait 100\ntype " + t.text + "\nkey Tab\ntype " +
                                    RECORDER_PATH + "\nkey Tab\ntype \"" + t.text + "\"\nkey Enter\nwait 100\n"),
              0);
    ASSERT_EQ(RunPallaster(dir, "click 150 735\nkey End\nkey Enter\nwait 100\n"), 0);
    const std::vector<std::string> args = RecordedArguments(record);
    ASSERT_GE(args.size(), 5u) << "the program was not started";
    EXPECT_EQ(args[1], "-T");
    EXPECT_EQ(args[2], t.text);
    EXPECT_EQ(args[args.size() - 2], RECORDER_PATH);
    EXPECT_EQ(args.back(), t.text);
  }
  unsetenv("RECORDER_OUT");
  unsetenv("PALLASTER_TERMINAL");

  const auto stored = StoredList(dir.Path() / "p.db");
  ASSERT_TRUE(stored);
  ASSERT_FALSE(stored->empty());
  const std::vector<programs::ProgramDefinition>& programs = stored->front().programs;
  ASSERT_EQ(programs.size(), std::size(titles));
  for (size_t i = 0; i < std::size(titles); ++i) {
    EXPECT_EQ(programs[i].title, titles[i].text) << titles[i].name;
    EXPECT_EQ(programs[i].parameters, "\"" + titles[i].text + "\"") << titles[i].name;
  }

  // Shown as they are: the group window lists them all (the screenshot is kept to be looked at).
  const auto dump = dir.Path() / "d.json";
  const std::string shot = ::testing::TempDir() + "typed-titles.png";
  ASSERT_EQ(RunPallaster(dir, "dump " + dump.string() + "\nscreenshot " + shot + "\n"), 0);
  const nlohmann::json j = ReadJson(dump);
  ASSERT_EQ(j["itemWindows"].size(), 2u);
  const nlohmann::json& items = j["itemWindows"][1]["items"];
  ASSERT_EQ(items.size(), std::size(titles));
  for (size_t i = 0; i < std::size(titles); ++i) EXPECT_EQ(items[i]["title"], titles[i].text);
}

// A group window's task-list entry is "Group - " and the title, cut to 60 bytes: a four-byte
// character across the cut goes whole, never in part.
TEST(TypedTitles, TheTaskListCutsAtACharacterBoundary) {
  TempDir dir;
  const std::string title = std::string(50, 'A') + "\xF0\x9F\x98\x80";  // bytes 59 to 62 of the entry
  const auto dump = dir.Path() / "d.json";
  // Group > New in the group list window; the next run opens the new group, the last.
  ASSERT_EQ(RunPallaster(dir, "click 200 757\nkey Alt+G\nkey N\nwait 100\ntype " + title + "\nkey Enter\nwait 100\n"), 0);
  ASSERT_EQ(RunPallaster(dir, "click 200 757\nkey End\nkey Enter\nwait 100\ndump " + dump.string() + "\n"), 0);
  const nlohmann::json j = ReadJson(dump);
  std::vector<std::string> entries;
  for (const nlohmann::json& e : j["taskList"]) entries.push_back(e["title"]);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Group - " + std::string(50, 'A')), entries.end())
      << "entries: " << nlohmann::json(entries).dump();
  const auto stored = StoredList(dir.Path() / "p.db");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ(stored->back().title, title);  // the profile keeps the whole title
}

// In a single-byte code page the typed UTF-8 arrives as the code page's bytes and is stored so; a
// character the code page lacks is refused (with the failure notice), never replaced by another.
// The dump, which is JSON, shows the texts as UTF-8 again.
TEST(TypedTitles, InCodePage850AreStoredInItsBytes) {
  TempDir dir;
  const auto dump = dir.Path() / "d.json";
  setenv("PALLASTER_CODEPAGE", "850", 1);
  const int status = RunPallaster(dir, "click 200 757\nkey Alt+G\nkey N\nwait 100\ntype Caf\xC3\xA9 \xE2\x82\xACuro\n"
                                       "key Enter\nwait 100\n");
  const int second = RunPallaster(dir, "dump " + dump.string() + "\n");
  unsetenv("PALLASTER_CODEPAGE");
  ASSERT_EQ(status, 0);
  ASSERT_EQ(second, 0);
  const auto stored = StoredList(dir.Path() / "p.db");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ(stored->back().title, "Caf\x82 uro");
  const nlohmann::json j = ReadJson(dump);
  ASSERT_EQ(j["itemWindows"][0]["items"].size(), 2u);
  EXPECT_EQ(j["itemWindows"][0]["items"][1]["title"], "Caf\xC3\xA9 uro");
}

}  // namespace
