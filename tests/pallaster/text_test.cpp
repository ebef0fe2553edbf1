// The text helpers on single-byte and double-byte code pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "decoded_width.h"
#include "gpi/text.h"
#include "kernel/codepage.h"
#include "text/dbcs.h"

namespace {

using pallaster::DbcsInfo;

// Runs the text helpers over single-byte, double-byte and UTF-8 code pages and compares exact
// bytes, offsets and widths. Info builds the lead-byte description that most helpers take as their
// first argument, so those rows name a code page and share no state. Apply turns one table row
// into a call and writes its answer as text, which lets a single loop check every operation. The
// decoding and measuring tests work differently: they install a codec that the gpi calls then use
// without being told the code page, so installing comes first and the decoder is set to null at
// the end.
DbcsInfo Info(uint16_t codePage) {
  DbcsInfo info;
  pallaster::initDbcs(info, codePage, 0);
  return info;
}

TEST(DbcsInfo, TakesTheLeadByteRangesOfTheCodePage) {
  const DbcsInfo sbcs = Info(850), dbcs = Info(932);
  EXPECT_EQ(sbcs.isDbcs, 0);
  EXPECT_EQ(sbcs.codePage, 850);
  EXPECT_NE(dbcs.isDbcs, 0);
  // The ranges lie as pairs of first and last lead byte, both inclusive: 0x81 to 0x9F, then 0xE0
  // to 0xFC. That is why 0xE0 below is a lead byte, while 0xA0, one past the end of the first
  // pair, is not.
  EXPECT_EQ(dbcs.ranges[0], 0x81);
  EXPECT_EQ(dbcs.ranges[1], 0x9F);
  EXPECT_EQ(dbcs.ranges[2], 0xE0);
  EXPECT_EQ(dbcs.ranges[3], 0xFC);
  EXPECT_TRUE(pallaster::IsLeadByte(dbcs, 0xE0));
  EXPECT_FALSE(pallaster::IsLeadByte(dbcs, 0xA0));
  EXPECT_FALSE(pallaster::IsLeadByte(sbcs, 0x81));
  // Code page 0 is the process's own.
  EXPECT_EQ(Info(0).codePage, kernel::QueryCodePage());
}

// One row per case: the operation, the code page, the input(s) and what must come out.
struct Case {
  const char* what;
  uint16_t codePage;
  // The text worked on must stay under 64 bytes, since Apply copies it into a buffer of that size
  // and relies on a zero after it. The second text is the other operand; findChar uses just its
  // first byte.
  std::string a, b;
  // A byte count whose meaning depends on the operation: the room for appended bytes, the offset
  // to step back from, the longest cut, or the size of the whole target area. Other operations
  // ignore it.
  size_t n;
  // Results with a zero byte inside need the constructor with an explicit length, because a plain
  // literal would end at that zero.
  std::string expected;  // the resulting text, or the answer written as text
};

std::string Apply(const std::string& op, const Case& c) {
  const DbcsInfo info = Info(c.codePage);
  char buf[64] = {};
  std::memcpy(buf, c.a.data(), c.a.size());
  if (op == "compareBytes") return std::to_string(pallaster::text::compareBytes(c.a.c_str(), c.b.c_str()));
  if (op == "compareNoCase") return std::to_string(pallaster::compareNoCase(info, c.a.c_str(), c.b.c_str()));
  if (op == "isBlank") return std::to_string(pallaster::isBlank(info, buf));
  if (op == "trim") {
    pallaster::trim(info, buf);
    return buf;
  }
  if (op == "findChar") {
    const char* p = pallaster::findChar(info, static_cast<const char*>(buf), c.b[0]);
    // The answer is a byte offset, not a character count: in "a\x81\\b\\" under 932 the backslash
    // at 2 is a trail byte, so the match is at 4.
    return p ? std::to_string(p - buf) : "none";
  }
  if (op == "appendBounded") {
    // Filling starts one past the terminator, which has to survive because the append looks for
    // the end of the text there.
    std::memset(buf + c.a.size() + 1, 'x', 20);  // marks bytes never written
    pallaster::appendBounded(info, buf, c.b.c_str(), c.n);
    // Returns a fixed number of bytes, even past a terminator, so the untouched marks show.
    // Appending "cd" to "" with room for 5 gives c, d, zero, x, x.
    return std::string(buf, c.a.size() + c.n);
  }
  if (op == "previousChar") {
    return std::to_string(pallaster::previousChar(info, buf, buf + c.n) - buf);
  }
  if (op == "cutAtChar") return std::to_string(pallaster::cutAtChar(info, c.a, c.n));
  if (op == "copyBounded") {
    char area[64];
    std::memset(area, 'x', sizeof area);
    pallaster::copyBounded(info, area, c.n, c.b);
    // Here the count includes the terminator: of two three-byte characters in 6 bytes only the
    // first fits, followed by a zero and two untouched marks.
    return std::string(area, c.n);
  }
  if (op == "convertDbcsSpaces") {
    pallaster::convertDbcsSpaces(info, buf);
    return buf;
  }
  // No row expects this text, so a misspelled operation name fails its row instead of passing
  // unnoticed.
  return "?";
}

TEST(TextHelpers, BehaveAsTheirTableSays) {
  const Case cases[] = {
      {"compareBytes", 850, "/d", "/D", 0, std::to_string('d' - 'D')},
      {"compareBytes", 850, "/d", "/d", 0, "0"},
      {"compareBytes", 850, "\xE9", "a", 0, std::to_string(0xE9 - 'a')},  // unsigned bytes
      {"compareNoCase", 850, "/d", "/D", 0, "0"},
      {"compareNoCase", 850, "EXE", "exe", 0, "0"},
      {"compareNoCase", 850, "abc", "abd", 0, std::to_string('C' - 'D')},
      {"compareNoCase", 850, "\xE9", "\xC9", 0, std::to_string(0xE9 - 0xC9)},  // only a-z fold
      {"compareNoCase", 932, "\x82\x61", "\x82\x41", 0, std::to_string(0x61 - 0x41)},  // trail bytes unfolded
      {"isBlank", 850, "", "", 0, "0"},
      {"isBlank", 850, "   ", "", 0, "1"},
      {"isBlank", 850, " a ", "", 0, "0"},
      {"isBlank", 932, "\x81\x40 ", "", 0, "1"},
      {"trim", 850, "  two  words  ", "", 0, "two  words"},
      {"trim", 850, "   ", "", 0, ""},
      {"trim", 932, "\x81\x40title\x81\x40", "", 0, "title"},
      {"findChar", 850, "\x81\\x", "\\", 0, "1"},
      {"findChar", 932, "\x81\\x", "\\", 0, "none"},
      {"findChar", 932, "a\x81\\b\\", "\\", 0, "4"},
      {"findChar", 932, "ab\x81", "\\", 0, "none"},  // a lead byte at the end ends the search
      {"appendBounded", 932, "ab", "\x82\xA0z", 1, std::string("ab\0", 3)},
      {"appendBounded", 932, "ab", "\x82\xA0z", 2, "ab\x82\xA0"},  // n runs out: no terminator
      {"appendBounded", 932, "ab", "\x82\xA0z", 4, std::string("ab\x82\xA0z\0", 6)},
      {"appendBounded", 850, "ab", "\x82\xA0z", 1, "ab\x82"},
      {"appendBounded", 850, "", "cd", 5, std::string("cd\0xx", 5)},  // stops after the terminator
      {"previousChar", 932, "a\x82\xA0", "", 3, "1"},
      {"previousChar", 850, "a\x82\xA0", "", 3, "2"},
      {"previousChar", 932, "abc", "", 0, "0"},
      {"convertDbcsSpaces", 932, "\x81\x40x\x82\x40", "", 0, "  x\x82\x40"},
      {"convertDbcsSpaces", 850, "\x81\x40", "", 0, "\x81\x40"},
      // UTF-8 has no lead-byte ranges, yet no operation splits one of its sequences (1 to 4 bytes).
      {"appendBounded", 1208, "ab", "\xC3\xA9z", 1, std::string("ab\0", 3)},
      {"appendBounded", 1208, "ab", "\xE2\x82\xAC", 2, std::string("ab\0x", 4)},
      {"appendBounded", 1208, "ab", "\xE2\x82\xAC", 3, "ab\xE2\x82\xAC"},
      {"appendBounded", 1208, "", "a\xF0\x9F\x98\x80", 4, std::string("a\0xx", 4)},
      {"appendBounded", 1208, "", "a\xF0\x9F\x98\x80", 6, std::string("a\xF0\x9F\x98\x80\0", 6)},
      {"appendBounded", 1208, "", "\xC3z", 3, std::string("\xC3z\0", 3)},  // a broken sequence is bytes
      {"previousChar", 1208, "a\xF0\x9F\x98\x80", "", 5, "1"},
      {"previousChar", 1208, "\xCE\xB1\xCE\xB2", "", 4, "2"},
      {"findChar", 1208, "\xCE\xB1\\", "\\", 0, "2"},
      {"compareNoCase", 1208, "caf\xC3\xA9", "CAF\xC3\xA9", 0, "0"},
      {"cutAtChar", 1208, "ab\xF0\x9F\x98\x80", "", 5, "2"},
      {"cutAtChar", 1208, "ab\xF0\x9F\x98\x80", "", 6, "6"},
      {"cutAtChar", 932, "a\x82\xA0", "", 2, "1"},
      {"cutAtChar", 850, "a\x82\xA0", "", 2, "2"},
      {"copyBounded", 1208, "", "\xE6\x97\xA5\xE6\x9C\xAC", 6, std::string("\xE6\x97\xA5\0xx", 6)},
      {"copyBounded", 1208, "", "abc", 3, std::string("ab\0", 3)},  // always terminated
      {"copyBounded", 932, "", "\x93\xFA\x96\x7B", 4, std::string("\x93\xFA\0x", 4)},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c.what, c), c.expected) << c.what << " on \"" << c.a << "\" cp " << c.codePage;
}

