// Statics: texts (left, centred or right, one line or word-wrapped), group boxes and icons. They
// never take the focus.
#include <charconv>

#include "builtin.h"
#include "control_util.h"
#include "gpi/font.h"
#include "gpi/icon.h"
#include "gpi/text.h"
#include "vantry/resources.h"

namespace vantry {
namespace {

using namespace detail;

struct StaticState {
  // Takes precedence over ownIcon while it is not null.
  const gpi::Icon* icon = nullptr;  // set by SM_SETHANDLE; kept alive by whoever set it
  gpi::IconPtr ownIcon;             // loaded from the pointer resource the text names
};

WindowStates<StaticState>& States() { return Part<WindowStates<StaticState>>(); }

// "#n" names pointer resource n.
gpi::IconPtr IconFromText(std::string_view text) {
  if (text.size() < 2 || text[0] != '#') return nullptr;
  uint16_t id = 0;
  auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), id);
  // The number must fill the rest of the text and fit 16 bits: "#12" gives 12, while "#12x" and
  // "#70000" give no icon.
  if (ec != std::errc() || end != text.data() + text.size()) return nullptr;
  const std::vector<uint8_t>* data = FindPointer(id);
  return data ? gpi::IconFromData(*data) : nullptr;
}

void PaintText(gpi::Ps& ps, const Rect& r, std::string_view text, uint32_t style, bool enabled) {
  const gpi::ColorValue fg = Sys(enabled ? SysColor::WindowText : SysColor::DisabledText);
  const uint32_t align = style & (DT_CENTER | DT_RIGHT);
  std::string escaped;
  if (!(style & DT_MNEMONIC)) {
    // DrawMnemonicText treats a tilde as a mark, so plain text has each one doubled: "a~b" goes in
    // as "a~~b".
    for (char c : text) escaped += c == '~' ? std::string("~~") : std::string(1, c);
    // text now views escaped, which therefore has to live until the end of the function.
    text = escaped;
  }
  if (!(style & DT_WORDBREAK)) {
    Rect line = r;
    if (!(style & DT_VCENTER)) {
      const int32_t h = gpi::QueryFontMetrics(ps).maxBaselineExt;
      // Without DT_VCENTER the rectangle shrinks to one line at the top, but not beyond the bottom
      // of r.
      line.yBottom = std::max(r.yBottom, r.yTop - h);
    }
    DrawMnemonicText(ps, text, line, fg, align);
    return;
  }
  const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
  const int32_t lineHeight = fm.maxBaselineExt + fm.externalLeading;
  // Marks are removed before fitting so that they take no width; wrapped text therefore shows no
  // mnemonic.
  const std::string plain = StripMnemonic(text);
  std::string_view rest = plain;
  int32_t top = r.yTop;
  // A line is drawn as long as its top is above the bottom of r, so the last one may be cut off.
  while (!rest.empty() && top > r.yBottom) {
    const gpi::LineFit fit = gpi::FitLine(ps, rest, r.Width());
    std::string_view line = rest.substr(0, fit.length);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const Rect lr{r.xLeft, top - fm.maxBaselineExt, r.xRight, top};
    std::string again;  // the line is plain text now: keep its tildes
    for (char c : line) again += c == '~' ? std::string("~~") : std::string(1, c);
    DrawMnemonicText(ps, again, lr, fg, align);
    // Takes at least one byte even if nothing fits, or a very narrow control would loop forever.
    rest.remove_prefix(std::max<size_t>(fit.length, 1));
    top -= lineHeight;
  }
}

