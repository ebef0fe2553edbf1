// Typing text in any language through the X11 host: the test plays the keyboard through XTEST,
// binding each character's keysym to a spare key as a layout would, and reads what an entry field
// stored. Dead keys come from a real XKB layout with a dead-key variant (setxkbmap).
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <map>

#include "gpi/text.h"
#include "automation/automation.h"
#include "vantry/controls.h"
#include "vantry/desktop.h"
#include "x11_fixture.h"

namespace host_test {
namespace {

using namespace vantry;

// The Unicode characters of a UTF-8 text.
std::u32string Characters(std::string_view utf8) {
  std::u32string out;
  for (size_t at = 0; at < utf8.size();) {
    const gpi::Decoded d = gpi::DecodeUtf8OrLatin1(utf8.substr(at));
    out.push_back(d.ch);
    at += d.length;
  }
  return out;
}

class TextInputTest : public X11Test {
 protected:
  // Binds the characters the layout has no key for to keys of their own, then opens the host: it
  // reads the keymap when it opens, so every key is known to it before the first one is typed.
  void OpenWithField(std::string_view characters = "") {
    BindKeys(Characters(characters));
    Open(DefaultOptions());
    // The field's parent records the key releases the field passes on.
    const Hwnd parent = MakeWindow({10, 90, 440, 134}, 0x808080);
    CreateStruct cs;
    cs.parent = parent;
    cs.className = kEntryFieldClass;
    cs.style = WS_VISIBLE;
    cs.x = 10;
    cs.y = 10;
    cs.cx = 400;
    cs.cy = 24;
    field_ = CreateWindow(cs);
    ASSERT_NE(field_, 0u);
    SendMsg(field_, EM_SETTEXTLIMIT, 259);
    SetFocus(field_);
    PumpIdle(50);
    xcb_set_input_focus(xc_, XCB_INPUT_FOCUS_POINTER_ROOT, host_->XWindow(), XCB_CURRENT_TIME);
    xcb_flush(xc_);
    PumpIdle(50);
  }

  // The server's keyboard mapping: keycode k's level l is syms[(k - first) * perKey + l].
  struct Mapping {
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> reply{nullptr, &free};
    xcb_keycode_t first = 0;
    int count = 0, perKey = 0;
    const xcb_keysym_t* syms = nullptr;
  };
  Mapping ReadMapping() {
    Mapping m;
    const xcb_setup_t* setup = xcb_get_setup(xc_);
    m.first = setup->min_keycode;
    m.count = setup->max_keycode - setup->min_keycode + 1;
    m.reply.reset(xcb_get_keyboard_mapping_reply(
        xc_, xcb_get_keyboard_mapping(xc_, m.first, static_cast<uint8_t>(m.count)), nullptr));
    if (!m.reply) {
      m.count = 0;
      return m;
    }
    m.perKey = m.reply->keysyms_per_keycode;
    m.syms = xcb_get_keyboard_mapping_keysyms(m.reply.get());
    return m;
  }

  // The key that gives sym without Shift; 0 when none does.
  xcb_keycode_t KeycodeOf(xcb_keysym_t sym) {
    const Mapping m = ReadMapping();
    for (int k = 0; k < m.count; ++k)
      for (int level = 0; level < m.perKey; ++level)
        if (sym != 0 && m.syms[k * m.perKey + level] == sym)
          return level == 0 ? static_cast<xcb_keycode_t>(m.first + k) : 0;
    return 0;
  }

  static xcb_keysym_t KeysymOf(char32_t c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) ? c : 0x01000000 | c;
  }

  // Each character the layout has no key for goes on a key that types nothing, as a layout for
  // its language would have it.
  void BindKeys(const std::u32string& chars) {
    const Mapping m = ReadMapping();
    int spare = m.count - 1;
    for (char32_t c : chars) {
      if (keys_.count(c) || KeycodeOf(KeysymOf(c))) continue;
      for (;; --spare) {
        ASSERT_GT(spare, 0) << "no spare key left";
        bool empty = true;
        for (int level = 0; level < m.perKey; ++level) empty = empty && m.syms[spare * m.perKey + level] == 0;
        if (empty) break;
      }
      const auto code = static_cast<xcb_keycode_t>(m.first + spare--);
      const xcb_keysym_t both[2] = {KeysymOf(c), KeysymOf(c)};
      xcb_change_keyboard_mapping(xc_, 1, code, 2, both);
      keys_[c] = code;
    }
    free(xcb_get_input_focus_reply(xc_, xcb_get_input_focus(xc_), nullptr));  // the server has them all
  }

