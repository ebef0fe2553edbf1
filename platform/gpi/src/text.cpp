/*
 * Decodes, converts, measures, wraps and draws text. The decoder and encoder can be replaced for
 * the whole process, and they, with a table of bytes that stand alone as characters, are kept in
 * atomics. Measuring, line fitting and drawing all step through text with DecodeChar or that
 * table, so they agree on where characters begin. DrawText fits or measures a line first, then
 * paints its background, then blends the glyphs through the clip region.
 */
#include "gpi/text.h"

#include <algorithm>
#include <atomic>

#include "gpi/font.h"

namespace gpi {

// Reads one character from text, which must not be empty. Any sequence that is not valid UTF-8
// yields its first byte alone as a Latin-1 character: C3 A9 gives U+00E9 with length 2, and a lone
// E9 gives U+00E9 with length 1.
Decoded DecodeUtf8OrLatin1(std::string_view text) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  if (b0 < 0x80) return {b0, 1};
  uint32_t need = 0;
  char32_t ch = 0;
  char32_t least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    need = 1, ch = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    need = 2, ch = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    need = 3, ch = b0 & 0x07, least = 0x10000;
  } else {
    return {b0, 1};
  }
  // The sequence is cut off by the end of the text.
  if (text.size() <= need) return {b0, 1};
  for (uint32_t i = 1; i <= need; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return {b0, 1};
    ch = (ch << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000)) return {b0, 1};
  return {ch, need + 1};
}

// Returns an empty string for 0, surrogates and values past U+10FFFF, and callers test for that.
// U+20AC becomes E2 82 AC.
std::string EncodeUtf8(char32_t ch) {
  if (ch == 0 || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000)) return {};
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

namespace {

// DecodeUtf8OrLatin1's single bytes: ASCII. A byte from 0x80 up depends on what follows it.
constexpr SingleBytes kAsciiSingles = [] {
  SingleBytes s{};
  for (size_t b = 0; b < s.size(); ++b) s[b] = b < 0x80 ? static_cast<char32_t>(b) : kNotSingle;
  return s;
}();

std::atomic<TextDecoder> decoder{&DecodeUtf8OrLatin1};
// May be null, in which case measuring decodes every character. The table is kept by address, so
// it must outlive its use.
std::atomic<const SingleBytes*> singleBytes{&kAsciiSingles};
std::atomic<TextEncoder> encoder{&EncodeUtf8};

}  // namespace

void SetTextDecoder(TextDecoder d, const SingleBytes* singles) {
  // No measurer may pair the new decoder with the old decoder's single bytes.
  singleBytes.store(nullptr);
  // A null decoder brings back the built-in one together with its ASCII table, whatever `singles`
  // holds.
  decoder.store(d ? d : &DecodeUtf8OrLatin1);
  singleBytes.store(d ? singles : &kAsciiSingles);
}
void SetTextEncoder(TextEncoder e) { encoder.store(e ? e : &EncodeUtf8); }

Decoded DecodeChar(std::string_view text) {
  Decoded d = decoder.load()(text);
  // A replaced decoder may report any length. At least 1 keeps the callers' loops moving, and at
  // most the text's size keeps them inside it, which is why text must not be empty.
  d.length = std::clamp<uint32_t>(d.length, 1, static_cast<uint32_t>(text.size()));
  return d;
}

std::string EncodeChar(char32_t ch) { return encoder.load()(ch); }

// The length of the longest run of whole characters that fits in maxBytes. With a two-byte
// character after "a" and a limit of 2, the answer is 1.
size_t CutAtChar(std::string_view text, size_t maxBytes) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + DecodeChar(text.substr(end)).length;
    if (next > maxBytes) break;
    end = next;
  }
  return end;
}

std::string TextFromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const Decoded d = DecodeUtf8OrLatin1(utf8.substr(pos));
    pos += d.length;
    // Control characters are dropped, line breaks and tabs among them.
    if (d.ch < 0x20 || (d.ch >= 0x7F && d.ch < 0xA0)) continue;
    const std::string bytes = EncodeChar(d.ch);
    out += bytes.empty() ? "?" : bytes;
  }
  return out;
}

