// Whole-program runs of pallaster driven by scripts.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "automation/automation.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status;
  std::string err;
};

// Writes the script to a file, runs the program on it through the shell and returns its exit
// status with what it wrote to stderr. The directory carries the process id, so test processes
// running side by side stay apart, while runs within one process share the same profile file.
RunResult RunPallaster(const std::string& script, const std::string& extra = "") {
  fs::path dir = fs::temp_directory_path() / ("pallaster-e2e-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "t.script";
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before the program starts.
  std::ofstream(file) << script;
  std::string cmd = std::string(PALLASTER_BIN) + " --headless --no-import --profile " + (dir / "p.db").string() + " --script " +
                    file.string() + " " + extra + " 2>" + (dir / "err").string();
  int st = std::system(cmd.c_str());
  std::ifstream e(dir / "err");
  std::string err((std::istreambuf_iterator<char>(e)), {});
  return {WEXITSTATUS(st), err};
}

TEST(Automation, AScriptRunsAgainstPallasterAndDumpsItsState) {
  fs::path dir = fs::temp_directory_path() / ("pallaster-e2e-out-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string dump = (dir / "d.json").string(), shot = (dir / "s.png").string();
  RunResult r = RunPallaster("# comment\nkey Alt+G\ntype hello\nclick 10 10\nwait 100\ndump " + dump + "\nscreenshot " +
                           shot + "\n",
                       "--screen 800x600");
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream f(dump);
  nlohmann::json j = nlohmann::json::parse(f);
  EXPECT_EQ(j["screen"]["width"], 800);
  EXPECT_EQ(j["windows"][0]["class"], "#desktop");
  // The desktop is the first window in the dump and fills the screen size given on the command
  // line.
  EXPECT_EQ(j["windows"][0]["rect"], nlohmann::json({0, 0, 800, 600}));
  EXPECT_GT(fs::file_size(shot), 100u);
}

TEST(Automation, ABadScriptLineEndsTheRunWithItsLineNumber) {
  RunResult r = RunPallaster("wait 10\n\nfrobnicate 3\n");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(":3:"), std::string::npos) << r.err;
  r = RunPallaster("key Hyper+Q\n");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(":1:"), std::string::npos) << r.err;
}

// Each case gives a key code, a character and modifiers. Letters come out in lower case, Enter,
// Esc and Tab carry both a key code and a character, and a lone plus sign is a key, not a
// separator.
TEST(Automation, ParsesChordsAndCommands) {
  struct Case {
    const char* text;
    uint16_t vk, ch, mods;
  } cases[] = {
      {"F10", vantry::VK_F10, 0, 0},
      {"Alt+G", 0, 'g', vantry::KC_ALT},
      {"Shift+F4", vantry::VK_F4, 0, vantry::KC_SHIFT},
      {"Ctrl+Alt+Shift+F4", vantry::VK_F4, 0, vantry::KC_CTRL | vantry::KC_ALT | vantry::KC_SHIFT},
      {"Enter", vantry::VK_NEWLINE, '\r', 0},
      {"Esc", vantry::VK_ESC, 0x1B, 0},
      {"Tab", vantry::VK_TAB, '\t', 0},
      {"Down", vantry::VK_DOWN, 0, 0},
      {"+", 0, '+', 0},
  };
  for (auto& c : cases) {
    automation::ScriptCommand::Chord chord;
    ASSERT_TRUE(automation::ParseChord(c.text, chord)) << c.text;
    EXPECT_EQ(chord.vk, c.vk) << c.text;
    EXPECT_EQ(chord.ch, c.ch) << c.text;
    EXPECT_EQ(chord.mods, c.mods) << c.text;
  }
  std::vector<automation::ScriptCommand> cmds;
  automation::ScriptError err;
  ASSERT_TRUE(automation::ParseScript("type  two  blanks\npress 1 2 3\nrelease 4 5\n", cmds, err));
  // Only the one blank after the command word is dropped; the rest of the line is kept as typed.
  EXPECT_EQ(cmds[0].text, " two  blanks");
  EXPECT_EQ(cmds[1].button, 3);
  // In turn: a missing coordinate, words for numbers, a button above 3, a negative wait, and two
  // commands without their argument.
  for (const char* bad : {"click 1\n", "click a b\n", "press 1 2 4\n", "wait -1\n", "dump\n", "type\n"})
    EXPECT_FALSE(automation::ParseScript(bad, cmds, err)) << bad;
}

}  // namespace