TEST(TextHelpers, PlainOperationsCopyAndAppendWithTerminators) {
  char buf[16];
  pallaster::text::fill(buf, 'z', sizeof buf);
  pallaster::text::copy(buf, "ab");
  pallaster::text::append(buf, "cd");
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(pallaster::text::length(buf), 4u);
  // "abcd" and its terminator take bytes 0 to 4, so byte 5 still holding the fill shows that
  // nothing was written beyond them.
  EXPECT_EQ(buf[5], 'z');
  // Moves exactly two bytes and adds no terminator, so "cd" stays behind them.
  pallaster::text::move(buf, "xy", 2);
  EXPECT_STREQ(buf, "xycd");
}

TEST(TextHelpers, TheCodePagesDecoderDrawsItsCharacters) {
  pallaster::InstallTextCodec(932);
  const gpi::Decoded hiragana = gpi::DecodeChar("\x82\xA0x");
  EXPECT_EQ(hiragana.length, 2u);
  EXPECT_EQ(hiragana.ch, U'\u3042');
  pallaster::InstallTextCodec(850);
  // The same two bytes that made one character under 932 are now separate characters, so just the
  // first is consumed.
  EXPECT_EQ(gpi::DecodeChar("\x82\xA0").length, 1u);
  EXPECT_EQ(gpi::DecodeChar("\x82").ch, U'\u00E9');  // e acute in 850
  gpi::SetTextDecoder(nullptr);
}