std::string TextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Decoded d = DecodeChar(text.substr(pos));
    const std::string bytes = EncodeUtf8(d.ch);
    // EncodeUtf8 answers 0 with an empty string, which would otherwise come out as U+FFFD.
    if (d.ch == 0) {
      out += '\0';
    } else {
      out += bytes.empty() ? "\xEF\xBF\xBD" : bytes;  // U+FFFD for what is no character
    }
    pos += d.length;
  }
  return out;
}

TextMeasurer::TextMeasurer(const Ps& ps)
    : font_(ps.font ? ps.font : SystemFont()), singles_(singleBytes.load()) {
  byteAdvance_.fill(kUnknown);
}

// Adds up advances, remembering them by byte for bytes that are characters on their own. Others go
// through DecodeChar each time, since their first byte does not settle the character.
int32_t TextMeasurer::Width(std::string_view text) {
  int32_t w = 0;
  for (size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (byteAdvance_[b] != kUnknown) {
      w += byteAdvance_[b];
      ++pos;
      continue;
    }
    if (singles_ && (*singles_)[b] != kNotSingle) {
      // pos stays put: the next round finds the advance in the cache and adds it. A real advance
      // must therefore never equal kUnknown.
      byteAdvance_[b] = font_->GlyphFor((*singles_)[b]).advance;
      continue;
    }
    const Decoded d = DecodeChar(text.substr(pos));
    w += font_->GlyphFor(d.ch).advance;
    pos += d.length;
  }
  return w;
}

int32_t TextWidth(const Ps& ps, std::string_view text) { return TextMeasurer(ps).Width(text); }

// Finds how many bytes belong on one line, counting the spaces or line break that end it, and how
// wide its visible part is. With advances of 10 and a lineWidth of 40, "ab cd" gives length 3 and
// width 20. For text that is not empty the length is at least 1, so a caller that wraps line by
// line always gets on.
LineFit FitLine(const Ps& ps, std::string_view text, int32_t lineWidth) {
  const Font& font = CurrentFont(ps);
  int32_t width = 0;     // everything so far, spaces included
  int32_t visible = 0;   // up to the last character that is not a space
  LineFit lastBreak;     // after the spaces that follow the last complete word
  bool haveBreak = false;
  for (size_t pos = 0; pos < text.size();) {
    const Decoded d = DecodeChar(text.substr(pos));
    if (d.ch == '\n') return {pos + d.length, visible};
    if (d.ch == '\r') {
      const size_t after = pos + d.length;
      // A carriage return and line feed together end one line, not two.
      const bool crlf = after < text.size() && text[after] == '\n';
      return {after + (crlf ? 1 : 0), visible};
    }
    const int32_t advance = font.GlyphFor(d.ch).advance;
    // Spaces are not checked against lineWidth, so those at the end of a line may hang over
    // without forcing a break.
    if (d.ch == ' ') {
      width += advance;
      pos += d.length;
      lastBreak = {pos, visible};
      haveBreak = true;
      continue;
    }
    if (width + advance > lineWidth) {
      if (haveBreak) return lastBreak;
      if (pos == 0) return {d.length, advance};  // not even one character fits: take it anyway
      // A single word wider than the line is broken before the character that does not fit.
      return {pos, visible};
    }
    width += advance;
    visible = width;
    pos += d.length;
  }
  return {text.size(), visible};
}

namespace {

uint32_t Blend(uint32_t fg, uint32_t bg, uint32_t a) {
  if (a == 255) return fg;
  const uint32_t na = 255 - a;
  // Adding 127 rounds to the nearest value: 255 over 0 at a = 128 gives 32767 / 255 = 128.
  const uint32_t r = (((fg >> 16) & 0xFF) * a + ((bg >> 16) & 0xFF) * na + 127) / 255;
  const uint32_t g = (((fg >> 8) & 0xFF) * a + ((bg >> 8) & 0xFF) * na + 127) / 255;
  const uint32_t b = ((fg & 0xFF) * a + (bg & 0xFF) * na + 127) / 255;
  return (r << 16) | (g << 8) | b;
}

// Pen positions are surface coordinates; only pels inside `area` (surface coordinates) change.
void DrawGlyphs(Surface& s, const Region& area, Point pen, std::string_view text, const Font& font, Color fg) {
  if (area.Empty()) return;
  // The rectangles do not overlap, so no pel is blended twice. They must lie within the surface,
  // since rows are written without a further check.
  const std::vector<Rect> parts = area.Rects();
  const Rect bounds = area.Bounds();
  for (size_t pos = 0; pos < text.size();) {
    const Decoded d = DecodeChar(text.substr(pos));
    pos += d.length;
    const Glyph& g = font.GlyphFor(d.ch);
    const Rect box{pen.x + g.left, pen.y + g.top - g.height, pen.x + g.left + g.width, pen.y + g.top};
    // The pen moves on before the test below, so characters without pels, or outside the area,
    // still take up their width.
    pen.x += g.advance;
    if (g.coverage.empty() || Intersect(box, bounds).Empty()) continue;
    for (const Rect& part : parts) {
      const Rect c = Intersect(box, part);
      for (int32_t y = c.yBottom; y < c.yTop; ++y) {
        // Coverage rows come top first while y grows upwards, so y = yTop - 1 reads row 0.
        const uint8_t* cov = g.coverage.data() + static_cast<size_t>(box.yTop - 1 - y) * static_cast<size_t>(g.width);
        uint32_t* row = s.Row(y);
        for (int32_t x = c.xLeft; x < c.xRight; ++x) {
          const uint8_t a = cov[x - box.xLeft];
          if (a) row[x] = Blend(fg, row[x], a);
        }
      }
    }
  }
}

}  // namespace

