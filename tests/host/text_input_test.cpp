// Typing text in any language through the X11 host: the test plays the keyboard through XTEST,
// binding each character's keysym to a spare key as a layout would, and reads what an entry field
// stored. Dead keys come from a real XKB layout with a dead-key variant (setxkbmap).
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>

#include "gpi/text.h"
#include "host/automation.h"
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
  void OpenWithField() {
    Open(DefaultOptions());
    CreateStruct cs;
    cs.className = kEntryFieldClass;
    cs.style = WS_VISIBLE;
    cs.x = 20;
    cs.y = 100;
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

  // A key that types nothing in the layout, for the keysyms the layout has no key for.
  xcb_keycode_t SpareKey() {
    if (spare_) return spare_;
    const Mapping m = ReadMapping();
    for (int k = m.count - 1; k > 0; --k) {
      bool empty = true;
      for (int level = 0; level < m.perKey; ++level) empty = empty && m.syms[k * m.perKey + level] == 0;
      if (empty) return spare_ = static_cast<xcb_keycode_t>(m.first + k);
    }
    return 0;
  }

  void PressAndRelease(xcb_keycode_t code) {
    xcb_test_fake_input(xc_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(xc_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(xc_);
  }

  // Types one character: through its own key when the layout has one, else through the spare key
  // bound to its keysym first (as a layout for that language would have it).
  void TypeChar(char32_t c) {
    const xcb_keysym_t sym = (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) ? c : 0x01000000 | c;
    xcb_keycode_t code = c == U' ' ? KeycodeOf(XKB_KEY_space) : KeycodeOf(sym);
    if (code == 0) {
      code = SpareKey();
      ASSERT_NE(code, 0) << "no spare key";
      const xcb_keysym_t both[2] = {sym, sym};
      xcb_change_keyboard_mapping(xc_, 1, code, 2, both);
    }
    // One key at a time, until the host has taken it (the field grew or the notice showed): the
    // host reads the keymap anew when it changes, so the spare key is rebound only after that.
    const std::string before = QueryWindowText(field_);
    const size_t alarms = QueryAlarms().size();
    PressAndRelease(code);
    ASSERT_TRUE(PumpUntil([&] { return QueryWindowText(field_) != before || QueryAlarms().size() != alarms; }))
        << "U+" << std::hex << static_cast<uint32_t>(c) << " did not arrive";
  }

  void Type(std::string_view utf8) {
    for (char32_t c : Characters(utf8)) TypeChar(c);
  }

  Hwnd field_ = 0;
  xcb_keycode_t spare_ = 0;
};

struct TitleCase {
  const char* name;
  const char* text;   // UTF-8, as typed
};

// Every title arrives byte for byte as UTF-8, the running code page here.
TEST_F(TextInputTest, TitlesInAnyLanguageAreStoredAsTyped) {
  OpenWithField();
  const TitleCase cases[] = {
      {"ASCII", "Notes 2"},
      {"Latin-1", "Caf\xC3\xA9 na\xC3\xAFve"},
      {"euro", "Caf\xC3\xA9 \xE2\x82\xACuro"},
      {"Greek", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1"},
      {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"emoji", "ok \xF0\x9F\x98\x80"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetWindowText(field_, ""));
    Type(c.text);
    EXPECT_TRUE(PumpUntil([&] { return QueryWindowText(field_) == c.text; }, 2000))
        << "got \"" << QueryWindowText(field_) << "\"";
  }
  std::string error;
  const std::string shot = ::testing::TempDir() + "x11-typed-titles.png";
  ASSERT_TRUE(host::WritePng(ScreenSurface(), shot, error)) << error;
}

// A character the running code page cannot hold is refused with the failure notice; it is never
// turned into another character.
TEST_F(TextInputTest, ACharacterTheCodePageLacksIsRefusedWithTheNotice) {
  OpenWithField();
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
    PumpIdle(30);
  }
  EXPECT_TRUE(PumpUntil([&] { return QueryWindowText(field_) == "c\xC3\xA9'"; }, 2000))
      << "got \"" << QueryWindowText(field_) << "\"";
  std::system(("setxkbmap -display " + xvfb_->Display() + " -layout us").c_str());
  unsetenv("LC_ALL");
}

}  // namespace
}  // namespace host_test
