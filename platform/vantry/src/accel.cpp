// Accelerator tables: keys that stand for commands. The engine runs every keyboard input message
// through TranslateInput as the queue hands it out, so a key of the focus window's frame table (or a
// system key) arrives as the command instead.
#include <cctype>

#include "engine.h"
#include "menu_internal.h"

namespace vantry {
namespace detail {

namespace {

bool IsFrameWindow(Hwnd hwnd) {
  ClassInfo info;
  return QueryClassInfo(QueryClassName(hwnd), info) && (info.style & CS_FRAME);
}

uint16_t Fold(uint16_t c) { return c < 0x80 ? static_cast<uint16_t>(std::tolower(c)) : c; }

// A character entry matches its letter in either case, and with Ctrl also the control character
// that the letter makes (Ctrl+A arrives as 1).
bool SameChar(uint16_t typed, uint16_t key, bool ctrl) {
  if (ctrl && typed >= 1 && typed <= 26) typed = static_cast<uint16_t>('a' + typed - 1);
  return Fold(typed) == Fold(key);
}

}  // namespace

void TranslateInput(QMsg& m) {
  if (m.msg != VM_CHAR) return;
  uint16_t flags = ParamLo(m.mp1);
  if (flags & KC_KEYUP) return;
  E().altAlone = (flags & KC_VIRTUALKEY) && ParamHi(m.mp2) == VK_ALT;
  if (IsMenuWindow(m.hwnd)) return;  // in menu mode every key belongs to the menu
  Hwnd frame = TopLevelOf(m.hwnd);
  if (!frame || !IsFrameWindow(frame)) return;
  const auto* table = reinterpret_cast<const AccelTable*>(SendMsg(frame, FM_QUERYACCELTABLE));
  if (table && TranslateAccel(*table, m, frame)) return;
  TranslateAccel(SystemAccelTable(), m, frame);
}

bool AltPressedAlone() { return Running() && E().altAlone; }
void ForgetAltAlone() {
  if (Running()) E().altAlone = false;
}

}  // namespace detail

bool TranslateAccel(const AccelTable& table, QMsg& m, Hwnd target) {
  if (m.msg != VM_CHAR) return false;
  uint16_t flags = ParamLo(m.mp1), ch = ParamLo(m.mp2), vk = ParamHi(m.mp2);
  if (flags & KC_KEYUP) return false;
  uint16_t mods = flags & (KC_SHIFT | KC_CTRL | KC_ALT);
  for (const AccelEntry& e : table.entries) {
    uint16_t want = static_cast<uint16_t>(((e.flags & AF_SHIFT) ? KC_SHIFT : 0) | ((e.flags & AF_CONTROL) ? KC_CTRL : 0) |
                                          ((e.flags & AF_ALT) ? KC_ALT : 0));
    if (want != mods) continue;
    bool hit = (e.flags & AF_VIRTUALKEY) ? (flags & KC_VIRTUALKEY) && vk == e.key
                                         : (e.flags & AF_CHAR) && (flags & KC_CHAR) && detail::SameChar(ch, e.key, mods & KC_CTRL);
    if (!hit) continue;
    if (!target) target = TopLevelOf(m.hwnd);
    m.hwnd = target;
    m.msg = (e.flags & AF_HELP) ? VM_HELP : (e.flags & AF_SYSCOMMAND) ? VM_SYSCOMMAND : VM_COMMAND;
    m.mp1 = MakeParam(e.command, 0);
    m.mp2 = MakeParam(CMDSRC_ACCELERATOR, 0);
    return true;
  }
  return false;
}

const AccelTable& SystemAccelTable() {
  static const AccelTable table{{
      {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F4, SC_CLOSE},
      {AF_VIRTUALKEY | AF_CONTROL | AF_SYSCOMMAND, VK_ESC, SC_TASKMANAGER},
  }};
  return table;
}

}  // namespace vantry
