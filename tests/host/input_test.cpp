// Pointer, wheel, keys and focus of the host window reach the engine: the test plays the user through
// XTEST, as the X server would deliver a real mouse and keyboard.
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <optional>

#include "x11_fixture.h"

namespace host_test {
namespace {

using namespace vantry;

class InputTest : public X11Test {
 protected:
  void OpenWithWindow(int scale) {
    auto o = DefaultOptions();
    o.scale = scale;
    Open(o);
    win_ = MakeWindow({40, 40, 200, 160}, 0x808080);
    SetFocus(win_);
    PumpIdle(50);
    xcb_set_input_focus(xc_, XCB_INPUT_FOCUS_POINTER_ROOT, host_->XWindow(), XCB_CURRENT_TIME);
    xcb_flush(xc_);
    PumpIdle(50);
  }
  xcb_window_t Root() { return xcb_setup_roots_iterator(xcb_get_setup(xc_)).data->root; }
  void MoveTo(Point desktop) {
    int16_t x = 0, y = 0;
    RootOf(desktop, x, y);
    xcb_test_fake_input(xc_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(), x, y, 0);
    xcb_flush(xc_);
  }
  void Button(uint8_t button, bool down) {
    xcb_test_fake_input(xc_, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(xc_);
  }
  void Key(xcb_keysym_t sym, bool down) {
    xcb_keycode_t code = KeycodeOf(sym);
    ASSERT_NE(code, 0) << "no key for keysym " << sym;
    xcb_test_fake_input(xc_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(xc_);
  }
  xcb_keycode_t KeycodeOf(xcb_keysym_t sym) {
    const xcb_setup_t* setup = xcb_get_setup(xc_);
    uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> m(
        xcb_get_keyboard_mapping_reply(xc_, xcb_get_keyboard_mapping(xc_, setup->min_keycode, count), nullptr), &free);
    if (!m) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(m.get());
    for (int k = 0; k < count; ++k)
      if (syms[k * m->keysyms_per_keycode] == sym) return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return 0;
  }
  std::vector<Event> KeyDowns() {
    std::vector<Event> out;
    for (const Event& e : Rec().Take(VM_CHAR))
      if (!(ParamLo(e.mp1) & KC_KEYUP)) out.push_back(e);
    return out;
  }

  // The engine on the host the test opened itself, with a focused window.
  void StartWithWindow() {
    ASSERT_TRUE(vantry::StartEngine(*host_));
    hab_ = vantry::Initialize();
    hmq_ = vantry::CreateMsgQueue(hab_);
    ASSERT_TRUE(vantry::RegisterClass(hab_, "Paint", PaintingProc, 0, 0));
    win_ = MakeWindow({40, 40, 200, 160}, 0x808080);
    SetFocus(win_);
  }
  // The first key down that typed a character; none when no character came.
  std::optional<Event> FirstTyped() {
    std::optional<Event> typed;
    PumpUntil([&] {
      for (const Event& e : KeyDowns())
        if (!typed && (ParamLo(e.mp1) & KC_CHAR)) typed = e;
      return typed.has_value();
    });
    return typed;
  }

  Hwnd win_ = 0;
};

struct ClickCase {
  const char* name;
  int scale;
  uint8_t xButton;
  Msg down, up;
  friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }
};

class ClickTest : public InputTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTest, ClickReachesTheWindowUnderThePointer) {
  const ClickCase& c = GetParam();
  OpenWithWindow(c.scale);
  MoveTo({100, 90});
  Button(c.xButton, true);
  Button(c.xButton, false);
  ASSERT_TRUE(PumpUntil([&] { return !Rec().Take(c.up).empty(); }));
  auto moves = Rec().Take(VM_MOUSEMOVE);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(ParamPoint(moves.back().mp1), (Point{60, 50}));
  auto downs = Rec().Take(c.down);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, win_);
  EXPECT_EQ(ParamPoint(downs[0].mp1), (Point{60, 50}));
  EXPECT_EQ(ParamPoint(Rec().Take(c.up).at(0).mp1), (Point{60, 50}));
}

// Vantry's button 2 is the right button (X's 3); its button 3 the middle one.
INSTANTIATE_TEST_SUITE_P(Buttons, ClickTest,
                         ::testing::Values(ClickCase{"Left", 1, 1, VM_BUTTON1DOWN, VM_BUTTON1UP},
                                           ClickCase{"Right", 1, 3, VM_BUTTON2DOWN, VM_BUTTON2UP},
                                           ClickCase{"Middle", 1, 2, VM_BUTTON3DOWN, VM_BUTTON3UP},
                                           ClickCase{"LeftScaled", 2, 1, VM_BUTTON1DOWN, VM_BUTTON1UP}),
                         [](const auto& param) { return std::string(param.param.name); });

struct WheelCase {
  const char* name;
  uint8_t xButton;
  Msg msg;
  uint16_t command;
  friend void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }
};

