// Entry fields: one line of text with a limit, a cursor, a selection, insert and overwrite modes,
// and notices of changes and of the focus coming and going.
#include <algorithm>

#include "builtin.h"
#include "control_util.h"
#include "gpi/font.h"
#include "gpi/text.h"

namespace vantry {
namespace {

using namespace detail;

// Runs a one-line text field as a window class, with its state kept per window. EntryFieldProc
// creates the state on VM_CREATE, looks it up for later messages and erases it on VM_DESTROY. Keys
// and the mouse end in one of two helpers: Moved when only the cursor or selection changes,
// Changed when the text does, and both scroll the cursor into view and ask for a repaint.
// Positions are byte offsets into the text, while steps go by whole characters, which may take
// more than one byte.
constexpr size_t kDefaultLimit = 32;
constexpr int32_t kMargin = 3;  // between the field's sides and its text
constexpr int32_t kEdge = 2;    // between its top and bottom and its text

struct FieldState {
  std::string text;
  // Counted in bytes, as it is compared with text.size().
  size_t limit = kDefaultLimit;
  size_t cursor = 0;  // byte offset; the selection runs between anchor and cursor
  // Equal to cursor when nothing is selected; it may lie on either side of it.
  size_t anchor = 0;
  // Byte offset of the character drawn at the left edge. KeepCursorVisible keeps it at or before
  // the cursor, which the width calculations rely on.
  size_t firstVisible = 0;
  bool insert = true;
  bool readOnly = false;
  // Stays set until EM_QUERYCHANGED reads it, which clears it.
  bool changed = false;
  bool selecting = false;  // the mouse is dragging a selection
};

WindowStates<FieldState>& States() { return Part<WindowStates<FieldState>>(); }

size_t SelStart(const FieldState& s) { return std::min(s.anchor, s.cursor); }
size_t SelEnd(const FieldState& s) { return std::max(s.anchor, s.cursor); }

size_t NextChar(const std::string& t, size_t pos) {
  return pos >= t.size() ? t.size() : pos + gpi::DecodeChar(std::string_view(t).substr(pos)).length;
}

// Walks from the start of the text, because a character's length is known only by decoding
// forward. With characters starting at 0, 1 and 3, position 3 gives 1; position 0 stays 0.
size_t PrevChar(const std::string& t, size_t pos) {
  size_t at = 0, prev = 0;
  while (at < pos && at < t.size()) {
    prev = at;
    at = NextChar(t, at);
  }
  return pos == 0 ? 0 : prev;
}

// The text's width up to a byte offset, in the dialog font.
int32_t WidthTo(const std::string& t, size_t from, size_t to) {
  gpi::Ps ps;
  ps.font = DialogFont();
  // The caller must keep from at or below to: the difference is unsigned, and a negative one would
  // wrap and measure all the rest of the text.
  return gpi::TextWidth(ps, std::string_view(t).substr(from, to - from));
}

Rect TextArea(Hwnd hwnd) {
  Rect r;
  QueryWindowRect(hwnd, r);
  return {r.xLeft + kMargin, r.yBottom + kEdge, r.xRight - kMargin, r.yTop - kEdge};
}

// Scrolls so that the cursor is in view.
void KeepCursorVisible(Hwnd hwnd, FieldState& s) {
  const int32_t width = TextArea(hwnd).Width();
  if (s.cursor < s.firstVisible) s.firstVisible = s.cursor;
  // Drops characters from the left until the text before the cursor fits, with one pel kept free
  // for the insert bar. In an area 50 wide that text may take 49. The loop stops at the cursor
  // even if the area is narrower than one character.
  while (s.firstVisible < s.cursor && WidthTo(s.text, s.firstVisible, s.cursor) > width - 1) {
    s.firstVisible = NextChar(s.text, s.firstVisible);
  }
}

// Called after the text has been edited and the cursor set. The owner is told last, when the state
// is consistent again, so it can query the field from its notice.
void Changed(Hwnd hwnd, FieldState& s) {
  s.changed = true;
  s.firstVisible = std::min(s.firstVisible, s.text.size());
  KeepCursorVisible(hwnd, s);
  InvalidateRect(hwnd, nullptr, false);
  NotifyOwner(hwnd, EN_CHANGE);
}

// With extend the anchor stays where it is and the selection grows or shrinks to the new cursor;
// without it the selection collapses there.
void Moved(Hwnd hwnd, FieldState& s, size_t to, bool extend) {
  s.cursor = std::min(to, s.text.size());
  if (!extend) s.anchor = s.cursor;
  KeepCursorVisible(hwnd, s);
  InvalidateRect(hwnd, nullptr, false);
}

// Leaves the cursor where the selection began. Neither repaints nor notifies; callers go on to
// Changed.
bool DeleteSelection(FieldState& s) {
  if (s.anchor == s.cursor) return false;
  const size_t a = SelStart(s), b = SelEnd(s);
  s.text.erase(a, b - a);
  s.cursor = s.anchor = a;
  return true;
}

// Typed text at the cursor. What does not fit the limit is refused whole and the owner told.
void Type(Hwnd hwnd, FieldState& s, std::string_view bytes) {
  if (s.readOnly) return;
  const size_t selected = SelEnd(s) - SelStart(s);
  size_t replaced = selected;
  // In overwrite mode the character at the cursor gives way, unless a selection is replaced
  // instead. At the end of the text there is none, so typing appends.
  if (!s.insert && selected == 0 && s.cursor < s.text.size()) replaced = NextChar(s.text, s.cursor) - s.cursor;
  // What is about to be replaced is taken off first, so a full field can still be typed over. With
  // 30 bytes, 5 of them selected, and a limit of 32, 7 new bytes just fit: 30 - 5 + 7 = 32.
  if (s.text.size() - replaced + bytes.size() > s.limit) {
    NotifyOwner(hwnd, EN_OVERFLOW);
    return;
  }
  if (!DeleteSelection(s) && replaced) s.text.erase(s.cursor, replaced);
  s.text.insert(s.cursor, bytes);
  s.cursor += bytes.size();
  s.anchor = s.cursor;
  Changed(hwnd, s);
}

// Gives the character boundary nearest to x by comparing with the middle of each character. With
// characters 8 wide, 11 pels into the area lies before the second one's middle at 12 and gives the
// boundary between the two. A point left of the area gives firstVisible, one beyond the text its
// end.
size_t OffsetAt(Hwnd hwnd, const FieldState& s, int32_t x) {
  const int32_t rel = x - TextArea(hwnd).xLeft;
  size_t pos = s.firstVisible;
  while (pos < s.text.size()) {
    const size_t next = NextChar(s.text, pos);
    const int32_t mid = WidthTo(s.text, s.firstVisible, pos) + WidthTo(s.text, pos, next) / 2;
    if (rel < mid) break;
    pos = next;
  }
  return pos;
}

// Returns true when the key is used up, even if it changed nothing, such as Backspace in a
// read-only field. False lets VM_CHAR go on to treat the key as a character.
bool Key(Hwnd hwnd, FieldState& s, uint16_t flags, uint16_t vk) {
  const bool shift = flags & KC_SHIFT;
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow first collapses a selection to its end on that side instead of
      // moving one character: with 2 to 6 selected, Left goes to 2 and Right to 6.
      if (!shift && s.anchor != s.cursor) {
        Moved(hwnd, s, SelStart(s), false);
      } else {
        Moved(hwnd, s, PrevChar(s.text, s.cursor), shift);
      }
      return true;
    case VK_RIGHT:
      if (!shift && s.anchor != s.cursor) {
        Moved(hwnd, s, SelEnd(s), false);
      } else {
        Moved(hwnd, s, NextChar(s.text, s.cursor), shift);
      }
      return true;
    case VK_HOME:
      Moved(hwnd, s, 0, shift);
      return true;
    case VK_END:
      Moved(hwnd, s, s.text.size(), shift);
      return true;
    case VK_INSERT:
      s.insert = !s.insert;
      InvalidateRect(hwnd, nullptr, false);
      return true;
    case VK_BACKSPACE:
      if (s.readOnly) return true;
      if (!DeleteSelection(s)) {
        if (s.cursor == 0) return true;
        const size_t from = PrevChar(s.text, s.cursor);
        s.text.erase(from, s.cursor - from);
        s.cursor = s.anchor = from;
      }
      Changed(hwnd, s);
      return true;
    case VK_DELETE:
      if (s.readOnly) return true;
      if (!DeleteSelection(s)) {
        if (s.cursor >= s.text.size()) return true;
        s.text.erase(s.cursor, NextChar(s.text, s.cursor) - s.cursor);
      }
      Changed(hwnd, s);
      return true;
    default:
      return false;
  }
}

void Paint(Hwnd hwnd, const FieldState& s) {
  Rect r;
  gpi::Ps ps = BeginControlPaint(hwnd, r);
  const bool enabled = IsWindowEnabled(hwnd);
  const bool focused = QueryFocus() == hwnd;
  gpi::FillRect(ps, r, Sys(s.readOnly || !enabled ? SysColor::DialogBackground : SysColor::Window));
  DrawEdge(ps, r, true);
  const Rect area = TextArea(hwnd);
  gpi::Ps clip = ps;
  gpi::IntersectClip(clip, area);
  const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
  // Centres the line in the area, y counting upward. With yBottom 2, height 16, a line of 12 and a
  // descender of 3, the baseline is 2 + 2 + 3 = 7, and the selection and cursor reach from 4 to
  // 16.
  const int32_t baseline = area.yBottom + (area.Height() - fm.maxBaselineExt) / 2 + fm.maxDescender;
  const std::string_view visible = std::string_view(s.text).substr(std::min(s.firstVisible, s.text.size()));
  const gpi::ColorValue fg = Sys(enabled ? SysColor::WindowText : SysColor::DisabledText);
  gpi::DrawTextAt(clip, {area.xLeft, baseline}, visible, fg);
  if (focused && s.anchor != s.cursor) {
    // Both ends are held at firstVisible, since WidthTo cannot measure backwards: a selection from
    // 2 to 9 with firstVisible 5 is drawn from 5 to 9.
    const size_t a = std::max(SelStart(s), s.firstVisible), b = std::max(SelEnd(s), s.firstVisible);
    const int32_t x0 = area.xLeft + WidthTo(s.text, s.firstVisible, a);
    const int32_t x1 = area.xLeft + WidthTo(s.text, s.firstVisible, b);
    const Rect sel{x0, baseline - fm.maxDescender, x1, baseline - fm.maxDescender + fm.maxBaselineExt};
    gpi::FillRect(clip, sel, Sys(SysColor::HighlightBackground));
    gpi::Ps selClip = clip;
    gpi::IntersectClip(selClip, sel);
    // The whole visible text is drawn again from the same origin, clipped to the selection, so the
    // highlighted characters fall exactly over the plain ones.
    gpi::DrawTextAt(selClip, {area.xLeft, baseline}, visible, Sys(SysColor::HighlightForeground));
  }
  if (focused && !s.readOnly) {
    const int32_t x = area.xLeft + WidthTo(s.text, s.firstVisible, s.cursor);
    // A bar in insert mode, a block as wide as the character under it in overwrite mode. At the
    // end of the text that width is 0, so the minimum of 2 applies.
    const int32_t w = s.insert ? 1 : std::max(2, WidthTo(s.text, s.cursor, NextChar(s.text, s.cursor)));
    gpi::FillRect(clip, {x, baseline - fm.maxDescender, x + w, baseline - fm.maxDescender + fm.maxBaselineExt}, fg);
  }
  EndPaint(ps);
}

MResult EntryFieldProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  auto s = msg == VM_CREATE ? States().Create(hwnd) : States().Get(hwnd);
  // Without a state, as before VM_CREATE or after VM_DESTROY, messages get the default handling.
  if (!s) return DefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case VM_CREATE: {
      const auto* cs = reinterpret_cast<const CreateStruct*>(mp2);
      s->readOnly = (QueryWindowStyle(hwnd) & ES_READONLY) != 0;
      if (cs) {
        // The first text is stored directly, so it raises no EN_CHANGE and leaves changed unset.
        s->text.assign(cs->text);
        // A longer first text raises the limit instead of being cut: 40 bytes give a limit of 40,
        // anything up to 32 keeps the default.
        s->limit = std::max(s->limit, s->text.size());
        // The border of a field with a margin lies around the rectangle it was given, so that a
        // field one line high shows its line whole.
        if (cs->style & ES_MARGIN) {
          // Grows by the same margins that TextArea takes off, so the text area equals the given
          // rectangle: 100 by 16 at (10, 10) becomes 106 by 20 at (7, 8).
          SetWindowPos(hwnd, 0, cs->x - kMargin, cs->y - kEdge, cs->cx + 2 * kMargin, cs->cy + 2 * kEdge,
                       SWP_MOVE | SWP_SIZE);
        }
      }
      return 0;
    }
    case VM_DESTROY:
      States().Erase(hwnd);
      return 0;
    case VM_QUERYDLGCODE:
      return DLGC_ENTRYFIELD;
    case VM_PAINT:
      Paint(hwnd, *s);
      return 0;
    case VM_SETTEXT: {
      const std::string_view text = SetTextParam(mp1, mp2);
      // A text over the limit is refused whole: the old one stands and the sender gets 0.
      if (text.size() > s->limit) {
        NotifyOwner(hwnd, EN_OVERFLOW);
        return 0;
      }
      s->text.assign(text);
      s->cursor = s->anchor = s->firstVisible = 0;
      Changed(hwnd, *s);
      return 1;
    }
    case VM_QUERYTEXT:
      if (!mp1) return 0;
      *reinterpret_cast<std::string*>(mp1) = s->text;
      return 1;
    case VM_QUERYTEXTLENGTH:
      return s->text.size();
    case VM_SETFOCUS:
      // mp2 is nonzero when the focus arrives. On leaving, the selection is kept in the state but
      // not drawn, because Paint shows it only with the focus.
      if (mp2) {
        s->anchor = 0;  // the whole text is selected when the field gets the focus
        s->cursor = s->text.size();
        KeepCursorVisible(hwnd, *s);
      }
      InvalidateRect(hwnd, nullptr, false);
      NotifyOwner(hwnd, mp2 ? EN_SETFOCUS : EN_KILLFOCUS);
      return 0;
    case VM_ENABLE:
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case VM_BUTTON1DBLCLK:  // a quick second press is a press too
    case VM_BUTTON1DOWN: {
      if (!IsWindowEnabled(hwnd)) return 0;
      // The focus comes before the move: gaining it selects the whole text, and the move then
      // collapses that to the clicked position.
      if (QueryFocus() != hwnd) SetFocus(hwnd);
      Moved(hwnd, *s, OffsetAt(hwnd, *s, ParamPoint(mp1).x), false);
      s->selecting = true;
      SetCapture(hwnd);
      return 1;
    }
    case VM_MOUSEMOVE:
      if (s->selecting) Moved(hwnd, *s, OffsetAt(hwnd, *s, ParamPoint(mp1).x), true);
      return 1;
    case VM_BUTTON1UP:
      if (s->selecting) {
        s->selecting = false;
        SetCapture(0);
      }
      return 1;
    case VM_CHAR: {
      const uint16_t flags = ParamLo(mp1);
      if (flags & KC_KEYUP) return DefWindowProc(hwnd, msg, mp1, mp2);
      if (flags & (KC_ALT | KC_CTRL)) return DefWindowProc(hwnd, msg, mp1, mp2);
      // Editing keys are tried first; a key that Key does not use may still carry a character.
      // Control codes are never typed and go to the default handling.
      if ((flags & KC_VIRTUALKEY) && Key(hwnd, *s, flags, ParamHi(mp2))) return 1;
      const uint16_t ch = ParamLo(mp2);
      const bool control = ch < 0x20 || ch == 0x7F;
      if ((flags & KC_CHAR) && !control) {
        Type(hwnd, *s, CharCodeBytes(ParamChar(mp2)));  // already the code page's bytes
        return 1;
      }
      return DefWindowProc(hwnd, msg, mp1, mp2);
    }
    case EM_SETTEXTLIMIT:
      // A limit below the present length is refused, so the text never has to be cut.
      if (s->text.size() > mp1) return 0;
      s->limit = mp1;
      return 1;
    case EM_QUERYTEXTLIMIT:
      return s->limit;
    case EM_SETSEL: {
      // The low half is the anchor, the high half the cursor, each held to the text's length: (2,
      // 65535) on 10 bytes selects from 2 to the end. The first may be the larger, which puts the
      // cursor at the left end.
      const size_t a = std::min<size_t>(ParamLo(mp1), s->text.size());
      const size_t b = std::min<size_t>(ParamHi(mp1), s->text.size());
      s->anchor = a;
      Moved(hwnd, *s, b, true);
      return 1;
    }
    case EM_QUERYSEL:
      return MakeParam(static_cast<uint16_t>(SelStart(*s)), static_cast<uint16_t>(SelEnd(*s)));
    case EM_QUERYCHANGED: {
      const bool was = s->changed;
      s->changed = false;
      return was ? 1 : 0;
    }
    case EM_SETREADONLY: {
      const bool was = s->readOnly;
      s->readOnly = mp1 != 0;
      // Keeps the style bit in step with the state, as the style is read only at creation.
      SetWindowBits(hwnd, s->readOnly ? uint32_t{ES_READONLY} : 0u, ES_READONLY);
      InvalidateRect(hwnd, nullptr, false);
      return was ? 1 : 0;
    }
    case EM_QUERYREADONLY:
      return s->readOnly ? 1 : 0;
    case EM_SETINSERTMODE: {
      const bool was = s->insert;
      s->insert = mp1 != 0;
      InvalidateRect(hwnd, nullptr, false);
      return was ? 1 : 0;
    }
    case EM_QUERYINSERTMODE:
      return s->insert ? 1 : 0;
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

namespace detail {
void RegisterEntryFieldClass() { RegisterClass(0, kEntryFieldClass, EntryFieldProc, CS_SIZEREDRAW, 0); }
}  // namespace detail

}  // namespace vantry
