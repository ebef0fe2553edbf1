// Automation scripts: any text must parse into well-formed commands or fail at a line of the
// script with a message, and a "type" command must type exactly what its line holds after the verb.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_entries.h"
#include "automation/automation.h"

namespace fuzz {
namespace {

using Kind = automation::ScriptCommand::Kind;

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
  return out;
}

// What a "type" line types: everything after the verb and one blank.
std::string TypedText(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  size_t at = 0;
  while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
  line.remove_prefix(at + 4);
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return std::string(line);
}

}  // namespace

bool Script(std::span<const uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  const std::vector<std::string_view> lines = Lines(text);
  std::vector<automation::ScriptCommand> commands;
  automation::ScriptError error;
  const bool ok = automation::ParseScript(text, commands, error);
  if (!ok) {
    Require(error.line >= 1 && static_cast<size_t>(error.line) <= lines.size(), "a failure names a line of the script");
    Require(!error.message.empty(), "a failure says what is wrong");
    return false;
  }
  int previous = 0;
  for (const automation::ScriptCommand& c : commands) {
    Require(c.line > previous && static_cast<size_t>(c.line) <= lines.size(), "commands keep their lines in order");
    previous = c.line;
    switch (c.kind) {
      case Kind::Key: Require(!c.chords.empty(), "a key command has keys"); break;
      case Kind::Type:
        Require(!c.text.empty(), "a type command has text");
        Require(c.text == TypedText(lines[static_cast<size_t>(c.line) - 1]), "type types the rest of its line");
        break;
      case Kind::Dump:
      case Kind::Screenshot: Require(!c.text.empty(), "a file command names a file"); break;
      case Kind::Click:
      case Kind::DoubleClick:
      case Kind::Press:
      case Kind::Release:
      case Kind::Move: Require(c.button >= 1 && c.button <= 3, "the button is 1, 2 or 3"); break;
      case Kind::Wait: Require(c.ms <= static_cast<uint32_t>(INT32_MAX), "a wait is not negative"); break;
    }
  }
  // Chords alone, as "key" gives them: each word of each line.
  for (std::string_view line : lines) {
    size_t at = 0;
    while (at < line.size()) {
      const size_t end = std::min(line.find(' ', at), line.size());
      automation::ScriptCommand::Chord chord;
      if (automation::ParseChord(line.substr(at, end - at), chord))
        Require(chord.vk != 0 || chord.ch != 0, "a chord names a key or a character");
      at = end + 1;
    }
  }
  return true;
}

}  // namespace fuzz