class WheelTest : public InputTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, WheelScrollsTheWindowUnderThePointerByLines) {
  const WheelCase& c = GetParam();
  OpenWithWindow(1);
  MoveTo({100, 90});
  Button(c.xButton, true);
  Button(c.xButton, false);
  ASSERT_TRUE(PumpUntil([&] { return !Rec().Take(c.msg).empty(); }));
  PumpIdle(50);
  auto got = Rec().Take(c.msg);
  ASSERT_EQ(got.size(), 1u);  // one notch, one line: the release scrolls nothing
  EXPECT_EQ(got[0].hwnd, win_);
  EXPECT_EQ(ParamHi(got[0].mp2), c.command);
  EXPECT_TRUE(Rec().Take(VM_BUTTON1DOWN).empty() && Rec().Take(VM_BUTTON3DOWN).empty());
}

INSTANTIATE_TEST_SUITE_P(Notches, WheelTest,
                         ::testing::Values(WheelCase{"Up", 4, VM_VSCROLL, SB_LINEUP},
                                           WheelCase{"Down", 5, VM_VSCROLL, SB_LINEDOWN},
                                           WheelCase{"Left", 6, VM_HSCROLL, SB_LINELEFT},
                                           WheelCase{"Right", 7, VM_HSCROLL, SB_LINERIGHT}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(InputTest, WheelDoesNotReachDisabledWindows) {
  OpenWithWindow(1);
  EnableWindow(win_, false);
  MoveTo({100, 90});
  Button(5, true);
  Button(5, false);
  Button(1, true);
  Button(1, false);
  // The click is not taken either; the pointer's moves still arrive after it, so wait for those.
  MoveTo({101, 90});
  ASSERT_TRUE(PumpUntil([&] { return QueryPointerPos() == (Point{101, 90}); }));
  PumpIdle(50);
  EXPECT_TRUE(Rec().Take(VM_VSCROLL).empty());
}

struct KeyCase {
  const char* name;
  xcb_keysym_t modifier;  // held around the key, or 0
  xcb_keysym_t key;
  uint16_t vk, ch, flags;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeyTest : public InputTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTest, KeyReachesTheFocusWindow) {
  const KeyCase& c = GetParam();
  OpenWithWindow(1);
  MoveTo({100, 90});
  if (c.modifier) Key(c.modifier, true);
  Key(c.key, true);
  Key(c.key, false);
  if (c.modifier) Key(c.modifier, false);
  ASSERT_TRUE(PumpUntil([&] {
    for (const Event& e : Rec().Take(VM_CHAR))
      if ((ParamLo(e.mp1) & KC_KEYUP) && (ParamLo(e.mp1) & KC_SCANCODE) && !c.modifier) return true;
    return c.modifier && Rec().Take(VM_CHAR).size() >= 4;
  }));
  auto downs = KeyDowns();
  ASSERT_FALSE(downs.empty());
  const Event& k = downs.back();
  EXPECT_EQ(k.hwnd, win_);
  EXPECT_EQ(ParamHi(k.mp2), c.vk);
  EXPECT_EQ(ParamLo(k.mp2), c.ch);
  uint16_t flags = ParamLo(k.mp1);
  EXPECT_EQ(flags & c.flags, c.flags) << std::hex << flags;
  EXPECT_EQ((flags & KC_CHAR) != 0, c.ch != 0) << std::hex << flags;
  EXPECT_TRUE(flags & KC_SCANCODE);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    ::testing::Values(KeyCase{"Letter", 0, XKB_KEY_a, VK_NONE, 'a', 0},
                      KeyCase{"ShiftedLetter", XKB_KEY_Shift_L, XKB_KEY_a, VK_NONE, 'A', KC_SHIFT},
                      KeyCase{"CtrlLetter", XKB_KEY_Control_L, XKB_KEY_c, VK_NONE, 'c', KC_CTRL},
                      KeyCase{"AltLetter", XKB_KEY_Alt_L, XKB_KEY_g, VK_NONE, 'g', KC_ALT},
                      KeyCase{"Digit", 0, XKB_KEY_7, VK_NONE, '7', 0},
                      KeyCase{"Enter", 0, XKB_KEY_Return, VK_NEWLINE, '\r', KC_VIRTUALKEY},
                      KeyCase{"Backspace", 0, XKB_KEY_BackSpace, VK_BACKSPACE, 8, KC_VIRTUALKEY},
                      KeyCase{"Space", 0, XKB_KEY_space, VK_SPACE, ' ', KC_VIRTUALKEY},
                      KeyCase{"Escape", 0, XKB_KEY_Escape, VK_ESC, 0x1B, KC_VIRTUALKEY},
                      KeyCase{"Delete", 0, XKB_KEY_Delete, VK_DELETE, 0, KC_VIRTUALKEY},
                      KeyCase{"Left", 0, XKB_KEY_Left, VK_LEFT, 0, KC_VIRTUALKEY},
                      KeyCase{"F4WithAlt", XKB_KEY_Alt_L, XKB_KEY_F4, VK_F4, 0, KC_VIRTUALKEY | KC_ALT},
                      KeyCase{"BackTab", XKB_KEY_Shift_L, XKB_KEY_Tab, VK_BACKTAB, 0, KC_VIRTUALKEY | KC_SHIFT}),
    [](const auto& param) { return std::string(param.param.name); });

// The keymap is read once the first picture is out, or at the first key if that comes sooner: a
// key typed as soon as the window is there, before anything is painted, still types its character
// with the modifiers it was typed with, although Shift went down before the host was there and
// was let go before the host read the keymap.
TEST_F(InputTest, KeyTypedBeforeTheFirstPictureTypesItsCharacter) {
  Key(XKB_KEY_Shift_L, true);
  free(xcb_get_input_focus_reply(xc_, xcb_get_input_focus(xc_), nullptr));
  std::string error;
  host_ = host::X11Host::Open(DefaultOptions(), error);
  ASSERT_TRUE(host_) << error;
  xcb_set_input_focus(xc_, XCB_INPUT_FOCUS_POINTER_ROOT, host_->XWindow(), XCB_CURRENT_TIME);
  Key(XKB_KEY_a, true);
  Key(XKB_KEY_a, false);
  Key(XKB_KEY_Shift_L, false);
  free(xcb_get_input_focus_reply(xc_, xcb_get_input_focus(xc_), nullptr));  // all four carried out
  StartWithWindow();
  const std::optional<Event> typed = FirstTyped();
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->hwnd, win_);
  EXPECT_EQ(ParamLo(typed->mp2), 'A');
}

// Shift goes down after the host opened and before it read the keymap (the keyboard's libraries
// are loaded then): its state notice still comes, so the key typed while it is held is shifted.
TEST_F(InputTest, AModifierPressedBeforeTheKeymapIsReadCountsForTheNextKey) {
  std::string error;
  host_ = host::X11Host::Open(DefaultOptions(), error);
  ASSERT_TRUE(host_) << error;
  xcb_set_input_focus(xc_, XCB_INPUT_FOCUS_POINTER_ROOT, host_->XWindow(), XCB_CURRENT_TIME);
  Key(XKB_KEY_Shift_L, true);
  Key(XKB_KEY_b, true);
  Key(XKB_KEY_b, false);
  free(xcb_get_input_focus_reply(xc_, xcb_get_input_focus(xc_), nullptr));  // all three carried out
  StartWithWindow();
  const std::optional<Event> typed = FirstTyped();
  Key(XKB_KEY_Shift_L, false);
  free(xcb_get_input_focus_reply(xc_, xcb_get_input_focus(xc_), nullptr));
  ASSERT_TRUE(typed);
  EXPECT_EQ(ParamLo(typed->mp2), 'B');
}

TEST_F(InputTest, KeysHeldWhenTheFocusLeavesAreReleased) {
  OpenWithWindow(1);
  Key(XKB_KEY_Shift_L, true);
  ASSERT_TRUE(PumpUntil([&] { return !KeyDowns().empty(); }));
  EXPECT_TRUE(QueryPhysKeyState(VK_SHIFT) & 0x8000);
  xcb_set_input_focus(xc_, XCB_INPUT_FOCUS_POINTER_ROOT, Root(), XCB_CURRENT_TIME);
  xcb_flush(xc_);
  EXPECT_TRUE(PumpUntil([&] { return !(QueryPhysKeyState(VK_SHIFT) & 0x8000); }));
  Key(XKB_KEY_Shift_L, false);
  xcb_flush(xc_);
}

}  // namespace
}  // namespace host_test
