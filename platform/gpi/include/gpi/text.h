// Text: measuring, the word-breaking line fit, and drawing in a rectangle.
//
// Text arrives as bytes in the active code page. Every glyph that is drawn or measured comes from
// one seam, the text decoder, which the code-page support replaces. Lengths and counts are bytes of
// the text, never ending inside a character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "gpi/gpi.h"

namespace gpi {

struct Decoded {
  char32_t ch = 0;
  uint32_t length = 1;  // bytes taken, at least 1
};

// Decodes the character at the start of a non-empty text.
using TextDecoder = Decoded (*)(std::string_view text);

// UTF-8; a byte that does not start a valid sequence stands for itself as Latin-1.
Decoded DecodeUtf8OrLatin1(std::string_view text);

// For each byte, the character it is when it forms a whole character by itself wherever it stands,
// whatever follows it (kNotSingle for lead bytes and the like). Measuring takes these bytes
// without asking the decoder.
inline constexpr char32_t kNotSingle = 0xFFFFFFFF;
using SingleBytes = std::array<char32_t, 256>;

// Replaces the decoder for the whole process; nullptr restores DecodeUtf8OrLatin1. `singles` must
// answer exactly what the decoder does for the bytes it names and stay valid while the decoder is
// in use; without it every character is decoded.
void SetTextDecoder(TextDecoder decoder, const SingleBytes* singles = nullptr);
Decoded DecodeChar(std::string_view text);

// The other direction of the same seam: the bytes of one Unicode character in the running code
// page, empty when the code page cannot hold it. Input (keys, typed text) comes in through here.
using TextEncoder = std::string (*)(char32_t ch);
std::string EncodeUtf8(char32_t ch);
// Replaces the encoder for the whole process; nullptr restores EncodeUtf8.
void SetTextEncoder(TextEncoder encoder);
std::string EncodeChar(char32_t ch);

// The number of bytes of the longest start of text that is at most maxBytes long and ends at a
// character boundary: every bounded copy and cut of the engine goes through here.
size_t CutAtChar(std::string_view text, size_t maxBytes);

// The text (bytes in the running code page) as UTF-8, for what leaves the system as UTF-8 (the
// state dump).
std::string TextToUtf8(std::string_view text);
// The other way, for what comes in as UTF-8 from outside (other programs' window titles): a
// character the code page cannot hold becomes '?', control characters are dropped.
std::string TextFromUtf8(std::string_view utf8);

// Width in pels of the text in the space's current font.
int32_t TextWidth(const Ps& ps, std::string_view text);

// The same for many texts in one font: the font is looked up once, and each single byte's advance
// once (a title's width is then a few additions).
class TextMeasurer {
 public:
  explicit TextMeasurer(const Ps& ps);
  int32_t Width(std::string_view text);

 private:
  static constexpr int32_t kUnknown = INT32_MIN;
  std::shared_ptr<const Font> font_;
  const SingleBytes* singles_;
  std::array<int32_t, 256> byteAdvance_;  // of single bytes met so far, else kUnknown
};

// How much of a text goes on one line of `lineWidth` pels when lines break at words: `length` bytes
// (the spaces after the last word and a line break included, so the next line starts at
// text.substr(length)) whose visible part is `width` pels wide. A word longer than the line is
// split after the last character that fits; a line always takes at least one character of a
// non-empty text.
struct LineFit {
  size_t length = 0;
  int32_t width = 0;
};
LineFit FitLine(const Ps& ps, std::string_view text, int32_t lineWidth);

// DrawText placement flags.
enum TextFlags : uint32_t {
  kTextLeft = 0x00,
  kTextCenter = 0x01,
  kTextRight = 0x02,
  kTextTop = 0x00,
  kTextVCenter = 0x04,
  kTextBottom = 0x08,
  kTextWordBreak = 0x10,  // draw only what FitLine puts on the first line
  kTextEraseRect = 0x20,  // fill the whole rectangle with the background first
};

// Draws one line of text in the rectangle (space coordinates), clipped to it: the line's box (its
// width by the font's maximum baseline extent) is filled with the background colour, the glyphs in
// the text colour. Answers the bytes drawn: with kTextWordBreak FitLine's length, else all.
size_t DrawText(Ps& ps, std::string_view text, const Rect& r, ColorValue fg, ColorValue bg, uint32_t flags);

// The same in the space's text and background colours.
size_t DrawText(Ps& ps, std::string_view text, const Rect& r, uint32_t flags);

// Draws the glyphs alone (no background) with the pen starting at a baseline point, in the given
// colour or the space's text colour.
void DrawTextAt(Ps& ps, Point baseline, std::string_view text, ColorValue fg);
void DrawTextAt(Ps& ps, Point baseline, std::string_view text);

}  // namespace gpi
