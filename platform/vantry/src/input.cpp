// Input from the host: pointer and keys become messages for the window under the pointer, the
// capture window or the focus window. Capture, pointer position and key states.
#include <cstdlib>

#include "engine.h"
#include "gpi/text.h"
#include "vantry/desktop.h"

namespace vantry {
namespace detail {
namespace {

// Goes down through the first child in list order that is visible and contains the point, so the
// order of children decides between overlapping windows. With no such child the window itself is
// the hit.
Hwnd HitLocked(const Window* w, Point screen) {
  if (!ScreenRectOf(w).Contains(screen)) return 0;
  for (Hwnd c : w->children) {
    const Window* cw = W(c);
    if (!(cw->style & WS_VISIBLE) || !ScreenRectOf(cw).Contains(screen)) continue;
    Hwnd deeper = HitLocked(cw, screen);
    return deeper ? deeper : c;
  }
  return w->hwnd;
}

uint16_t ModifierFlagsLocked() {
  const KeyStates& k = E().keys;
  uint16_t f = 0;
  if (k[VK_SHIFT] & 0x80) f |= KC_SHIFT;
  if (k[VK_CTRL] & 0x80) f |= KC_CTRL;
  if (k[VK_ALT] & 0x80) f |= KC_ALT;
  return f;
}

// Bit 0x80 means down and bit 0x01 is the toggle. From 0x00 a press gives 0x81, a repeat leaves
// 0x81, release gives 0x01, and the next press gives 0x80.
void SetKeyLocked(uint16_t vk, bool down) {
  if (vk >= kVirtualKeyCount) return;
  uint8_t& s = E().keys[vk];
  if (down) {
    if (!(s & 0x80)) s ^= 0x01;  // toggles on each press
    s |= 0x80;
  } else {
    s &= static_cast<uint8_t>(~0x80);
  }
}

Hwnd KeyTargetLocked() { return E().focus ? E().focus : E().active; }

}  // namespace
}  // namespace detail

using namespace detail;

bool SetCapture(Hwnd hwnd) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  if (hwnd && hwnd != kDesktop && !W(hwnd)) return false;
  // Capturing for the desktop is stored as 0, the same as releasing the capture.
  E().capture = hwnd == kDesktop ? 0 : hwnd;
  return true;
}

Hwnd QueryCapture() {
  if (!Running()) return 0;
  std::lock_guard lk(E().mu);
  return E().capture;
}

Point QueryPointerPos() {
  if (!Running()) return {};
  std::lock_guard lk(E().mu);
  return E().pointer;
}

bool SetPointerPos(Point p) {
  if (!Running()) return false;
  std::lock_guard lk(E().mu);
  E().pointer = p;
  return true;
}

