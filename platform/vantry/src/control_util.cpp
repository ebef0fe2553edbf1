// Shared pieces of the controls: the dialog font, edges, focus frames, mnemonic texts, notices.
#include "control_util.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "gpi/font.h"
#include "gpi/text.h"

namespace vantry::detail {

namespace {
// Supplies the drawing and dialog helpers that the controls build on. A control's paint code
// starts with BeginControlPaint, which selects the cached dialog font, and then draws edges, focus
// frames, discs and mnemonic texts into the returned space. Coordinates have their origin at the
// lower left, and the right and top edges of a rectangle lie just outside it. The remaining
// functions find out who receives a control's notices and which controls form its group.
struct DialogFontCache {
  std::mutex mu;
  std::shared_ptr<const gpi::Font> font;
};
}  // namespace

std::shared_ptr<const gpi::Font> DialogFont() {
  DialogFontCache& cache = Part<DialogFontCache>();
  // Held through the whole lookup, so that threads asking at the same time do not each build the
  // font.
  std::lock_guard lk(cache.mu);
  std::shared_ptr<const gpi::Font>& font = cache.font;
  if (font) return font;
  gpi::FontAttrs attrs;
  attrs.faceName = "Helv";
  for (const gpi::FontMetrics& m : gpi::QueryFonts("Helv")) {
    // Sizes are in tenths of a point, so 80 is 8 points. If several bitmap fonts fit, the last one
    // listed wins.
    if (!(m.definition & gpi::kFontOutline) && m.nominalPointSize == 80) attrs.match = m.match;
  }
  if (!attrs.match) attrs.maxBaselineExt = 13;  // the outline face at the bitmap font's height
  gpi::Ps ps;
  if (gpi::CreateLogFont(ps, 1, attrs) != gpi::FontMatch::Error && !ps.logicalFonts.empty()) {
    font = ps.logicalFonts.front().font;
  } else {
    // The fallback is cached as well, so a failed lookup is not tried again.
    font = gpi::SystemFont();
  }
  return font;
}

// Fills bounds with the window's rectangle. The caller must finish with EndPaint.
gpi::Ps BeginControlPaint(Hwnd hwnd, Rect& bounds) {
  gpi::Ps ps = BeginPaint(hwnd, nullptr);
  ps.font = DialogFont();
  QueryWindowRect(hwnd, bounds);
  return ps;
}

void DrawEdge(gpi::Ps& ps, const Rect& r, bool sunken) {
  const gpi::ColorValue tl = Sys(sunken ? SysColor::ButtonDark : SysColor::ButtonLight);
  const gpi::ColorValue br = Sys(sunken ? SysColor::ButtonLight : SysColor::ButtonDark);
  gpi::FillRect(ps, {r.xLeft, r.yTop - 1, r.xRight, r.yTop}, tl);
  gpi::FillRect(ps, {r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, tl);
  // Drawn after the top and left lines, so the lower-left and upper-right corner pels take the
  // bottom and right colour.
  gpi::FillRect(ps, {r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, br);
  gpi::FillRect(ps, {r.xRight - 1, r.yBottom, r.xRight, r.yTop}, br);
}

void DrawFocusFrame(gpi::Ps& ps, const Rect& r) {
  const gpi::ColorValue c = Sys(SysColor::WindowText);
  for (int32_t x = r.xLeft; x < r.xRight; x += 2) {
    gpi::FillRect(ps, {x, r.yBottom, x + 1, r.yBottom + 1}, c);
    gpi::FillRect(ps, {x, r.yTop - 1, x + 1, r.yTop}, c);
  }
  for (int32_t y = r.yBottom; y < r.yTop; y += 2) {
    gpi::FillRect(ps, {r.xLeft, y, r.xLeft + 1, y + 1}, c);
    gpi::FillRect(ps, {r.xRight - 1, y, r.xRight, y + 1}, c);
  }
}

// "Save ~~ ~As" becomes "Save ~ As". A single tilde at the very end is dropped.
std::string StripMnemonic(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '~') {
      if (i + 1 < text.size() && text[i + 1] == '~') out += '~';
      if (i + 1 < text.size() && text[i + 1] == '~') ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// "A~~B~C" gives 'c', since the doubled tilde is skipped as a pair. A marked character outside
// ASCII gives 0, and a tilde at the end marks nothing.
char MnemonicOf(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '~') continue;
    if (text[i + 1] == '~') {
      ++i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i + 1]);
    return c < 0x80 ? static_cast<char>(std::tolower(c)) : 0;
  }
  return 0;
}

void DrawMnemonicText(gpi::Ps& ps, std::string_view text, const Rect& r, gpi::ColorValue fg, uint32_t align) {
  const std::string plain = StripMnemonic(text);
  // Where the marked character lies in the plain text.
  size_t mark = std::string::npos;
  // Counts bytes as StripMnemonic emits them: for "A~~~B" the plain text is "A~B" and mark becomes
  // 2, the B. Only the first mark counts.
  for (size_t i = 0, out = 0; i < text.size(); ++i) {
    if (text[i] == '~') {
      if (i + 1 < text.size() && text[i + 1] == '~') {
        ++i;
        ++out;
        continue;
      }
      if (mark == std::string::npos && i + 1 < text.size()) mark = out;
      continue;
    }
    ++out;
  }
  const gpi::FontMetrics fm = gpi::QueryFontMetrics(ps);
  const int32_t width = gpi::TextWidth(ps, plain);
  int32_t x = r.xLeft;
  if (align == DT_CENTER) x = r.xLeft + (r.Width() - width) / 2;
  if (align == DT_RIGHT) x = r.xRight - width;
  const int32_t baseline = r.yBottom + (r.Height() - fm.maxBaselineExt) / 2 + fm.maxDescender;
  gpi::Ps clipped = ps;
  gpi::IntersectClip(clipped, r);
  gpi::DrawTextAt(clipped, {x, baseline}, plain, fg);
  if (mark != std::string::npos && mark < plain.size()) {
    const int32_t ux = x + gpi::TextWidth(ps, std::string_view(plain).substr(0, mark));
    // The marked character can take several bytes, and the underline has to span all of it.
    const size_t len = gpi::DecodeChar(std::string_view(plain).substr(mark)).length;
    const int32_t uw = gpi::TextWidth(ps, std::string_view(plain).substr(mark, len));
    gpi::FillRect(clipped, {ux, baseline - 2, ux + uw, baseline - 1}, fg);
  }
}

Hwnd NoticeTarget(Hwnd control) {
  // The owner comes first because a combination box's dropped list is a child of the desktop; its
  // notices must reach the box that owns it.
  Hwnd target = QueryWindow(control, Relation::Owner);
  if (!target) target = QueryWindow(control, Relation::Parent);
  return target;
}

MResult NotifyOwner(Hwnd control, uint16_t code) {
  Hwnd target = NoticeTarget(control);
  if (!target || target == kDesktop) return 0;
  // Sent, not posted: the target has handled the notice when this returns, and its answer is the
  // result.
  return SendMsg(target, VM_CONTROL, MakeParam(QueryWindowId(control), code), control);
}

std::vector<Hwnd> GroupOf(Hwnd control) {
  const Hwnd parent = QueryWindow(control, Relation::Parent);
  const std::vector<Hwnd> all = QueryDialogItems(parent);
  size_t at = 0;
  while (at < all.size() && all[at] != control) ++at;
  // A control that is not among its parent's dialog items forms a group by itself.
  if (at == all.size()) return {control};
  size_t first = at;
  while (first > 0 && !(QueryWindowStyle(all[first]) & WS_GROUP)) --first;
  // Starts after the control, so its own WS_GROUP does not end the group. With A and D flagged in
  // A B C D E, asking for C gives A, B and C.
  size_t end = at + 1;
  while (end < all.size() && !(QueryWindowStyle(all[end]) & WS_GROUP)) ++end;
  return {all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(end)};
}

void FillDisc(gpi::Ps& ps, Point at, int32_t diameter, gpi::ColorValue c) {
  const double r = diameter / 2.0;
  for (int32_t row = 0; row < diameter; ++row) {
    // Measures each row at its middle. For diameter 5, row 0 has dy = -2 and half = 1.5, which
    // fills columns 1 to 3; the middle row fills all five.
    const double dy = row + 0.5 - r;
    const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
    const int32_t x0 = static_cast<int32_t>(std::lround(r - half));
    const int32_t x1 = static_cast<int32_t>(std::lround(r + half));
    if (x1 > x0) gpi::FillRect(ps, {at.x + x0, at.y + row, at.x + x1, at.y + row + 1}, c);
  }
}

}  // namespace vantry::detail
