// The keyboard of the host window: XKB keysyms to Vantry virtual keys and characters.
#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <string>

namespace host::x11 {

// The virtual key of a keysym; VK_NONE for keys that only give characters.
uint16_t VirtualKeyOf(xkb_keysym_t sym);
// The character a keysym gives, as a byte of the active code page; 0 when it gives none or the code
// page has no such character. Control keys give the control characters their virtual keys stand for
// (Enter 13, Tab 9, Backspace 8, Esc 27).
uint16_t CharacterOf(xkb_keysym_t sym);

struct KeyInput {
  uint16_t vk = 0;
  uint16_t ch = 0;
  uint8_t scan = 0;
};

// The server's keymap and modifier state, kept up to date through XKB events.
class Keyboard {
 public:
  // False with a message when the server has no XKB.
  bool Open(xcb_connection_t* c, std::string& error);
  ~Keyboard();
  // The key of a key press or release, as the keymap and the state of the moment read it.
  KeyInput Translate(xcb_keycode_t keycode) const;
  // True when the event was an XKB event (and has been taken in).
  bool HandleEvent(const xcb_generic_event_t* ev);

 private:
  void LoadKeymap();
  xcb_connection_t* c_ = nullptr;
  uint8_t firstEvent_ = 0;
  int32_t deviceId_ = -1;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

}  // namespace host::x11