void PaintGroupBox(gpi::Ps& ps, const Rect& r, std::string_view text, bool enabled) {
  const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
  // The frame's top edge runs through the middle of the title: with a top of 100 and a font height
  // of 16 it lies at 92.
  const int32_t mid = r.yTop - fm.maxBaselineExt / 2;
  const Rect frame{r.xLeft, r.yBottom, r.xRight, mid + 1};
  DrawEdge(ps, {frame.xLeft, frame.yBottom, frame.xRight, frame.yTop}, true);
  // The same frame one pel further in with the opposite flag, which makes the line look double.
  DrawEdge(ps, {frame.xLeft + 1, frame.yBottom + 1, frame.xRight - 1, frame.yTop - 1}, false);
  if (text.empty()) return;
  const int32_t w = gpi::TextWidth(ps, StripMnemonic(text));
  // Two pels of margin on each side of the text, and filled so that the frame does not run through
  // it. A long title stops 2 pels before the right edge.
  const Rect tr{r.xLeft + 6, r.yTop - fm.maxBaselineExt, std::min(r.xRight - 2, r.xLeft + 10 + w), r.yTop};
  gpi::FillRect(ps, tr, Sys(SysColor::DialogBackground));
  DrawMnemonicText(ps, text, {tr.xLeft + 2, tr.yBottom, tr.xRight, tr.yTop},
                   Sys(enabled ? SysColor::WindowText : SysColor::DisabledText), DT_LEFT);
}

MResult StaticProc(Hwnd hwnd, Msg msg, MParam mp1, MParam mp2) {
  switch (msg) {
    case VM_CREATE: {
      // Every kind gets a state, since SM_SETHANDLE answers 0 without one.
      auto s = States().Create(hwnd);
      if ((QueryWindowStyle(hwnd) & SS_KINDS) == SS_ICON) {
        const auto* cs = reinterpret_cast<const CreateStruct*>(mp2);
        if (cs) s->ownIcon = IconFromText(cs->text);
      }
      return 0;
    }
    case VM_DESTROY:
      States().Erase(hwnd);
      return 0;
    case VM_QUERYDLGCODE:
      return DLGC_STATIC;
    case VM_PAINT: {
      Rect r;
      gpi::Ps ps = BeginControlPaint(hwnd, r);
      gpi::FillRect(ps, r, Sys(SysColor::DialogBackground));
      const uint32_t style = QueryWindowStyle(hwnd);
      const bool enabled = IsWindowEnabled(hwnd);
      switch (style & SS_KINDS) {
        case SS_GROUPBOX:
          PaintGroupBox(ps, r, QueryWindowText(hwnd), enabled);
          break;
        case SS_ICON: {
          auto s = States().Get(hwnd);
          const gpi::Icon* icon = s ? (s->icon ? s->icon : s->ownIcon.get()) : nullptr;
          // The offset goes negative for an icon larger than the control, which keeps it centred:
          // width 32 and an icon of 40 give -4.
          if (icon) gpi::DrawIcon(ps, {(r.Width() - icon->Width()) / 2, (r.Height() - icon->Height()) / 2}, *icon);
          break;
        }
        default:
          PaintText(ps, r, QueryWindowText(hwnd), style, enabled);
          break;
      }
      EndPaint(ps);
      return 0;
    }
    case VM_SETTEXT: {
      const MResult res = DefWindowProc(hwnd, msg, mp1, mp2);
      if ((QueryWindowStyle(hwnd) & SS_KINDS) == SS_ICON) {
        // Replaces the icon loaded earlier, or drops it when the new text names none. An icon set
        // by SM_SETHANDLE still shows first.
        if (auto s = States().Get(hwnd)) s->ownIcon = IconFromText(SetTextParam(mp1, mp2));
      }
      InvalidateRect(hwnd, nullptr, false);
      return res;
    }
    case SM_SETHANDLE: {
      auto s = States().Get(hwnd);
      if (!s) return 0;
      // A null handle brings back the icon named by the text.
      s->icon = reinterpret_cast<const gpi::Icon*>(mp1);
      InvalidateRect(hwnd, nullptr, false);
      return 1;
    }
    case SM_QUERYHANDLE: {
      auto s = States().Get(hwnd);
      if (!s) return 0;
      return reinterpret_cast<MResult>(s->icon ? s->icon : s->ownIcon.get());
    }
    case VM_ENABLE:
      InvalidateRect(hwnd, nullptr, false);
      return 0;
    case VM_BUTTON1DOWN:
    case VM_BUTTON1UP:
      // Clicks end here and do not reach DefWindowProc.
      return 0;
    default:
      return DefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

namespace detail {
// CS_SIZEREDRAW makes up for the lack of a VM_SIZE case. No window words are reserved, because the
// state is in WindowStates.
void RegisterStaticClass() { RegisterClass(0, kStaticClass, StaticProc, CS_SIZEREDRAW, 0); }
}  // namespace detail

}  // namespace vantry
