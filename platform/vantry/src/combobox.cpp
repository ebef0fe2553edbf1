// Drop-down list combination boxes: the chosen item's text with a button that drops a list box
// below it. The items live in that list box; list messages sent to the combination box go to it.
// Choosing another item (arrow keys or the list) tells the owner CBN_LBSELECT and CBN_EFCHANGE.
#include <algorithm>

#include "builtin.h"
#include "control_util.h"
#include "gpi/font.h"
#include "gpi/text.h"

namespace vantry {
namespace {

using namespace detail;

struct ComboState {
  Hwnd list = 0;  // a child of the desktop, owned by the combination box, shown while dropped
  int32_t listHeight = 0;
};

WindowStates<ComboState>& States() { return Part<WindowStates<ComboState>>(); }

// One line of the dialog font with room for the edges.
int32_t RowHeight() { return DialogFont()->Metrics().maxBaselineExt + 6; }

int32_t ButtonWidth(Hwnd hwnd) {
  Rect r;
  QueryWindowRect(hwnd, r);
  return std::min(r.Height(), 16);
}

void ShowList(Hwnd hwnd, ComboState& s, bool show) {
  if (!s.list) return;
  if (show == IsWindowVisible(s.list)) return;
  if (show) {
    Rect r;
    QueryWindowRect(hwnd, r);
    const Rect screen = MapRect(hwnd, kDesktop, r);
    SetWindowPos(s.list, kTop, screen.xLeft, screen.yBottom - s.listHeight, r.Width(), s.listHeight,
                 SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    NotifyOwner(hwnd, CBN_SHOWLIST);
  } else {
    ShowWindow(s.list, false);
  }
  InvalidateRect(hwnd, nullptr, false);
}

void Chosen(Hwnd hwnd) {
  InvalidateRect(hwnd, nullptr, false);
  NotifyOwner(hwnd, CBN_LBSELECT);
  NotifyOwner(hwnd, CBN_EFCHANGE);
}

void Paint(Hwnd hwnd, const ComboState& s) {
  Rect r;
  gpi::Ps ps = BeginControlPaint(hwnd, r);
  const bool enabled = IsWindowEnabled(hwnd);
  const bool focused = QueryFocus() == hwnd;
  const int32_t bw = ButtonWidth(hwnd);
  const Rect field{r.xLeft, r.yBottom, r.xRight - bw, r.yTop};
  const Rect button{r.xRight - bw, r.yBottom, r.xRight, r.yTop};
  gpi::FillRect(ps, field, Sys(focused ? SysColor::HighlightBackground : SysColor::Window));
  DrawEdge(ps, field, true);
  const uint16_t sel = s.list ? QueryListSelection(s.list) : uint16_t{LIT_NONE};
  if (sel != LIT_NONE) {
    const gpi::ColorValue fg =
        Sys(!enabled ? SysColor::DisabledText : focused ? SysColor::HighlightForeground : SysColor::WindowText);
    gpi::Ps clip = ps;
    gpi::IntersectClip(clip, {field.xLeft + 2, field.yBottom + 1, field.xRight - 2, field.yTop - 1});
    const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
    gpi::DrawTextAt(clip, {field.xLeft + 3, field.yBottom + (field.Height() - fm.maxBaselineExt) / 2 + fm.maxDescender},
                    QueryListItemText(s.list, sel), fg);
  }
  gpi::FillRect(ps, button, Sys(SysColor::ButtonMiddle));
  DrawEdge(ps, button, s.list && IsWindowVisible(s.list));
  // The arrow: a small triangle pointing down.
  const int32_t cx = button.xLeft + bw / 2, cy = button.yBottom + button.Height() / 2;
  for (int32_t i = 0; i < 4; ++i) {
    gpi::FillRect(ps, {cx - 3 + i, cy + 1 - i, cx + 4 - i, cy + 2 - i}, Sys(enabled ? SysColor::MenuText : SysColor::DisabledText));
  }
  EndPaint(ps);
}

MResult ComboBoxProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  auto s = msg == VM_CREATE ? States().Create(hwnd) : States().Get(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, mp1, mp2);
  if (msg >= LM_INSERTITEM && msg <= LM_SEARCHSTRING) {
    // A change of the selection comes back from the list as LN_SELECT.
    return s->list ? SendMsg(s->list, msg, mp1, mp2) : 0;
  }
  switch (msg) {
    case VM_CREATE: {
      const auto* cs = reinterpret_cast<const CreateStruct*>(mp2);
      // The template's height is the dropped height; the box itself is one line tall.
      s->listHeight = cs ? std::max(cs->cy - RowHeight(), 40) : 60;
      CreateStruct ls;
      ls.parent = kDesktop;
      ls.owner = hwnd;
      ls.className = kListBoxClass;
      ls.style = (cs ? cs->style & LS_SORTASCENDING : 0u);
      ls.cx = cs ? cs->cx : 60;
      ls.cy = s->listHeight;
      ls.id = cs ? cs->id : 0;
      s->list = CreateWindow(ls);
      if (cs) {
        // Keep the top edge where the template puts it.
        const int32_t h = std::min(cs->cy, RowHeight());
        SetWindowPos(hwnd, 0, cs->x, cs->y + cs->cy - h, cs->cx, h, SWP_MOVE | SWP_SIZE);
      }
      return 0;
    }
    case VM_DESTROY:
      if (s->list) DestroyWindow(s->list);
      States().Erase(hwnd);
      return 0;
    case VM_QUERYDLGCODE:
      return DLGC_LISTBOX;
    case VM_PAINT:
      Paint(hwnd, *s);
      return 0;
    case VM_SETFOCUS:
      if (!mp2 && mp1 != s->list) ShowList(hwnd, *s, false);
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case VM_ENABLE:
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case VM_BUTTON1DBLCLK:  // a quick second press is a press too
    case VM_BUTTON1DOWN:
      if (!IsWindowEnabled(hwnd)) return 0;
      SetFocus(hwnd);
      ShowList(hwnd, *s, !(s->list && IsWindowVisible(s->list)));
      return 1;
    case VM_CONTROL:
      // The dropped list: a click chooses and closes it.
      if (mp2 == s->list && ParamHi(mp1) == LN_SELECT) {
        Chosen(hwnd);
        ShowList(hwnd, *s, false);
      }
      return 0;
    case VM_CHAR: {
      const uint16_t flags = ParamLo(mp1);
      const uint16_t vk = ParamHi(mp2);
      if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY) || !s->list) return DefWindowProc(hwnd, msg, mp1, mp2);
      if ((flags & KC_ALT) && vk == VK_DOWN) {
        ShowList(hwnd, *s, !IsWindowVisible(s->list));
        return 1;
      }
      if ((vk == VK_ESC || vk == VK_ENTER || vk == VK_NEWLINE) && IsWindowVisible(s->list)) {
        ShowList(hwnd, *s, false);
        return 1;
      }
      if (vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PAGEUP || vk == VK_PAGEDOWN) {
        // The list moves its selection and tells us through LN_SELECT.
        SendMsg(s->list, VM_CHAR, mp1, mp2);
        return 1;
      }
      return DefWindowProc(hwnd, msg, mp1, mp2);
    }
    case VM_QUERYTEXT: {
      if (!mp1) return 0;
      const uint16_t sel = s->list ? QueryListSelection(s->list) : uint16_t{LIT_NONE};
      *reinterpret_cast<std::string*>(mp1) = sel == LIT_NONE ? std::string() : QueryListItemText(s->list, sel);
      return 1;
    }
    case VM_SHOW:
      if (!mp1) ShowList(hwnd, *s, false);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

namespace detail {
void RegisterComboBoxClass() { RegisterClass(0, kComboBoxClass, ComboBoxProc, CS_SIZEREDRAW, 0); }
}  // namespace detail

}  // namespace vantry