// Measuring in each code page answers what decoding every character does: each byte before every
// kind of byte that can follow it (a trail byte, ASCII, a terminator, a high byte), in titles of
// double-byte and single-byte characters.
TEST(TextHelpers, MeasuringInEveryCodePageAnswersWhatDecodingDoes) {
  const gpi::Ps ps;
  for (const uint16_t codePage : {kernel::kCodePage437, kernel::kCodePage850, kernel::kCodePage932, kernel::kCodePageUtf8}) {
    pallaster::InstallTextCodec(codePage);
    // Created after the codec is installed and anew for each code page, so no measurer is used
    // across a change of decoder.
    gpi::TextMeasurer many(ps);
    for (int b = 0; b < 256; ++b) {
      for (const char next : {'\0', 'A', '\x40', '\x7E', '\x80', '\xA0', '\xBF', '\xE0', '\xFC'}) {
        // The braces build a three-byte string even when the middle byte is zero. The closing 'i'
        // exposes a wrong step: if the middle byte is wrongly taken as a trail byte, or wrongly
        // left alone, the total width can differ.
        const std::string text{static_cast<char>(b), next, 'i'};
        ASSERT_EQ(gpi::TextWidth(ps, text), DecodedWidth(ps, text)) << codePage << " " << b << " " << int(next);
        ASSERT_EQ(many.Width(text), DecodedWidth(ps, text)) << codePage << " " << b << " " << int(next);
      }
    }
    // Each title is measured under all four code pages, not just the one it was written for, so
    // stray lead bytes and broken UTF-8 sequences are covered too.
    for (const char* title : {"\x82\xA0\x82\xA2 Memo", "\x83\x81\x83\x82\x92\xA0", "Kana \xB1\xB2\xB3 half width",
                              "lead at the end \x82", "Caf\x82 \x9A", "R\xC3\xA9sum\xC3\xA9"}) {
      EXPECT_EQ(gpi::TextWidth(ps, title), DecodedWidth(ps, title)) << codePage << " " << title;
      EXPECT_EQ(many.Width(title), DecodedWidth(ps, title)) << codePage << " " << title;
    }
  }
  gpi::SetTextDecoder(nullptr);
}

}  // namespace
