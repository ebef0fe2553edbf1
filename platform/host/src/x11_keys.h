// The keyboard of the host window: XKB keysyms to Vantry virtual keys and characters, with the
// compose sequences and dead keys of the user's locale.
#pragma once

#include <xcb/xcb.h>
// xcb's XKB header names a member "explicit", which C++ reserves.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include "xkb_library.h"

#include <cstdint>
#include <memory>
#include <string>

namespace host::x11 {

// The virtual key of a keysym; VK_NONE for keys that only give characters.
uint16_t VirtualKeyOf(xkb_keysym_t sym);
// The Unicode character a keysym gives; 0 when it gives none. Control keys give the control
// characters their virtual keys stand for (Enter 13, Tab 9, Backspace 8, Esc 27).
char32_t CharacterOf(xkb_keysym_t sym);

struct KeyInput {
  uint16_t vk = 0;
  uint32_t ch = 0;  // in the running code page (vantry::CharCode)
  uint8_t scan = 0;
};

// The server's keymap and modifier state, kept up to date through XKB events.
class Keyboard {
 public:
  // Sends the requests for the extension's data; Open reads it.
  static void Ask(xcb_connection_t* c);
  // False with a message when the server has no XKB. Waits for no answer: the keymap is read by
  // Load, after the first picture or at the first key, whichever comes first.
  bool Open(xcb_connection_t* c, std::string& error);
  // Loads the keyboard's libraries and reads the keymap and the modifiers' state, once; false with
  // a message when they cannot be read (keys then come without virtual keys or characters).
  bool Load(std::string& error);
  bool Loaded() const { return loadTried_; }
  // The modifiers and group a core key event carries: for the key that came before Load, whose
  // state notices went by unread.
  void SetModifiers(uint16_t eventState);
  ~Keyboard();
  // A key press: its virtual key and the character it types, after the compose sequence it may
  // end. A dead key or a key inside a sequence types nothing; a character the code page cannot
  // hold is refused with the failure notice (vantry::TypedChar).
  KeyInput Press(xcb_keycode_t keycode);
  // The key of a release, as the keymap and the state of the moment read it (no character).
  KeyInput Translate(xcb_keycode_t keycode) const;
  // True when the event was an XKB event (and has been taken in).
  bool HandleEvent(const xcb_generic_event_t* ev);

 private:
  void LoadKeymap();
  void LoadCompose();
  xcb_connection_t* c_ = nullptr;
  uint8_t firstEvent_ = 0;
  xcb_xkb_use_extension_cookie_t useCookie_{};
  bool loadTried_ = false;
  const Xkb* xkb_ = nullptr;  // the libraries, once Load found them
  int32_t deviceId_ = -1;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  std::string composeLocale_;
  bool composeLoaded_ = false;
  xkb_compose_table* composeTable_ = nullptr;  // none when the locale has no compose file
  xkb_compose_state* compose_ = nullptr;
};

}  // namespace host::x11
