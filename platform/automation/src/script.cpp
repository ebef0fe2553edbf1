// The automation script language: parsing, and running a script on the headless host.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>

#include "automation/automation.h"
#include "gpi/text.h"
#include "vantry/vantry.h"

namespace automation {

namespace {

using Kind = ScriptCommand::Kind;

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for the negative values a plain char can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A ch of 0 marks a key that gives no character, such as an arrow or a function key.
struct KeyName {
  uint16_t vk;
  uint16_t ch;
};

// The names are in lower case because ParseChord lowers its text before the lookup; an entry with
// a capital would not be found.
const std::map<std::string, KeyName>& KeyNames() {
  using namespace vantry;
  static const std::map<std::string, KeyName> names = {
      {"enter", {VK_NEWLINE, '\r'}}, {"newline", {VK_NEWLINE, '\r'}}, {"kpenter", {VK_ENTER, '\r'}},
      {"esc", {VK_ESC, 0x1B}}, {"escape", {VK_ESC, 0x1B}}, {"tab", {VK_TAB, '\t'}}, {"backtab", {VK_BACKTAB, 0}},
      {"space", {VK_SPACE, ' '}}, {"backspace", {VK_BACKSPACE, 8}}, {"delete", {VK_DELETE, 0}},
      {"del", {VK_DELETE, 0}}, {"insert", {VK_INSERT, 0}}, {"ins", {VK_INSERT, 0}}, {"home", {VK_HOME, 0}},
      {"end", {VK_END, 0}}, {"pageup", {VK_PAGEUP, 0}}, {"pgup", {VK_PAGEUP, 0}}, {"pagedown", {VK_PAGEDOWN, 0}},
      {"pgdn", {VK_PAGEDOWN, 0}}, {"up", {VK_UP, 0}}, {"down", {VK_DOWN, 0}}, {"left", {VK_LEFT, 0}},
      {"right", {VK_RIGHT, 0}}, {"f1", {VK_F1, 0}}, {"f2", {VK_F2, 0}}, {"f3", {VK_F3, 0}}, {"f4", {VK_F4, 0}},
      {"f5", {VK_F5, 0}}, {"f6", {VK_F6, 0}}, {"f7", {VK_F7, 0}}, {"f8", {VK_F8, 0}}, {"f9", {VK_F9, 0}},
      {"f10", {VK_F10, 0}}, {"f11", {VK_F11, 0}}, {"f12", {VK_F12, 0}}, {"shift", {VK_SHIFT, 0}},
      {"ctrl", {VK_CTRL, 0}}, {"alt", {VK_ALT, 0}}, {"pause", {VK_PAUSE, 0}}, {"break", {VK_BREAK, 0}},
      {"capslock", {VK_CAPSLOCK, 0}}, {"numlock", {VK_NUMLOCK, 0}}, {"scrolllock", {VK_SCRLLOCK, 0}},
      {"printscreen", {VK_PRINTSCRN, 0}},
  };
  return names;
}

// The whole text must be the number: "-5" passes, while "12px", "+5", an empty text and a value
// beyond 32 bits fail.
bool ParseInt(std::string_view s, int32_t& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The words are views into s and copy nothing, so the text must outlive them.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

// Takes modifiers off the front one by one, then reads what is left as a key name or a single
// character. On failure out may already hold some modifiers.
bool ParseChord(std::string_view text, ScriptCommand::Chord& out) {
  out = {};
  while (true) {
    size_t plus = text.find('+');
    // "Ctrl++" gives Ctrl and then "+" as the key; "Ctrl+" stops here with its text whole and
    // fails below as an unknown key.
    if (plus == std::string_view::npos || plus + 1 >= text.size()) break;  // "+" alone is the key
    std::string mod = Lower(text.substr(0, plus));
    if (mod == "shift") out.mods |= vantry::KC_SHIFT;
    else if (mod == "ctrl" || mod == "control") out.mods |= vantry::KC_CTRL;
    else if (mod == "alt") out.mods |= vantry::KC_ALT;
    else return false;
    text.remove_prefix(plus + 1);
  }
  if (text.empty()) return false;
  auto it = KeyNames().find(Lower(text));
  if (it != KeyNames().end()) {
    out.vk = it->second.vk;
    out.ch = it->second.ch;
    return true;
  }
  // vk stays 0 here, which tells PressChord to inject a character instead of a key.
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x20) {
    unsigned char c = static_cast<unsigned char>(text[0]);
    // Shift+a gives 'A' and Ctrl+G gives 'g'; without a modifier the letter keeps the case it was
    // written in.
    if (out.mods & vantry::KC_SHIFT) c = static_cast<unsigned char>(std::toupper(c));
    else if (out.mods & (vantry::KC_CTRL | vantry::KC_ALT)) c = static_cast<unsigned char>(std::tolower(c));
    out.ch = c;
    return true;
  }
  return false;
}

// On failure out still holds the commands of the lines before the bad one; an empty script
// succeeds with none.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& out, ScriptError& error) {
  out.clear();
  int lineNo = 0;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = Trim(raw);
    // A '#' starts a comment just at the head of a line; further on it belongs to the command, so
    // "type #1" types it.
    if (line.empty() || line.front() == '#') continue;
    size_t sp = line.find_first_of(" \t");
    std::string verb = Lower(line.substr(0, sp));
    std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    auto fail = [&](std::string message) {
      error = {lineNo, std::move(message)};
      return false;
    };
    ScriptCommand c;
    c.line = lineNo;
    auto words = Words(rest);
    if (verb == "key") {
      c.kind = Kind::Key;
      if (words.empty()) return fail("key needs at least one key, such as 'key Alt+G'");
      for (auto w : words) {
        ScriptCommand::Chord chord;
        if (!ParseChord(w, chord)) return fail("unknown key '" + std::string(w) + "'");
        c.chords.push_back(chord);
      }
    } else if (verb == "type") {
      // Cut from raw because line has lost its trailing blanks; 4 is the length of the verb. "type
      // a " with two blanks before the a yields " a ".
      c.kind = Kind::Type;
      // The rest of the line as it stands, after the verb (wherever the leading white space ends)
      // and the one separating blank.
      c.text = std::string(raw.substr(static_cast<size_t>(line.data() - raw.data()) + 4));
      if (!c.text.empty() && (c.text.front() == ' ' || c.text.front() == '\t')) c.text.erase(0, 1);
      if (c.text.empty()) return fail("type needs text");
      for (size_t at = 0; at < c.text.size();) {
        const gpi::Decoded d = gpi::DecodeUtf8OrLatin1(std::string_view(c.text).substr(at));
        // A byte of 0x80 or more decoded with length 1 comes from the Latin-1 fallback, since
        // UTF-8 needs at least two bytes there.
        if (d.length == 1 && static_cast<unsigned char>(c.text[at]) >= 0x80)
          return fail("type text must be UTF-8 (byte " + std::to_string(at + 1) + " is not)");
        at += d.length;
      }
    } else if (verb == "click" || verb == "dclick" || verb == "press" || verb == "release" || verb == "move") {
      c.kind = verb == "click" ? Kind::Click
               : verb == "dclick" ? Kind::DoubleClick
               : verb == "press" ? Kind::Press
               : verb == "release" ? Kind::Release
                                   : Kind::Move;
      // The button may be left out, which keeps the default of 1; a move takes none.
      size_t most = c.kind == Kind::Move ? 2 : 3;
      if (words.size() < 2 || words.size() > most)
        return fail(verb + (c.kind == Kind::Move ? " needs X Y" : " needs X Y [BUTTON]"));
      if (!ParseInt(words[0], c.at.x) || !ParseInt(words[1], c.at.y)) return fail("coordinates must be integers");
      if (words.size() == 3) {
        int32_t b;
        if (!ParseInt(words[2], b) || b < 1 || b > 3) return fail("the button is 1, 2 or 3");
        c.button = b;
      }
    } else if (verb == "wait") {
      c.kind = Kind::Wait;
      int32_t ms;
      // The signed parse caps the wait at 2^31 - 1 ms, which the signed time comparisons in Step
      // rely on.
      if (words.size() != 1 || !ParseInt(words[0], ms) || ms < 0) return fail("wait needs milliseconds");
      c.ms = static_cast<uint32_t>(ms);
    } else if (verb == "dump" || verb == "screenshot") {
      c.kind = verb == "dump" ? Kind::Dump : Kind::Screenshot;
      c.text = std::string(Trim(rest));
      if (c.text.empty()) return fail(verb + " needs a file name");
    } else {
      return fail("unknown command '" + verb + "'");
    }
    out.push_back(std::move(c));
  }
  return true;
}

