// Automation: scripts that drive a Vantry session (keys, typed text, clicks, drags, waits), and dumps
// of its state as JSON and of its screen as PNG. The script language is described in
// docs/automation.md.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"

namespace automation {

struct ScriptCommand {
  enum class Kind { Key, Type, Click, DoubleClick, Press, Move, Release, Wait, Dump, Screenshot };
  Kind kind = Kind::Wait;
  int line = 0;
  // Key: each chord as (virtual key, character, modifier flags KC_SHIFT/KC_CTRL/KC_ALT).
  struct Chord {
    uint16_t vk = 0;
    uint16_t ch = 0;
    uint16_t mods = 0;
  };
  std::vector<Chord> chords;
  std::string text;  // Type: the characters; Dump, Screenshot: the file
  vantry::Point at;  // pointer commands
  int button = 1;
  uint32_t ms = 0;   // Wait
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses a whole script; on failure answers false with the first bad line.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& out, ScriptError& error);
// Parses one chord such as "Ctrl+Alt+Shift+F4", "Enter" or "a".
bool ParseChord(std::string_view text, ScriptCommand::Chord& out);

// Runs a parsed script on a headless host: each command runs when the system is idle, and the next
// one when the system is idle again. onEnd gets 0 when every command ran, or 1 after a command failed
// (with the line and reason written to standard error).
void RunScript(host::HeadlessHost& host, std::vector<ScriptCommand> commands, std::function<void(int status)> onEnd);

// The window tree and the engine's state as JSON: every window with its handle, class, identifier,
// text, rectangle, visibility, state, parent and owner, and which window is active and which has the
// focus. Other parts add sections of their own (menus, message boxes, the items of item windows),
// kept as long as the engine runs (none is added without one).
nlohmann::json DumpState();
using DumpSection = std::function<nlohmann::json()>;
void AddDumpSection(std::string name, DumpSection section);
// Adds the section "taskList": the task list's entries.
void AddTaskListDumpSection();
// Adds the "menus" section: every menu window with its items (identifier, text, style, attributes,
// submenu).
void AddMenuDumpSection();
// Adds the "help" section: each help window's panel, links, scroll position and history.
void AddHelpDumpSection();
// Adds the "dialogs" section: open dialogs and message boxes with their controls and states.
void AddDialogDumpSection();

// Writes a surface as a PNG file; false (with a message in error) when it cannot.
bool WritePng(const gpi::Surface& surface, const std::string& path, std::string& error);

}  // namespace automation