  void PressAndRelease(xcb_keycode_t code) {
    xcb_test_fake_input(xc_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(xc_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(xc_);
  }

  // Waits until the host has taken the key: its release reached the field, which hands releases
  // on to its parent.
  void Taken(xcb_keycode_t code) {
    ASSERT_TRUE(PumpUntil([&] {
      for (const Event& e : Rec().Take(VM_CHAR))
        if ((ParamLo(e.mp1) & KC_KEYUP) && (ParamHi(e.mp1) >> 8) == code - 8) return true;
      return false;
    })) << "key " << int{code} << " was not taken";
  }

  void TypeChar(char32_t c) {
    const auto bound = keys_.find(c);
    const xcb_keycode_t code = bound != keys_.end() ? bound->second : KeycodeOf(KeysymOf(c));
    ASSERT_NE(code, 0) << "no key for U+" << std::hex << static_cast<uint32_t>(c);
    PressAndRelease(code);
    Taken(code);
  }

  void Type(std::string_view utf8) {
    for (char32_t c : Characters(utf8)) TypeChar(c);
  }

  Hwnd field_ = 0;
  std::map<char32_t, xcb_keycode_t> keys_;  // the characters bound to keys of their own
};

struct TitleCase {
  const char* name;
  const char* text;    // UTF-8, as typed
  size_t limit;        // of the field
  const char* stored;  // what the field holds afterwards
};

// Every title arrives byte for byte as UTF-8, the running code page here.
TEST_F(TextInputTest, TitlesInAnyLanguageAreStoredAsTyped) {
  const TitleCase cases[] = {
      {"ASCII", "Notes 2", 60, "Notes 2"},
      {"Latin-1", "Caf\xC3\xA9 na\xC3\xAFve", 60, "Caf\xC3\xA9 na\xC3\xAFve"},
      {"euro", "Caf\xC3\xA9 \xE2\x82\xACuro", 60, "Caf\xC3\xA9 \xE2\x82\xACuro"},
      {"Greek", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", 60, "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},
      {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 60, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"emoji", "ok \xF0\x9F\x98\x80", 60, "ok \xF0\x9F\x98\x80"},
      // Four bytes where only three are left: the character is refused whole, the next one fits.
      {"four bytes at the limit", "abc\xF0\x9F\x98\x80" "d", 6, "abcd"},
  };
  std::string all;
  for (const TitleCase& c : cases) all += c.text;
  OpenWithField(all);
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetWindowText(field_, ""));
    ASSERT_EQ(SendMsg(field_, EM_SETTEXTLIMIT, c.limit), 1u);
    Type(c.text);
    EXPECT_TRUE(PumpUntil([&] { return QueryWindowText(field_) == c.stored; }, 2000))
        << "got \"" << QueryWindowText(field_) << "\"";
  }
  std::string error;
  const std::string shot = ::testing::TempDir() + "x11-typed-titles.png";
  ASSERT_TRUE(automation::WritePng(ScreenSurface(), shot, error)) << error;
}

// A character the running code page cannot hold is refused with the failure notice; it is never
// turned into another character.
TEST_F(TextInputTest, ACharacterTheCodePageLacksIsRefusedWithTheNotice) {
  OpenWithField("a\xE2\x82\xAC\xC3\xA9");
  gpi::SetTextEncoder([](char32_t c) { return c <= 0xFF ? std::string(1, static_cast<char>(c)) : std::string(); });
  const size_t alarms = QueryAlarms().size();
  Type("a\xE2\x82\xAC\xC3\xA9");
  gpi::SetTextEncoder(nullptr);
  EXPECT_EQ(QueryWindowText(field_), "a\xE9");
  EXPECT_EQ(QueryAlarms().size(), alarms + 1);
}

// The apostrophe of the US international layout is a dead key: with e it types e acute, with a
// space the apostrophe itself.
TEST_F(TextInputTest, ADeadKeyAndALetterTypeTheComposedCharacter) {
  setenv("LC_ALL", "C.UTF-8", 1);
  OpenWithField();
  const std::string command = "setxkbmap -display " + xvfb_->Display() + " -layout us -variant intl";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // setxkbmap has returned, so the server has sent the host its XKB notices of the new keymap.
  ASSERT_NE(KeycodeOf(XKB_KEY_dead_acute), 0);
  PumpIdle(100);
  const xcb_keycode_t dead = KeycodeOf(XKB_KEY_dead_acute), e = KeycodeOf(XKB_KEY_e),
                      space = KeycodeOf(XKB_KEY_space), c = KeycodeOf(XKB_KEY_c);
  ASSERT_TRUE(dead && e && space && c);
  for (xcb_keycode_t k : {c, dead, e, dead, space}) {
    PressAndRelease(k);
    Taken(k);
  }
  EXPECT_TRUE(PumpUntil([&] { return QueryWindowText(field_) == "c\xC3\xA9'"; }, 2000))
      << "got \"" << QueryWindowText(field_) << "\"";
  std::system(("setxkbmap -display " + xvfb_->Display() + " -layout us").c_str());
  unsetenv("LC_ALL");
}

}  // namespace
}  // namespace host_test