namespace {

// Runs one command per idle moment; key and type commands give one key or character per idle
// moment, so that each lands where the previous one left the focus.
struct ScriptRun {
  host::HeadlessHost* host = nullptr;
  std::vector<ScriptCommand> commands;
  size_t index = 0;
  // Progress inside the current command: a chord index for a key command, a byte offset for a type
  // command. It returns to 0 when the command is done.
  size_t step = 0;
  // While set, Step spends its calls on moving the clock towards waitUntil and starts no command.
  bool waiting = false;
  uint32_t waitUntil = 0;
  int status = 0;

  // The modifiers go down before the key and come up after it, all within one step, so none is
  // left held for the next chord.
  void PressChord(const ScriptCommand::Chord& c) {
    using namespace vantry;
    const std::pair<uint16_t, uint16_t> mods[] = {{KC_CTRL, VK_CTRL}, {KC_ALT, VK_ALT}, {KC_SHIFT, VK_SHIFT}};
    for (auto [flag, vk] : mods)
      if (c.mods & flag) InjectKey(vk, 0, 0, false);
    if (c.vk) {
      InjectKey(c.vk, c.ch, 0, false);
      InjectKey(c.vk, 0, 0, true);
    } else {
      InjectChar(c.ch);
    }
    for (auto [flag, vk] : mods)
      if (c.mods & flag) InjectKey(vk, 0, 0, true);
  }

