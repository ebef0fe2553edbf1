#include "x11_keys.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "gpi/text.h"
#include "xcb_util.h"
#include "vantry/vantry.h"

namespace host::x11 {

namespace {

using namespace vantry;

constexpr std::array<std::pair<xkb_keysym_t, uint16_t>, 58> kVirtualKeys{{
    {XKB_KEY_Shift_L, VK_SHIFT},       {XKB_KEY_Shift_R, VK_SHIFT},       {XKB_KEY_Control_L, VK_CTRL},
    {XKB_KEY_Control_R, VK_CTRL},      {XKB_KEY_Alt_L, VK_ALT},           {XKB_KEY_Meta_L, VK_ALT},
    {XKB_KEY_Alt_R, VK_ALTGRAF},       {XKB_KEY_ISO_Level3_Shift, VK_ALTGRAF},
    {XKB_KEY_BackSpace, VK_BACKSPACE}, {XKB_KEY_Tab, VK_TAB},             {XKB_KEY_ISO_Left_Tab, VK_BACKTAB},
    {XKB_KEY_Return, VK_NEWLINE},      {XKB_KEY_KP_Enter, VK_ENTER},      {XKB_KEY_Escape, VK_ESC},
    {XKB_KEY_space, VK_SPACE},         {XKB_KEY_Prior, VK_PAGEUP},        {XKB_KEY_Next, VK_PAGEDOWN},
    {XKB_KEY_End, VK_END},             {XKB_KEY_Home, VK_HOME},           {XKB_KEY_Left, VK_LEFT},
    {XKB_KEY_Up, VK_UP},               {XKB_KEY_Right, VK_RIGHT},         {XKB_KEY_Down, VK_DOWN},
    {XKB_KEY_Print, VK_PRINTSCRN},     {XKB_KEY_Insert, VK_INSERT},       {XKB_KEY_Delete, VK_DELETE},
    {XKB_KEY_Scroll_Lock, VK_SCRLLOCK}, {XKB_KEY_Num_Lock, VK_NUMLOCK},   {XKB_KEY_Caps_Lock, VK_CAPSLOCK},
    {XKB_KEY_Pause, VK_PAUSE},         {XKB_KEY_Break, VK_BREAK},         {XKB_KEY_Sys_Req, VK_SYSRQ},
    {XKB_KEY_KP_Prior, VK_PAGEUP},     {XKB_KEY_KP_Next, VK_PAGEDOWN},    {XKB_KEY_KP_End, VK_END},
    {XKB_KEY_KP_Home, VK_HOME},        {XKB_KEY_KP_Left, VK_LEFT},        {XKB_KEY_KP_Up, VK_UP},
    {XKB_KEY_KP_Right, VK_RIGHT},      {XKB_KEY_KP_Down, VK_DOWN},        {XKB_KEY_KP_Insert, VK_INSERT},
    {XKB_KEY_KP_Delete, VK_DELETE},    {XKB_KEY_F1, VK_F1},               {XKB_KEY_F2, VK_F2},
    {XKB_KEY_F3, VK_F3},               {XKB_KEY_F4, VK_F4},               {XKB_KEY_F5, VK_F5},
    {XKB_KEY_F6, VK_F6},               {XKB_KEY_F7, VK_F7},               {XKB_KEY_F8, VK_F8},
    {XKB_KEY_F9, VK_F9},               {XKB_KEY_F10, VK_F10},             {XKB_KEY_F11, VK_F11},
    {XKB_KEY_F12, VK_F12},             {XKB_KEY_KP_Space, VK_SPACE},      {XKB_KEY_KP_Tab, VK_TAB},
    {XKB_KEY_Menu, VK_MENU},           {XKB_KEY_Meta_R, VK_ALTGRAF},
}};

// The locale whose compose file applies, as the C library reads it from the environment.
const char* ComposeLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "C";
}

}  // namespace

uint16_t VirtualKeyOf(xkb_keysym_t sym) {
  for (auto [s, vk] : kVirtualKeys)
    if (s == sym) return vk;
  return VK_NONE;
}

char32_t CharacterOf(xkb_keysym_t sym) {
  const Xkb& x = XkbLibrary();
  if (!x.ok) return 0;
  const char32_t u = x.keysymToUtf32(sym);
  switch (u) {
    case 0x08: case 0x09: case 0x0D: case 0x1B:
      return sym == XKB_KEY_ISO_Left_Tab ? 0 : u;
    default:
      break;
  }
  if (u < 0x20 || u == 0x7F) return 0;  // Delete and the like are keys, not characters
  return u;
}

void Keyboard::Ask(xcb_connection_t* c) { xcb_prefetch_extension_data(c, &xcb_xkb_id); }

bool Keyboard::Open(xcb_connection_t* c, std::string& error) {
  c_ = c;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xkb_id);
  if (!ext || !ext->present) {
    error = "the X server has no XKB keyboard extension";
    return false;
  }
  firstEvent_ = ext->first_event;
  // The server takes XKB requests once this one has been seen; its answer is read by Load. The
  // requests behind it name the core keyboard, whose number Load asks for with the keymap.
  useCookie_ = xcb_xkb_use_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION);
  // The compose table (half a megabyte of text to parse for most locales) is read at the first key
  // press, not before the first window; the locale is the one of the start.
  composeLocale_ = ComposeLocale();
  // Asked for now, not by Load: a modifier pressed before the keymap is read still sends its state
  // notice, which Load's state then takes in.
  const auto device = static_cast<xcb_xkb_device_spec_t>(XCB_XKB_ID_USE_CORE_KBD);
  const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                          XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  const uint16_t maps = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
                        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
                        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  xcb_xkb_select_events(c, device, events, 0, events, maps, maps, nullptr);
  // Held keys repeat as presses alone, so that a repeat is not taken for a release and a press.
  const uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  xcb_discard_reply(c, xcb_xkb_per_client_flags(c, device, detectable, detectable, 0, 0, 0).sequence);
  return true;
}