uint16_t QueryKeyState(uint16_t vk) {
  if (!Running() || vk >= kVirtualKeyCount) return 0;
  std::lock_guard lk(E().mu);
  // The anchor's own key table wins over the engine's, so this answer can differ from
  // QueryPhysKeyState, which reads the engine's table directly.
  Anchor* a = CurrentAnchorLocked();
  uint8_t s = a ? a->keys[vk] : E().keys[vk];
  return static_cast<uint16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

uint16_t QueryPhysKeyState(uint16_t vk) {
  if (!Running() || vk >= kVirtualKeyCount) return 0;
  std::lock_guard lk(E().mu);
  uint8_t s = E().keys[vk];
  return static_cast<uint16_t>(((s & 0x80) ? 0x8000 : 0) | (s & 0x01));
}

void InjectMouse(Point screen, MouseAction action, int button) {
  if (!Running()) return;
  std::lock_guard lk(E().mu);
  Engine& e = E();
  e.pointer = screen;
  e.screenPointer.SetPosition(screen);
  if (action != MouseAction::Move) {
    if (button < 1 || button > 3) return;
    // The key state changes before a target is sought, so it stays right even when no window
    // receives the click.
    SetKeyLocked(static_cast<uint16_t>(VK_BUTTON1 + button - 1), action == MouseAction::Down);
  }
  // A capture window gets the mouse wherever the pointer is, and the disabled check below is
  // skipped for it.
  Hwnd target = e.capture ? e.capture : HitLocked(W(kDesktop), screen);
  Window* w = W(target);
  if (!w || SysModalBlocksLocked(target)) return;
  if (!e.capture) {
    // Disabled windows take no pointer input (a modal dialog's owner, a greyed control).
    for (Window* p = w; p && p->hwnd != kDesktop; p = W(p->parent))
      if (p->style & WS_DISABLED) return;
  }
  Msg msg = VM_MOUSEMOVE;
  if (action != MouseAction::Move) {
    // For button 2 the base is VM_BUTTON1DOWN + 3, its up message + 4 and its double click + 5.
    Msg base = VM_BUTTON1DOWN + static_cast<Msg>(3 * (button - 1));  // down, up, double click per button
    if (action == MouseAction::Up) {
      msg = base + 1;
    } else {
      uint32_t now = NowLocked();
      LastClick& lc = e.lastClick;
      int32_t tw = e.sysValues[static_cast<size_t>(SysValue::DoubleClickWidth)];
      int32_t th = e.sysValues[static_cast<size_t>(SysValue::DoubleClickHeight)];
      uint32_t tt = static_cast<uint32_t>(e.sysValues[static_cast<size_t>(SysValue::DoubleClickTime)]);
      // The unsigned difference stays correct when the clock wraps. The width and height span the
      // whole area, so a width of 8 allows 4 to either side of the first click.
      if (lc.valid && lc.button == button && now - lc.time <= tt && std::abs(screen.x - lc.at.x) <= tw / 2 &&
          std::abs(screen.y - lc.at.y) <= th / 2) {
        msg = base + 2;
        // Forgetting the click makes a third quick press a plain button down instead of a second
        // double click.
        lc.valid = false;
      } else {
        msg = base;
        lc = LastClick{button, now, screen, true};
      }
    }
  }
  Rect r = ScreenRectOf(w);
  // Local coordinates count from the window's lower left corner: screen x 120 with xLeft 100
  // becomes 20. Under capture they can be negative or beyond the window.
  Point local{screen.x - r.xLeft, screen.y - r.yBottom};
  PostLocked(target, msg, PointParam(local), MakeParam(0, ModifierFlagsLocked()), true);
}

void InjectKey(uint16_t vk, CharCode ch, uint8_t scan, bool keyUp) {
  if (!Running()) return;
  std::lock_guard lk(E().mu);
  // Must be read before SetKeyLocked changes the state, or each press would look like a repeat.
  bool wasDown = vk < kVirtualKeyCount && (E().keys[vk] & 0x80);
  SetKeyLocked(vk, !keyUp);
  // Taken after the key change, so pressing Shift itself carries KC_SHIFT and letting it go does
  // not, unless it is still held by other means.
  uint16_t flags = ModifierFlagsLocked();
  if (vk) flags |= KC_VIRTUALKEY;
  if (scan) flags |= KC_SCANCODE;
  if (ch && !keyUp) flags |= KC_CHAR;
  if (keyUp) flags |= KC_KEYUP;
  if (wasDown) flags |= KC_PREVDOWN;
  Hwnd target = KeyTargetLocked();
  if (!target || SysModalBlocksLocked(target)) return;
  PostLocked(target, VM_CHAR, MakeParam(flags, static_cast<uint16_t>(1 | (scan << 8))), CharParam(ch, vk), true);
}

// Sends a character with no key behind it: the key table is left alone and the virtual key is 0.
void InjectChar(CharCode ch) {
  if (!Running() || !ch) return;
  std::lock_guard lk(E().mu);
  Hwnd target = KeyTargetLocked();
  if (!target || SysModalBlocksLocked(target)) return;
  uint16_t flags = static_cast<uint16_t>(KC_CHAR | ModifierFlagsLocked());
  PostLocked(target, VM_CHAR, MakeParam(flags, 1), CharParam(ch, 0), true);
}

CharCode TypedChar(char32_t u) {
  const std::string bytes = gpi::EncodeChar(u);
  // A character that has no encoding, or needs more than 4 bytes, sounds the alarm and gives 0,
  // which InjectChar ignores.
  if (bytes.empty() || bytes.size() > 4) {
    Alarm(QueryFocus());
    return 0;
  }
  return CharCodeOf(bytes);
}

}  // namespace vantry