  // Answers false so that Step can return it directly and end the run; the status set here is what
  // onEnd receives.
  bool Fail(const ScriptCommand& c, const std::string& message) {
    std::fprintf(stderr, "script line %d: %s\n", c.line, message.c_str());
    status = 1;
    return false;
  }

  // One call does one step. True asks for another call; false ends the run, either after the last
  // command or after a failure.
  bool Step() {
    using vantry::MouseAction;
    if (waiting) {
      uint32_t now = host->Now(), due = 0;
      // The wait stops at each timer due before its end, so timers fire at their own times. From
      // 1000 with an end of 1500 and a timer at 1200, the clock goes to 1200, then to 1500 if no
      // other is due earlier. The signed differences keep the order right when the 32-bit clock
      // wraps.
      if (vantry::NextTimerDue(due) && static_cast<int32_t>(waitUntil - due) > 0) {
        // An overdue timer leaves the clock at now, so time does not run backwards.
        host->SetTime(static_cast<int32_t>(due - now) > 0 ? due : now);
      } else {
        host->SetTime(waitUntil);
        waiting = false;
      }
      return true;
    }
    // Tested after the wait, so a wait on the script's last line still runs its full time.
    if (index >= commands.size()) return false;
    const ScriptCommand& c = commands[index];
    // Stays true for commands that finish in one step; key and type replace it with their own
    // test.
    bool done = true;
    switch (c.kind) {
      case Kind::Key:
        // Relies on at least one chord being there, which ParseScript makes sure of.
        PressChord(c.chords[step]);
        done = ++step >= c.chords.size();
        break;
      case Kind::Type: {
        // One character at a time, as the keyboard gives them: the script's UTF-8 becomes the
        // running code page's bytes, and what the code page cannot hold is refused with the notice.
        const gpi::Decoded d = gpi::DecodeUtf8OrLatin1(std::string_view(c.text).substr(step));
        // A result of 0 injects nothing, but step still moves on, so a refused character is
        // skipped and the rest of the text follows.
        if (const vantry::CharCode ch = vantry::TypedChar(d.ch)) vantry::InjectChar(ch);
        // Advances by bytes, not characters: an é in UTF-8 moves it by 2.
        step += d.length;
        done = step >= c.text.size();
        break;
      }
      case Kind::Move:
        vantry::InjectMouse(c.at, MouseAction::Move);
        break;
      // A drag is written as press, move and release; being separate commands, each runs at its
      // own idle moment.
      case Kind::Press:
        vantry::InjectMouse(c.at, MouseAction::Move);
        vantry::InjectMouse(c.at, MouseAction::Down, c.button);
        break;
      case Kind::Release:
        vantry::InjectMouse(c.at, MouseAction::Move);
        vantry::InjectMouse(c.at, MouseAction::Up, c.button);
        break;
      case Kind::Click:
        vantry::InjectMouse(c.at, MouseAction::Move);
        vantry::InjectMouse(c.at, MouseAction::Down, c.button);
        vantry::InjectMouse(c.at, MouseAction::Up, c.button);
        break;
      case Kind::DoubleClick:
        vantry::InjectMouse(c.at, MouseAction::Move);
        // Both down and up pairs go in during one step, with no idle moment between them to part
        // the clicks.
        for (int i = 0; i < 2; ++i) {
          vantry::InjectMouse(c.at, MouseAction::Down, c.button);
          vantry::InjectMouse(c.at, MouseAction::Up, c.button);
        }
        break;
      case Kind::Wait:
        // Just starts the wait; index moves on below, and the following calls use up the time
        // before the next command runs.
        waiting = true;
        waitUntil = host->Now() + c.ms;
        break;
      case Kind::Dump: {
        std::ofstream f(c.text, std::ios::binary);
        // The replace handler puts a substitute for bytes that are not UTF-8, where the default
        // one would throw.
        f << DumpState().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Also catches a file that could not be opened, since the stream has stayed in its failed
        // state since then.
        if (!f.flush()) return Fail(c, "cannot write " + c.text);
        break;
      }
      case Kind::Screenshot: {
        std::string error;
        if (!WritePng(vantry::ScreenSurface(), c.text, error)) return Fail(c, error);
        break;
      }
    }
    if (done) {
      ++index;
      step = 0;
    }
    return true;
  }
};

}  // namespace

// Both callbacks share ownership of the run, which keeps it alive after this function returns. The
// host is held by plain pointer and must outlive the run.
void RunScript(host::HeadlessHost& host, std::vector<ScriptCommand> commands, std::function<void(int status)> onEnd) {
  auto run = std::make_shared<ScriptRun>();
  run->host = &host;
  run->commands = std::move(commands);
  host.SetDriver([run] { return run->Step(); }, [run, onEnd] { onEnd(run->status); });
}

}  // namespace automation