// Draws one line and returns the number of bytes it used; with kTextWordBreak the caller goes on
// from there for the next line.
size_t DrawText(Ps& ps, std::string_view text, const Rect& r, ColorValue fg, ColorValue bg, uint32_t flags) {
  if (flags & kTextEraseRect) FillRect(ps, r, bg);
  const Font& font = CurrentFont(ps);
  const FontMetrics& m = font.Metrics();
  size_t drawn = text.size();
  std::string_view line = text;
  int32_t width = 0;
  if (flags & kTextWordBreak) {
    const LineFit fit = FitLine(ps, text, r.Width());
    drawn = fit.length;
    width = fit.width;
    line = text.substr(0, fit.length);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  } else {
    width = TextWidth(ps, text);
  }
  // Comes after the measuring, so the byte count is right even when nothing can be drawn.
  if (!ps.surface || r.Empty()) return drawn;

  int32_t x = r.xLeft;
  // Text wider than the rectangle gets a negative offset here and sticks out evenly on both sides;
  // the area below clips it.
  if (flags & kTextCenter) x = r.xLeft + (r.Width() - width) / 2;
  else if (flags & kTextRight) x = r.xRight - width;
  int32_t bottom = r.yTop - m.maxBaselineExt;
  if (flags & kTextVCenter) bottom = r.yBottom + (r.Height() - m.maxBaselineExt) / 2;
  else if (flags & kTextBottom) bottom = r.yBottom;

  // The clip region is in surface coordinates, so the rectangle is shifted by the origin before
  // the two meet.
  Region area(r.Offset(ps.origin.x, ps.origin.y));
  area.Intersect(ps.clip);
  area.Intersect(ps.surface->Bounds());
  // Only the cell behind the text gets the background; the rest of r is painted by kTextEraseRect
  // alone.
  Region box(Rect{x, bottom, x + width, bottom + m.maxBaselineExt}.Offset(ps.origin.x, ps.origin.y));
  box.Intersect(area);
  const Color back = Resolve(ps, bg);
  for (const Rect& part : box.Rects()) ps.surface->Fill(part, back);
  // The baseline lies maxDescender above the bottom of the cell.
  DrawGlyphs(*ps.surface, area, {x + ps.origin.x, bottom + m.maxDescender + ps.origin.y}, line, font, Resolve(ps, fg));
  return drawn;
}

// Draws from a given baseline with no background and no rectangle, bounded only by the clip region
// and the surface.
void DrawTextAt(Ps& ps, Point baseline, std::string_view text, ColorValue fg) {
  if (!ps.surface) return;
  Region area = ps.clip;
  area.Intersect(ps.surface->Bounds());
  DrawGlyphs(*ps.surface, area, {baseline.x + ps.origin.x, baseline.y + ps.origin.y}, text, CurrentFont(ps), Resolve(ps, fg));
}

size_t DrawText(Ps& ps, std::string_view text, const Rect& r, uint32_t flags) {
  return DrawText(ps, text, r, ps.textColor, ps.backColor, flags);
}

void DrawTextAt(Ps& ps, Point baseline, std::string_view text) { DrawTextAt(ps, baseline, text, ps.textColor); }

}  // namespace gpi