bool Keyboard::Load(std::string& error) {
  if (loadTried_) return state_ != nullptr;
  loadTried_ = true;
  XPtr<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(c_, useCookie_, nullptr));
  if (!use || !use->supported) {
    error = "the X server's XKB keyboard extension is too old";
    return false;
  }
  const Xkb& x = XkbLibrary();
  if (!x.ok) {
    error = "the keyboard libraries (libxkbcommon, libxkbcommon-x11) cannot be loaded";
    return false;
  }
  xkb_ = &x;
  deviceId_ = x.coreKeyboardDeviceId(c_);
  context_ = x.contextNew(XKB_CONTEXT_NO_FLAGS);
  if (deviceId_ >= 0 && context_) LoadKeymap();
  if (!state_) {
    error = "the X server's keymap cannot be read";
    return false;
  }
  return true;
}

Keyboard::~Keyboard() {
  // Nothing was made without the libraries.
  if (!xkb_) return;
  xkb_->composeStateUnref(compose_);
  xkb_->composeTableUnref(composeTable_);
  xkb_->stateUnref(state_);
  xkb_->keymapUnref(keymap_);
  xkb_->contextUnref(context_);
}

void Keyboard::LoadKeymap() {
  xkb_keymap* keymap = xkb_->keymapNewFromDevice(context_, c_, deviceId_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_state* state = keymap ? xkb_->stateNewFromDevice(keymap, c_, deviceId_) : nullptr;
  if (!state) {
    xkb_->keymapUnref(keymap);
    return;  // keep the old one
  }
  xkb_->stateUnref(state_);
  xkb_->keymapUnref(keymap_);
  keymap_ = keymap;
  state_ = state;
}

void Keyboard::SetModifiers(uint16_t eventState) {
  if (!state_) return;
  // The eight real modifiers are the keymap's first eight, in the core protocol's order; the group
  // is in bits 13 and 14.
  const xkb_mod_mask_t mods = eventState & 0xFF, lock = mods & XCB_MOD_MASK_LOCK;
  xkb_->stateUpdateMask(state_, mods & ~lock, 0, lock, 0, 0, static_cast<xkb_layout_index_t>((eventState >> 13) & 3));
}

// Without a compose file keys type what their keysyms say; dead keys then type nothing.
void Keyboard::LoadCompose() {
  composeLoaded_ = true;
  composeTable_ = xkb_->composeTableNewFromLocale(context_, composeLocale_.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (composeTable_) compose_ = xkb_->composeStateNew(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
}

KeyInput Keyboard::Press(xcb_keycode_t keycode) {
  KeyInput k = Translate(keycode);
  if (!state_) return k;
  const xkb_keysym_t sym = xkb_->stateKeyGetOneSym(state_, keycode);
  char32_t u = CharacterOf(sym);
  if (!composeLoaded_) LoadCompose();
  if (compose_ && xkb_->composeStateFeed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_->composeStateGetStatus(compose_)) {
      case XKB_COMPOSE_COMPOSING:
        u = 0;  // the sequence goes on
        break;
      case XKB_COMPOSE_COMPOSED: {
        char utf8[16] = {};
        xkb_->composeStateGetUtf8(compose_, utf8, sizeof utf8);
        const xkb_keysym_t composed = xkb_->composeStateGetOneSym(compose_);
        u = composed != XKB_KEY_NoSymbol ? CharacterOf(composed) : 0;
        if (u == 0 && utf8[0] != '\0') u = gpi::DecodeUtf8OrLatin1(utf8).ch;  // its first character
        xkb_->composeStateReset(compose_);
        break;
      }
      case XKB_COMPOSE_CANCELLED:
        u = 0;  // a sequence that matches nothing types nothing, like the dead key that began it
        xkb_->composeStateReset(compose_);
        break;
      case XKB_COMPOSE_NOTHING:
        break;
    }
  }
  k.ch = u ? vantry::TypedChar(u) : 0;
  return k;
}

KeyInput Keyboard::Translate(xcb_keycode_t keycode) const {
  KeyInput k;
  // Evdev keycodes are the kernel's key codes plus 8, and those are the PC scan codes of the main keys.
  if (keycode > 8) k.scan = static_cast<uint8_t>(keycode - 8);
  if (!state_) return k;
  k.vk = VirtualKeyOf(xkb_->stateKeyGetOneSym(state_, keycode));
  return k;
}

bool Keyboard::HandleEvent(const xcb_generic_event_t* ev) {
  if (!firstEvent_ || (ev->response_type & 0x7F) != firstEvent_) return false;
  if (!state_) return true;  // Load reads the keymap and the state of its moment
  // Every XKB event carries its own kind in the second byte.
  uint8_t kind = reinterpret_cast<const uint8_t*>(ev)[1];
  if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY) {
    auto* nk = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(ev);
    if (nk->deviceID == deviceId_ && (nk->changed & XCB_XKB_NKN_DETAIL_KEYCODES)) LoadKeymap();
  } else if (kind == XCB_XKB_MAP_NOTIFY) {
    LoadKeymap();
  } else if (kind == XCB_XKB_STATE_NOTIFY) {
    auto* s = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(ev);
    xkb_->stateUpdateMask(state_, s->baseMods, s->latchedMods, s->lockedMods, static_cast<xkb_layout_index_t>(s->baseGroup),
                          static_cast<xkb_layout_index_t>(s->latchedGroup), static_cast<xkb_layout_index_t>(s->lockedGroup));
  }
  return true;
}

}  // namespace host::x11
