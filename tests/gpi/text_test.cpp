#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decoded_width.h"
#include "gpi/font.h"
#include "gpi/text.h"

namespace {

using gpi::Rect;

// A space with the 8-point label font when it exists, else the system font.
gpi::Ps LabelSpace(gpi::Surface* s = nullptr) {
  gpi::Ps ps;
  ps.surface = s;
  if (s) ps.clip = gpi::Region(s->Bounds());
  for (const gpi::FontMetrics& f : gpi::QueryFonts("Helv")) {
    if (!(f.definition & gpi::kFontOutline) && f.nominalPointSize == 80) {
      gpi::FontAttrs a;
      a.faceName = "Helv";
      a.match = f.match;
      gpi::CreateLogFont(ps, 1, a);
      gpi::SetCharSet(ps, 1);
    }
  }
  ps.colorMode = gpi::ColorMode::Rgb;
  return ps;
}

// The title measurement of the icon view: at most two lines.
std::vector<std::string> TitleLines(const gpi::Ps& ps, std::string_view title, int32_t width, int lines) {
  std::vector<std::string> out;
  while (!title.empty() && static_cast<int>(out.size()) < lines) {
    const gpi::LineFit fit = gpi::FitLine(ps, title, width);
    EXPECT_GT(fit.length, 0u);
    EXPECT_LE(fit.width, std::max(width, gpi::TextWidth(ps, title.substr(0, 1))));
    out.emplace_back(title.substr(0, fit.length));
    title.remove_prefix(fit.length);
  }
  return out;
}

TEST(WordBreak, ThreeWordsOnThreeLinesShowTwo) {
  const gpi::Ps ps = LabelSpace();
  const int32_t widest = std::max({gpi::TextWidth(ps, "Alpha"), gpi::TextWidth(ps, "Bravo"), gpi::TextWidth(ps, "Charlie")});
  ASSERT_GT(gpi::TextWidth(ps, "Alpha Bravo"), widest);
  EXPECT_EQ(TitleLines(ps, "Alpha Bravo Charlie", widest, 2), (std::vector<std::string>{"Alpha ", "Bravo "}));
  EXPECT_EQ(TitleLines(ps, "Alpha Bravo Charlie", widest, 9),
            (std::vector<std::string>{"Alpha ", "Bravo ", "Charlie"}));
  const gpi::LineFit first = gpi::FitLine(ps, "Alpha Bravo Charlie", widest);
  EXPECT_EQ(first.width, gpi::TextWidth(ps, "Alpha"));  // the space after the word is not counted
}

TEST(WordBreak, Cases) {
  const gpi::Ps ps = LabelSpace();
  const int32_t w = gpi::TextWidth(ps, "abcdefgh");
  struct Case {
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", w, {}},
      {"abcdefgh", w, {"abcdefgh"}},
      {"abcdefghabcdefgh", w, {"abcdefgh", "abcdefgh"}},  // a long word is split where it stops fitting
      {"ab abcdefghabcd", w, {"ab ", "abcdefgh", "abcd"}},  // the long word starts on a line of its own
      {"ab  cd", 1000, {"ab  cd"}},
      {"one\ntwo", 1000, {"one\n", "two"}},  // a line break ends a line
      {"x", 0, {"x"}},  // a line always takes one character
      {"\xC3\xA9t\xC3\xA9", 1000, {"\xC3\xA9t\xC3\xA9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleLines(ps, c.text, c.width, 9), c.lines) << c.text;
  // A split never ends inside a character.
  const std::string accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  for (const std::string& line : TitleLines(ps, accents, gpi::TextWidth(ps, "\xC3\xA9\xC3\xA9") + 1, 9))
    EXPECT_EQ(line.size() % 2, 0u) << line;
}

TEST(Decoder, Utf8WithLatin1ForStrayBytes) {
  struct Case {
    std::string bytes;
    char32_t ch;
    uint32_t length;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9", U'\u00E9', 2},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xE9t", U'\u00E9', 1},       // Latin-1 é
      {"\xC3", U'\u00C3', 1},        // cut short
      {"\xC0\x80", U'\u00C0', 1},    // overlong
      {"\xED\xA0\x80", U'\u00ED', 1},  // surrogate
      {"\xFF", U'\u00FF', 1},
  };
  for (const Case& c : cases) {
    const gpi::Decoded d = gpi::DecodeChar(c.bytes);
    EXPECT_EQ(d.ch, c.ch) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
  }
}

// Other programs' UTF-8 (window titles) in the running code page: what the code page lacks is '?',
// control characters go, stray bytes count as Latin-1.
TEST(Decoder, TextFromUtf8InTheRunningCodePage) {
  struct Case {
    std::string in, utf8, latin1;
  };
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 ?"},
      {"a\tb\nc\x1B[2Jd\x7F", "abc[2Jd", "abc[2Jd"},
      {"torn \xE2\x82", "torn \xC3\xA2", "torn \xE2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gpi::TextFromUtf8(c.in), c.utf8) << c.in;
    gpi::SetTextEncoder([](char32_t ch) { return ch <= 0xFF ? std::string(1, static_cast<char>(ch)) : std::string(); });
    EXPECT_EQ(gpi::TextFromUtf8(c.in), c.latin1) << c.in;
    gpi::SetTextEncoder(nullptr);
  }
}

TEST(Decoder, ReplacingItChangesWhatIsMeasured) {
  const gpi::Ps ps = LabelSpace();
  const int32_t wide = gpi::TextWidth(ps, "WWW");
  gpi::SetTextDecoder([](std::string_view) { return gpi::Decoded{U'W', 1}; });
  EXPECT_EQ(gpi::TextWidth(ps, "iii"), wide);
  gpi::SetTextDecoder(nullptr);
  EXPECT_LT(gpi::TextWidth(ps, "iii"), wide);
}

// Titles of every kind: the measurer's table of single bytes must answer what decoding does, in
// the system font and in the label font, for each title alone and for all of them measured by one
// measurer in turn (a byte met in one title is not measured again in the next).
TEST(Measurer, AnswersWhatDecodingEveryCharacterDoes) {
  const std::string longTitle = [] {
    std::string t;
    for (int i = 0; i < 600; ++i) t += "Wide title \xC3\xA9 ";
    return t;
  }();
  const std::vector<std::string> titles = {
      "",
      "Calculator",
      "  leading and trailing  ",
      "R\xC3\xA9sum\xC3\xA9 \xC3\x9C" "bersicht Espa\xC3\xB1ol",           // accented, two bytes each
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E Editor",                // CJK from a fallback face
      "Smile \xF0\x9F\x98\x80 and \xF4\x8F\xBF\xBD",                // emoji, a code point no face has
      "Latin-1 \xE9t\xE9 \xFF stray \xC3",                            // bytes that are no UTF-8
      "tab\tand\x7F control \x01",
      longTitle,
  };
  const gpi::Ps system;
  const gpi::Ps label = LabelSpace();
  for (const gpi::Ps* ps : {&system, &label}) {
    gpi::TextMeasurer many(*ps);
    for (const std::string& t : titles) {
      EXPECT_EQ(gpi::TextWidth(*ps, t), DecodedWidth(*ps, t)) << t;
      EXPECT_EQ(many.Width(t), DecodedWidth(*ps, t)) << t;
    }
  }
  EXPECT_GT(gpi::TextWidth(system, longTitle), 32767);  // no limit of its own
}

TEST(Measurer, ADecoderWithoutSingleBytesDecodesEveryByte) {
  const gpi::Ps ps = LabelSpace();
  gpi::SetTextDecoder([](std::string_view) { return gpi::Decoded{U'W', 1}; });
  EXPECT_EQ(gpi::TextMeasurer(ps).Width("iii"), DecodedWidth(ps, "iii"));
  gpi::SetTextDecoder(nullptr);
  EXPECT_EQ(gpi::TextMeasurer(ps).Width("iii"), DecodedWidth(ps, "iii"));
}

// Bounding box of the pels that have the colour.
Rect Ink(const gpi::Surface& s, gpi::Color c) {
  Rect box;
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x)
      if (s.At({x, y}) == c) box = gpi::Union(box, {x, y, x + 1, y + 1});
  return box;
}

TEST(DrawText, CentredLineWithBackgroundAndCount) {
  gpi::Surface s(120, 40, 0x0000FF);
  gpi::Ps ps = LabelSpace(&s);
  const Rect r{10, 5, 110, 35};
  const std::string text = "Alpha Bravo Charlie";
  const int32_t lineWidth = gpi::TextWidth(ps, "Alpha Bravo");
  const Rect narrow{r.xLeft, r.yBottom, r.xLeft + lineWidth + 2, r.yTop};
  const size_t drawn = gpi::DrawText(ps, text, narrow, gpi::RgbValue(0xFFFFFF), gpi::RgbValue(0x00FF00),
                                     gpi::kTextWordBreak | gpi::kTextCenter);
  EXPECT_EQ(drawn, std::string("Alpha Bravo ").size());
  const gpi::FontMetrics m = gpi::QueryFontMetrics(ps);
  const Rect back = gpi::Union(Ink(s, 0x00FF00), Ink(s, 0xFFFFFF));
  // The line box: the words' width, the font's height, at the top, centred (here: 1 pel in).
  EXPECT_EQ(back, (Rect{narrow.xLeft + 1, narrow.yTop - m.maxBaselineExt, narrow.xLeft + 1 + lineWidth, narrow.yTop}));
  EXPECT_FALSE(Ink(s, 0xFFFFFF).Empty());
  EXPECT_EQ(s.At({r.xLeft + 50, r.yBottom}), 0x0000FFu);  // the rest of the rectangle is left alone
}

TEST(DrawText, VerticalCentringAndClippingToTheRectangle) {
  gpi::Surface s(60, 40, 0);
  gpi::Ps ps = LabelSpace(&s);
  const Rect r{0, 0, 20, 40};
  const size_t drawn = gpi::DrawText(ps, "A rather long title", r, gpi::RgbValue(0xFFFFFF), gpi::RgbValue(0x808080),
                                     gpi::kTextVCenter | gpi::kTextLeft);
  EXPECT_EQ(drawn, std::string("A rather long title").size());
  const gpi::FontMetrics m = gpi::QueryFontMetrics(ps);
  const Rect back = gpi::Union(Ink(s, 0x808080), Ink(s, 0xFFFFFF));
  const int32_t bottom = (40 - m.maxBaselineExt) / 2;
  EXPECT_EQ(back, (Rect{0, bottom, 20, bottom + m.maxBaselineExt}));  // cut at the rectangle's right edge
}

TEST(DrawText, TextColourFromTheSystemTable) {
  gpi::Surface s(40, 20, 0);
  gpi::Ps ps = LabelSpace(&s);
  const std::array<gpi::Color, 2> system = {0x101010, 0xEEEEEE};
  ps.systemColors = system;
  ps.textColor = gpi::SystemColor(1);
  ps.backColor = gpi::SystemColor(0);
  gpi::DrawText(ps, "Hi", s.Bounds(), gpi::kTextEraseRect);
  EXPECT_EQ(s.At({39, 0}), 0x101010u);  // the whole rectangle erased
  EXPECT_FALSE(Ink(s, 0xEEEEEE).Empty());
  // Glyphs alone at a baseline leave the background as it is.
  s.Fill(s.Bounds(), 0x000000);
  ps.textColor = gpi::RgbValue(0x00FF00);
  gpi::DrawTextAt(ps, {2, 6}, "Hi");
  const Rect ink = Ink(s, 0x00FF00);
  EXPECT_FALSE(ink.Empty());
  EXPECT_GE(ink.yBottom, 6);  // no descenders in "Hi"
  EXPECT_EQ(s.At({39, 19}), 0u);
}

}  // namespace
